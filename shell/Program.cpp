#include "shell/Program.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/LineEditor.h"
#include "console/Log.h"
#include "console/OutputState.h"
#include "hcl/Version.h"
#include "lang/Helper.h"
#include "platform/Console.h"
#include "platform/Process.h"
#include "shell/Dispatcher.h"
#include "shell/ShellState.h"
#include "shell/Script.h"
#include "shell/Startup.h"

namespace {

constexpr const char* kProgramName = "VORN";
constexpr const char* kDescription = "test utility";
constexpr const char* kRevision = " $Revision: 69 $";
constexpr std::size_t kLineSize = 256;

void PrintUsage() {
    static const char* const kUsage[] = {
        "\nDebugger for LCD Controller.\n",
        "\nUsage: VORN [cmd] [/?]",
        "\n",
        "\nWhere: cmd    A command which can also be typed at the VORN prompt.",
        "\n       /?     Show this usage message",
        "\n       /BREAK:list       Breakpoint list",
        "\n       /DEBUG:rwx:file   Debug logging",
        "\n       /CPU:mask         CPU affinity mask (32bit hex; 1=CPU0[default], 2=CPU1)",
        "\n                         Select which core(s) the program is allowed to run on.",
        "\n       /LIST, --list     List the USB bridge adapters (board, bus, port path,",
        "\n                         serial number, product) and end.",
        "\n",
    };
    for (const char* piece : kUsage) LogPrint(MSG_OUT, "%s", piece);
}

void SetDefaults() {
    static ArgVector argv;
    ShellState& shell = Shell();
    shell = ShellState{};
    shell.argv = &argv;
    argv.Clear();
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) {
        shell.runPath[0] = cwd;
        if (shell.runPath[0].empty() || shell.runPath[0].back() != '/') shell.runPath[0] += '/';
    }
    OutputState& out = Output();
    out.consoleMask = MSG_ALL;
    out.logMask = MSG_ALL;
    out.haltLines = 0;
    out.pagingCounter = 0;
    out.promptLength = static_cast<int>(shell.prompt.size());
}

// The CPU mask to apply: 0, or more than the process may use, means all it may use.
void ApplyAffinity(bool given, uint32_t requested) {
    uint32_t mask = given ? requested : 1;
    uint32_t processMask = 0;
    if (platform::GetProcessAffinity(&processMask) && (mask == 0 || mask > processMask)) mask = processMask;
    if (mask != 0) platform::SetProcessAffinity(mask);
}

void RunStartupScript() {
    ShellState& shell = Shell();
    ArgVector& argv = *shell.argv;
    argv.Clear();
    std::snprintf(argv[0], kArgWordSize, "%s", shell.startupScript.c_str());
    Output().consoleMask = 0;
    Value result;
    result.Clear();
    const bool ran = RunScript(false, 1, argv, result);
    Output().consoleMask = MSG_ALL;
    if (ran) LogPrint(MSG_ALL, "User preferences loaded from '%s'.\n\n", shell.startupScript.c_str());
}

int RunOneShot(const std::vector<std::string>& words) {
    ArgVector& argv = *Shell().argv;
    argv.Clear();
    int count = 0;
    for (const std::string& word : words) {
        if (count == kArgWords) break;
        std::snprintf(argv[count++], kArgWordSize, "%s", word.c_str());
    }
    Output().haltLines = 0;
    Value result;
    result.Clear();
    return ExecuteCommand(count, argv, result) ? 0 : 1;
}

void InteractiveLoop() {
    ShellState& shell = Shell();
    char line[kLineSize];
    while (!shell.quit) {
        std::memset(line, 0, sizeof line);
        Output().pagingCounter = 0;
        LogPrint(MSG_CMD, "%s", shell.prompt.c_str());
        bool ended = false;
        char* text = ReadLine(line, sizeof line, &ended);
        if (text) {
            bool ran = false;
            ExecuteLine(text, std::strlen(text), &ran);
            if (ran) LogPrint(MSG_CMD, "\n");
        }
        if (ended) break;  // input is over: end as Q does
    }
}

}  // namespace

int RunProgram(int argc, char** argv) {
    // 1-4: defaults, console, language callbacks, breakpoints.
    SetDefaults();
    platform::ConsoleInit();
    StartupInstallCallbacks();

    // 5: the identification banner.
    char banner[256];
    seGetVersionText(kProgramName, kDescription, kRevision, banner, sizeof banner);
    LogPrint(MSG_OUT, "%s\n", banner);

    // 6: switches; everything else forms the one-shot command.
    std::vector<std::string> command;
    bool cpuGiven = false;
    uint32_t cpuMask = 1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        for (char& c : arg) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (arg == "/?") {
            PrintUsage();
            return 0;
        }
        if (arg == "/list" || arg == "--list") return StartupListAdapters() ? 0 : 1;
        if (arg == "/nocard") {
            LogPrint(MSG_OUT,
                     "!!!!! WARNING: Detected /nocard switch!\n!!!!! The LCD controller was not acquired.\n"
                     "!!!!! Only the HELP command is supported in this mode.\n\n");
            Shell().controllerPresent = false;
        } else if (arg.rfind("/debug:", 0) == 0) {
            if (!StartupDebugSwitch(arg.c_str() + 7)) return 0;
        } else if (arg.rfind("/break:", 0) == 0) {
            if (!StartupBreakSwitch(arg.c_str() + 7)) return 0;
        } else if (arg.rfind("/cpu:", 0) == 0) {
            if (ReadNumberArg(arg.c_str() + 5, 16, &cpuMask) != 0) return 0;
            cpuGiven = true;
        } else {
            command.push_back(arg);
        }
    }

    // 7: CPU affinity, before the controller is acquired.
    ApplyAffinity(cpuGiven, cpuMask);

    // 8-11: completion words, acquisition, the chip model.
    StartupFillWordTree();
    if (Shell().controllerPresent && !StartupAcquire()) return 1;
    StartupPrepareChipModel(Shell().controllerPresent);

    // 12: the startup script, silently.
    RunStartupScript();

    // 13: one command from the command line.
    if (!command.empty()) {
        int status = RunOneShot(command);
        StartupFinish();
        return status;
    }

    // 14-15: the interactive loop, then the end.
    InteractiveLoop();
    StartupFinish();
    return 0;
}
