#include "shell/QuitCommand.h"

#include "console/Log.h"
#include "value/Helper.h"
#include "shell/ShellState.h"

namespace shell {

// Q [status]: the status (0 to 255, decimal by default) is what VORN ends with.
bool CmdQuit(int argc, ArgVector& argv, Value&) {
    if (argv[1][0] == '?') return LogPrint(MSG_OUT, "Quit program.\n");
    uint32_t status = 0;
    if (argc > 2) return LogPrint(MSG_ERR, "ERROR: Too many arguments.\n");
    if (argc == 2 && (!ReadNumberArg(argv[1], status, 10) || status > 255))
        return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid exit status (0 to 255).\n", argv[1]);
    Shell().exitStatus = static_cast<int>(status);
    Shell().quit = true;
    return true;
}

}  // namespace shell
