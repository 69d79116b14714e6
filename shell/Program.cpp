#include "shell/Program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/LineEditor.h"
#include "console/Log.h"
#include "console/OutputState.h"
#include "value/Helper.h"
#include "platform/Console.h"
#include "platform/CpuSlot.h"
#include "platform/Process.h"
#include "shell/Dispatcher.h"
#include "shell/ShellState.h"
#include "shell/Script.h"
#include "shell/Startup.h"
#include "shell/Switches.h"
#include "shell/Usage.h"

namespace shell {

namespace {

constexpr std::size_t kLineSize = 256;
// Status of a run whose output went into a closed pipe, as if SIGPIPE had ended it.
constexpr int kClosedPipeStatus = 128 + 13;

// The CPU mask to apply: 0, or more than the process may use, means all it may
// use. Without /cpu: one CPU of those allowed, chosen so that VORN processes
// running at once spread over them.
void ApplyAffinity(bool given, uint32_t requested) {
    uint32_t processMask = 0;
    const bool known = platform::GetProcessAffinity(&processMask) && processMask != 0;
    uint32_t mask = requested;
    if (!given) mask = known ? 1u << platform::ClaimCpu(processMask) : 1;
    else if (known && (mask == 0 || mask > processMask)) mask = processMask;
    if (mask != 0) platform::SetProcessAffinity(mask);
}

void RunStartupScript(bool quiet) {
    ShellState& shell = Shell();
    ArgVector& argv = *shell.argv;
    argv.Clear();
    std::snprintf(argv[0], kArgWordSize, "%s", shell.startupScript.c_str());
    console::Output().consoleMask = 0;
    Value result;
    result.Clear();
    const bool ran = RunScript(false, 1, argv, result);
    console::Output().consoleMask = MSG_ALL;
    if (ran && !quiet) LogPrint(MSG_ALL, "User preferences loaded from '%s'.\n\n", shell.startupScript.c_str());
    // A startup script that is there but cannot be read is not silently skipped.
    if (!ran) StartupReportUnreadableScript(shell.startupScript);
}

// The command line is one line of statements, as if typed at the prompt.
// Its arguments are joined with blanks; at most as many as a statement has words.
int RunOneShot(const std::vector<std::string>& words) {
    std::string line;
    const std::size_t kept = words.size() < kArgWords - 1 ? words.size() : kArgWords - 1;
    for (std::size_t i = 0; i < kept; ++i) {
        if (i > 0) line += ' ';
        line += words[i];
    }
    console::Output().haltLines = 0;
    const bool ok = ExecuteLine(line.c_str(), line.size());
    if (!ok) return 1;
    return Shell().quit ? Shell().exitStatus : 0;
}

void InteractiveLoop() {
    ShellState& shell = Shell();
    char line[kLineSize];
    while (!shell.quit) {
        std::memset(line, 0, sizeof line);
        console::Output().pagingCounter = 0;
        LogPrint(MSG_CMD, "%s", shell.prompt.c_str());
        bool ended = false;
        char* text = console::ReadLine(line, sizeof line, &ended);
        if (text) {
            bool ran = false;
            ExecuteLine(text, std::strlen(text), &ran);
            if (ran) LogPrint(MSG_CMD, "\n");
        }
        if (ended) break;                              // input is over: end as Q does
        if (platform::ConsoleOutputError() != 0) break;  // nobody can see the output any more
    }
}

// The end of every run that got this far: what was started is finished, and
// output that was lost makes the status say so.
int Finish(int status) {
    const bool finished = StartupFinish();
    if ((!finished || console::Output().logWriteFailed) && status == 0) status = 1;
    const int outputError = platform::ConsoleOutputError();
    if (outputError == EPIPE) return status == 0 ? kClosedPipeStatus : status;  // the reader left: quietly
    if (outputError != 0) {
        platform::ConsoleWriteError(std::string("ERROR: Could not write to standard output: ") +
                                    std::strerror(outputError) + ".\n");
        if (status == 0) status = 1;
    }
    return status;
}

}  // namespace

int RunProgram(int argc, char** argv, const char* packageVersion) {
    // Before any binding of our own: the CPUs the programs VORN starts get.
    platform::RememberStartAffinity();
    SetPackageVersion(packageVersion);

    // 1-4: defaults, console, language callbacks, breakpoints.
    ResetShell();
    platform::ConsoleInit();
    StartupInstallCallbacks();

    // The switches that decide what is printed at all come first.
    StartOptions options;
    int status = ReadEarlySwitches(argc, argv, options);
    if (status != kKeepRunning) return status;

    // 5: the identification banner.
    if (!options.quiet) PrintBanner();

    // 6: switches; everything else forms the one-shot command.
    status = ReadSwitches(argc, argv, options);
    if (status != kKeepRunning) return status;

    // 7: CPU affinity, before the controller is acquired.
    ApplyAffinity(options.cpuGiven, options.cpuMask);

    // 8-11: completion words, acquisition, the chip model.
    StartupFillWordTree();
    if (Shell().controllerPresent && !StartupAcquire(options.quiet)) return 1;
    StartupPrepareChipModel(Shell().controllerPresent);

    // From here on an end by Ctrl-C, SIGTERM or SIGHUP still finishes the run.
    StartupPrepareEnd(options.words.empty());

    // 12: the startup script, silently.
    RunStartupScript(options.quiet);

    // 13: the command line, as one line.
    if (!options.words.empty()) return Finish(RunOneShot(options.words));

    // 14-15: the interactive loop, then the end.
    InteractiveLoop();
    return Finish(Shell().exitStatus);
}

}  // namespace shell
