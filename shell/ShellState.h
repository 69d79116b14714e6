// The shell's global state, set to its defaults at start.
#pragma once
#include <string>

#include "value/ArgVector.h"

namespace shell {

inline constexpr int kRunPathEntries = 8;

struct ShellState {
    bool quit = false;               // set by Q; ends the main loop and stops scripts
    int exitStatus = 0;              // the status Q asked the program to end with
    bool controllerPresent = true;   // false after /nocard
    bool singleStep = false;         // SINGLESTEP ON/OFF
    int pageWidth = 80;              // width of information pages and the RUN listing
    std::string runPath[kRunPathEntries];  // entry 0: start-up directory with "/" appended
    ArgVector* argv = nullptr;       // the shared argument vector
    std::string prompt = "=";
    std::string startupScript = "vorn.txt";
};

ShellState& Shell();

// The state of a run's start: the defaults above, the shared argument vector
// emptied, the start-up directory as run path 0, and every output class on
// the console and in the log, with no page pauses.
void ResetShell();

}  // namespace shell
