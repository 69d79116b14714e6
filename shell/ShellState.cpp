/*
 * Keeps the shell's single state object and puts it, the argument vector and the console's output
 * settings back to their start values.
 */
#include "shell/ShellState.h"

#include <unistd.h>

#include "console/Log.h"
#include "console/OutputState.h"

namespace shell {

ShellState& Shell() {
    static ShellState state;
    return state;
}

void ResetShell() {
    static ArgVector argv;
    ShellState& shell = Shell();
    shell = ShellState{};
    // The assignment above cleared this pointer, so it is set again on every reset.
    shell.argv = &argv;
    argv.Clear();
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) {
        shell.runPath[0] = cwd;
        // A start in "/" stays "/" instead of becoming "//".
        if (shell.runPath[0].empty() || shell.runPath[0].back() != '/') shell.runPath[0] += '/';
    }
    console::OutputState& out = console::Output();
    out.consoleMask = MSG_ALL;
    out.logMask = MSG_ALL;
    out.haltLines = 0;
    out.pagingCounter = 0;
    out.promptLength = static_cast<int>(shell.prompt.size());
}

}  // namespace shell
