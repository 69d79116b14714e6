#include "shell/Startup.h"

void StartupInstallCallbacks() {}
bool StartupDebugSwitch(const char*) { return true; }
bool StartupBreakSwitch(const char*) { return true; }
void StartupFillWordTree() {}
bool StartupAcquire() { return true; }
void StartupPrepareChipModel(bool) {}
void StartupFinish() {}
