/*
 * Answers every request to run a script with failure, printing an error that names the file under
 * the last run path entry when reportErrors is set, and gives the script depth as 0.
 */
#include <string>

#include "console/Log.h"
#include "shell/Script.h"
#include "shell/ShellState.h"

bool RunScript(bool reportErrors, int, ArgVector& argv, Value&) {
    if (!reportErrors) return false;
    std::string name = Shell().runPath[kRunPathEntries - 1] + argv[0] + ".txt";
    return LogPrint(MSG_ERR, "ERROR: '%s' is not a valid command or script file which can be opened.\n", name.c_str());
}
int ScriptDepth() { return 0; }
