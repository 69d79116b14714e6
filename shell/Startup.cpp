#include "shell/Startup.h"

#include "lang/Language.h"
#include "lang/StringPool.h"
#include "lang/Variables.h"
#include "shell/Script.h"

void StartupInstallCallbacks() {
    InitStringPool();
    InstallLanguageHooks();
    InstallScriptView();
}
bool StartupDebugSwitch(const char*) { return true; }
bool StartupBreakSwitch(const char*) { return true; }
void StartupFillWordTree() {}
bool StartupAcquire() { return true; }
void StartupPrepareChipModel(bool) {}
void StartupFinish() {
    DeleteAllVariables();
    FreeAllStringPools();
}
