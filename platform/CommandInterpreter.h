// The system's command interpreter: one command line through /bin/sh, or the
// user's interactive shell. The terminal is back in its normal mode while the
// child runs and raw again afterwards; VORN ignores Ctrl-C meanwhile, as the
// child gets it.
#pragma once
#include <string>

namespace platform {

// Runs `commandLine` with /bin/sh -c and waits for it. *exitStatus receives
// its exit status (128 + the signal number when a signal ended it). False
// when the interpreter could not be started.
bool RunCommandLine(const std::string& commandLine, int* exitStatus);

// Starts the user's login shell ($SHELL, else the password entry's, else
// /bin/sh) and waits until the user leaves it; *exitStatus as above. False
// when it could not be started.
bool RunInteractiveShell(int* exitStatus);

}  // namespace platform
