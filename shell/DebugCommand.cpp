/*
 * Flips the HCL's register-write echo and reports the new state; a first argument beginning with
 * "?" prints the help and changes nothing.
 */
#include "shell/DebugCommand.h"

#include "console/Log.h"
#include "hcl/DebugHooks.h"

namespace shell {

bool CmdDebug(int argc, ArgVector& argv, Value&) {
    if (argc > 1 && argv[1][0] == '?') {
        LogPrint(MSG_OUT, "\n");
        LogPrint(MSG_OUT, " Toggle HCL debugging flag.\n");
        LogPrint(MSG_OUT, " This command toggles the state of HCL debugging.  When enabled,\n");
        LogPrint(MSG_OUT, " the HCL will display all register writes, except for LUT and I2C\n");
        LogPrint(MSG_OUT, " programming.  Register reads are NOT displayed.\n");
        return true;
    }
    // The current state is asked of the HCL each time, so no copy here can go stale.
    bool on = !hcl::WriteEchoOn();
    seSetDebugWrites(on);
    return LogPrint(MSG_SET, "HCL debugging is %s!\n", on ? "ENABLED" : "DISABLED");
}

}  // namespace shell
