/*
 * Turns the program's arguments into start options and immediate actions through one table of
 * switches. The arguments are walked twice: the early pass runs the rows marked early, the later
 * pass runs the others and collects arguments that match no row as words. An action returns
 * kKeepRunning to go on, or an exit status that ends the walk at once. Both passes need the same
 * options object, early pass first, because /nocard looks at the quiet flag that /q sets.
 */
#include "shell/Switches.h"

#include <string_view>

#include "console/Log.h"
#include "value/Helper.h"
#include "platform/Console.h"
#include "platform/Text.h"
#include "shell/ShellState.h"
#include "shell/Startup.h"
#include "shell/Usage.h"

namespace shell {

namespace {

// Printed by --version in the early pass, so SetPackageVersion has to be called before
// ReadEarlySwitches or "0" is shown.
std::string g_packageVersion = "0";

std::string Lower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = platform::LowerAscii(c);
    return s;
}

// Bad usage: what is wrong goes to standard error, and VORN ends with status 2.
int Reject(const std::string& argument, const char* why) {
    platform::ConsoleWriteError("ERROR: Invalid switch '" + argument + "': " + why + "\n");
    return kUsageStatus;
}

// One switch. `value` is the text after the name (switches whose name ends
// in ':'), as typed; `argument` the whole argument, for messages.
using SwitchAction = int (*)(const std::string& argument, const std::string& value, StartOptions& options);

int Usage(const std::string&, const std::string&, StartOptions&) {
    PrintUsage();
    return 0;
}

int Version(const std::string&, const std::string&, StartOptions&) {
    platform::ConsoleWrite(platform::FormatText("VORN %s (build %u)\n", g_packageVersion.c_str(), BuildNumber()));
    return 0;
}

int Quiet(const std::string&, const std::string&, StartOptions& options) {
    options.quiet = true;
    return kKeepRunning;
}

int NoCard(const std::string&, const std::string&, StartOptions& options) {
    if (!options.quiet)
        LogPrint(MSG_OUT,
                 "!!!!! WARNING: Detected /nocard switch!\n!!!!! The LCD controller was not acquired.\n"
                 "!!!!! Only the HELP command is supported in this mode.\n\n");
    // Set with or without the warning: /q silences only the text.
    Shell().controllerPresent = false;
    return kKeepRunning;
}

int Debug(const std::string& argument, const std::string& value, StartOptions&) {
    if (StartupDebugSwitch(value.c_str())) return kKeepRunning;
    return Reject(argument, "the access kinds are r, w and x, then an optional ':' and a file name");
}

int Break(const std::string&, const std::string& value, StartOptions&) {
    // The list holds no names: its letters count in any case.
    if (StartupBreakSwitch(Lower(value).c_str())) return kKeepRunning;
    return kUsageStatus;  // the parser's error is already on standard error
}

// Ends the run either way, with status 0 when the adapters could be listed and 1 when not.
int List(const std::string&, const std::string&, StartOptions&) { return StartupListAdapters() ? 0 : 1; }

int Cpu(const std::string& argument, const std::string& value, StartOptions& options) {
    if (!ReadNumberArg(value.c_str(), options.cpuMask))
        return Reject(argument, "the CPU mask is a hexadecimal number");
    // Lets a mask given as 0 be told from no mask at all.
    options.cpuGiven = true;
    return kKeepRunning;
}

struct SwitchRow {
    const char* names;  // ";"-separated, lower case; a name ending in ':' takes a value
    bool early;         // read before the banner
    SwitchAction action;
};

const SwitchRow kSwitches[] = {
    {"/?;-h;--help", false, Usage},
    {"--version", true, Version},
    {"/q;-q", true, Quiet},
    {"/nocard", false, NoCard},
    {"/debug:", false, Debug},
    {"/break:", false, Break},
    {"/cpu:", false, Cpu},
    {"/list;--list", false, List},
};

// The row `argument` names, with the value after a name that ends in ':'.
const SwitchRow* FindSwitch(const std::string& argument, std::string& value) {
    const std::string lower = Lower(argument);
    for (const SwitchRow& row : kSwitches) {
        std::string_view names(row.names);
        while (!names.empty()) {
            const std::size_t semicolon = names.find(';');
            const std::string_view name = names.substr(0, semicolon);
            const bool takesValue = !name.empty() && name.back() == ':';
            // A name ending in ':' matches as a prefix, any other only as a whole: "/debug:r"
            // finds its row, while "/debug" and "/quiet" find none and end up as words.
            if (takesValue ? lower.compare(0, name.size(), name) == 0 : lower == name) {
                // Cut from the argument as typed, so a file name keeps its case:
                // "/DEBUG:rw:Log.txt" gives "rw:Log.txt". Lowering keeps the length, so the offset
                // fits both strings. Without a value the cut starts at the end and yields "".
                value = argument.substr(takesValue ? name.size() : argument.size());
                return &row;
            }
            if (semicolon == std::string_view::npos) break;
            names.remove_prefix(semicolon + 1);
        }
    }
    return nullptr;
}

int Read(int argc, char** argv, StartOptions& options, bool early) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        std::string value;
        const SwitchRow* row = FindSwitch(argument, value);
        if (!row) {
            // Collected in the later pass only, or each word would be stored twice.
            if (!early) options.words.push_back(argument);
            continue;
        }
        if (row->early != early) continue;
        const int status = row->action(argument, value, options);
        // Later arguments are not looked at: "/list /?" lists the adapters and prints no usage.
        if (status != kKeepRunning) return status;
    }
    return kKeepRunning;
}

}  // namespace

int ReadEarlySwitches(int argc, char** argv, StartOptions& options) { return Read(argc, argv, options, true); }
int ReadSwitches(int argc, char** argv, StartOptions& options) { return Read(argc, argv, options, false); }
void SetPackageVersion(const char* version) { g_packageVersion = version ? version : "0"; }

}  // namespace shell
