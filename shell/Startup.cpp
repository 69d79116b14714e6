#include "shell/Startup.h"

#include "chipdef/ChipDef.h"
#include "console/LineEditor.h"
#include "console/Log.h"
#include "console/tree.h"
#include "hcl/Acquire.h"
#include "lang/Language.h"
#include "lang/StringPool.h"
#include "lang/Tokens.h"
#include "lang/SetCommand.h"
#include "lang/Variables.h"
#include "shell/Script.h"
#include "shell/ScriptCommands.h"

void StartupInstallCallbacks() {
    InitStringPool();
    InstallLanguageHooks();
    InstallTokens();
    SetWordColumnSource(WordColumn);
    InstallScriptView();
}

bool StartupDebugSwitch(const char*) { return true; }
bool StartupBreakSwitch(const char*) { return true; }
void StartupFillWordTree() {
    static WordTree features;
    ForEachFeatureKeyName(TheChipDef(), [](const char* keyName) { features.Insert(keyName); });
    SetCompletionTree(&features);
}

bool StartupAcquire() {
    if (seAcquireController()) return true;
    char text[81];
    seGetLastErrorText(text, sizeof text);
    LogPrint(MSG_OUT, "%s\n", text);
    const char* hint = seGetLastErrorHint();
    if (*hint) LogPrint(MSG_OUT, "%s\n", hint);
    return false;
}

void StartupPrepareChipModel(bool live) {
    TheChipDef().SetLive(live);
    ResetAutoStrideFeatures(TheChipDef());
}

void StartupFinish() {
    DeleteAllVariables();
    FreeAllStringPools();
}
