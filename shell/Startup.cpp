#include "shell/Startup.h"

#include <string_view>

#include "chipdef/ChipDef.h"
#include "console/Keyboard.h"
#include "console/LineEditor.h"
#include "console/Log.h"
#include "console/tree.h"
#include "hcl/Acquire.h"
#include "hcl/AccessLog.h"
#include "hcl/Breakpoints.h"
#include "hcl/HclAssert.h"
#include "hcl/usbibridge.h"
#include "lang/Language.h"
#include "value/StringPool.h"
#include "lang/Tokens.h"
#include "lang/SetCommand.h"
#include "lang/Variables.h"
#include "platform/Text.h"
#include "console/History.h"
#include "console/HistoryFile.h"
#include "platform/Console.h"
#include "platform/EndRequest.h"
#include "platform/Files.h"
#include "shell/Script.h"
#include "shell/ScriptCommands.h"
#include "shell/ShellState.h"

namespace shell {

namespace {
// Set once a /debug: switch was accepted: the access log is then written at the end.
bool g_debugLogStarted = false;
// The history file of an interactive run at a terminal; "" when none is kept.
std::string g_historyFile;

// What every end finishes: the access log, then the history. False when the
// log could not be written.
bool FinishRun() {
    bool ok = true;
    if (g_debugLogStarted) {
        g_debugLogStarted = false;  // written once
        ok = hcl::WriteAccessLog();
    }
    if (!g_historyFile.empty()) {
        SaveHistoryFile(console::CommandHistory(), g_historyFile);
        g_historyFile.clear();
    }
    return ok;
}

// Ctrl-C, SIGTERM or SIGHUP, seen on the main thread: the run is finished
// as at a normal end, then the signal ends the process.
void FinishOnSignal(int) { FinishRun(); }

// A key was awaited again after input had ended: end as Q does.
void QuitOnEndedInput() { Shell().quit = true; }
}  // namespace

void StartupInstallCallbacks() {
    value::InitStringPool();
    lang::InstallLanguageHooks();
    lang::InstallTokens();
    lang::SetWordColumnSource(WordColumn);
    InstallScriptView();
    console::SetInputEndedHook(QuitOnEndedInput);
    hcl::ResetBreakpoints();
}

bool StartupDebugSwitch(const char* text) {
    if (!hcl::ParseDebugSwitch(text)) return false;
    g_debugLogStarted = true;
    return true;
}

bool StartupBreakSwitch(const char* text) {
    if (hcl::ParseBreakpointList(text)) return true;
    char message[257];
    int code = seGetLastErrorText(message, sizeof message);
    platform::ConsoleWriteError(platform::FormatText("\n\n%s (%d)\n", message, code));
    return false;
}
void StartupFillWordTree() {
    static console::WordTree features;
    chipdef::ForEachFeatureKeyName(chipdef::TheChipDef(), [](const char* keyName) { features.Insert(keyName); });
    SetCompletionTree(&features);
}

bool StartupAcquire(bool quiet) {
    if (quiet) {
        // The bridge's notes stay unprinted; an assertion prompt is still shown whole.
        hcl::ConsoleIo io;
        io.write = [showing = false](std::string_view text) mutable {
            if (!showing && text.find("ASSERT - ") == std::string_view::npos) return;
            showing = true;
            platform::ConsoleWrite(text);
        };
        hcl::SetConsoleIo(std::move(io));
    }
    const bool acquired = seAcquireController();
    if (quiet) hcl::ResetConsoleIo();
    if (acquired) return true;
    // Found but not permitted: say so, not that there is no adapter.
    if (const char* problem = seGetPermissionProblem(); *problem) return LogPrint(MSG_OUT, "%s", problem) && false;
    char text[81];
    seGetLastErrorText(text, sizeof text);
    LogPrint(MSG_OUT, "%s\n", text);
    const char* hint = seGetLastErrorHint();
    if (*hint) LogPrint(MSG_OUT, "%s\n", hint);
    return false;
}

bool StartupListAdapters() {
    std::string text;
    const bool listed = hcl::UsbAdapterListing(&text);
    LogPrint(MSG_OUT, "%s", text.c_str());
    return listed;
}

void StartupPrepareChipModel(bool live) {
    chipdef::TheChipDef().SetLive(live);
    chipdef::ResetAutoStrideFeatures(chipdef::TheChipDef());
}

void StartupPrepareEnd(bool interactive) {
    // The history is kept between runs only for a user at a terminal.
    if (interactive && platform::ConsoleIsTerminal()) {
        g_historyFile = console::HistoryFilePath();
        LoadHistoryFile(console::CommandHistory(), g_historyFile);
    }
    if (g_debugLogStarted || !g_historyFile.empty()) platform::SetEndHandler(FinishOnSignal);
}

void StartupReportUnreadableScript(const std::string& name) {
    // Missing is the usual case and silent; there but unreadable is an error.
    if (!platform::FileExists(name) || platform::CanReadFile(name)) return;
    LogPrint(MSG_ERR, "ERROR: %s\n", platform::FileErrorText(name).c_str());
}

bool StartupFinish() {
    const bool ok = FinishRun();
    lang::DeleteAllVariables();
    value::FreeAllStringPools();
    return ok;
}

}  // namespace shell
