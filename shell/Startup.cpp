#include "shell/Startup.h"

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
#include "lang/StringPool.h"
#include "lang/Tokens.h"
#include "lang/SetCommand.h"
#include "lang/Variables.h"
#include "shell/Script.h"
#include "shell/ScriptCommands.h"
#include "shell/ShellState.h"

namespace {
// Set once a /debug: switch was accepted: the access log is then written at the end.
bool g_debugLogStarted = false;

// A key was awaited again after input had ended: end as Q does.
void QuitOnEndedInput() { Shell().quit = true; }
}  // namespace

void StartupInstallCallbacks() {
    InitStringPool();
    InstallLanguageHooks();
    InstallTokens();
    SetWordColumnSource(WordColumn);
    InstallScriptView();
    SetInputEndedHook(QuitOnEndedInput);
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
    hcl::ConsolePrintf("\n\n%s (%d)", message, code);
    return false;
}
void StartupFillWordTree() {
    static WordTree features;
    ForEachFeatureKeyName(TheChipDef(), [](const char* keyName) { features.Insert(keyName); });
    SetCompletionTree(&features);
}

bool StartupAcquire() {
    if (seAcquireController()) return true;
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
    TheChipDef().SetLive(live);
    ResetAutoStrideFeatures(TheChipDef());
}

void StartupFinish() {
    if (g_debugLogStarted) {
        g_debugLogStarted = false;  // written once
        hcl::WriteAccessLog();
    }
    DeleteAllVariables();
    FreeAllStringPools();
}
