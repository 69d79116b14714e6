/*
 * Sets the quit flag that the prompt and script loops test.
 */
#include "shell/QuitCommand.h"

#include "console/Log.h"
#include "shell/ShellState.h"

bool CmdQuit(int, ArgVector& argv, Value&) {
    if (argv[1][0] == '?') return LogPrint(MSG_OUT, "Quit program.\n");
    Shell().quit = true;
    return true;
}
