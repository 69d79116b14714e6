#include "shell/Embedding.h"

#include <unistd.h>

#include "chipdef/ChipDef.h"
#include "console/Keyboard.h"
#include "console/Log.h"
#include "console/OutputState.h"
#include "hcl/Acquire.h"
#include "hcl/Timing.h"
#include "hcl/usbibridge.h"
#include "lang/Variables.h"
#include "shell/ShellState.h"
#include "shell/Startup.h"

namespace shell {

bool EmbeddedStart() {
    ResetShell();
    StartupInstallCallbacks();
    // Input is always over for an embedded VORN; that must not stop it as Q would.
    console::SetInputEndedHook(nullptr);
    if (!StartupAcquire()) return false;
    StartupPrepareChipModel(true);
    return true;
}

void EmbeddedFinish() {
    lang::DeleteAllVariables();
    seClearAcquired();
    hcl::SetUsbDriver(nullptr);
    hcl::ResetBridgeLock();
    chipdef::TheChipDef().SetLive(false);
}

}  // namespace shell
