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

namespace {

void SetEmbeddedDefaults() {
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
    console::OutputState& out = console::Output();
    out.consoleMask = MSG_ALL;
    out.logMask = MSG_ALL;
    out.haltLines = 0;  // nobody to press a key at a page pause
    out.pagingCounter = 0;
    out.promptLength = static_cast<int>(shell.prompt.size());
}

}  // namespace

bool EmbeddedStart() {
    SetEmbeddedDefaults();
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
