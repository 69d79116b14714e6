// A whole command line through the statement dispatcher, as typed at the
// prompt of "vorn /nocard": statements, comments, IF/ELSE, assignments,
// variables, expressions, help pages and the commands that run without a
// controller.
//
// Left out, because they only wait or hand the line to the system:
// WHILE (an endless loop is a legitimate line), DELAY, SHELL and RUNPATH
// (scripts are looked up in an empty folder only). Sleeps return at once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/CommandInterpreter.h"
#include "shell/Dispatcher.h"
#include "support/FuzzSupport.h"

// The system's command interpreter is never reached from a fuzz target:
// these stand in for the platform's (its object file is then not linked).
namespace platform {
bool RunCommandLine(const std::string&, int* exitStatus) {
    *exitStatus = 0;
    return false;
}
bool RunInteractiveShell(int* exitStatus) {
    *exitStatus = 0;
    return false;
}
}  // namespace platform

namespace {

std::string& RunDirectory() {
    static std::string dir;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::StartNoCard();
    char pattern[] = "/tmp/vorn-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) std::abort();
    RunDirectory() = std::string(dir) + "/";
    std::atexit([] { rmdir(RunDirectory().c_str()); });  // empty: nothing in it is ever written
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    for (const char* word : {"while", "delay", "shell", "runpath"})
        if (fuzzsupport::HasWordNoCase(line, word)) return -1;
    if (line.find('/') != std::string::npos || line.find('\\') != std::string::npos) return -1;
    fuzzsupport::ResetNoCard(RunDirectory());
    shell::ExecuteLine(line.c_str(), line.size());
    return 0;
}
