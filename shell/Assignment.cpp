/*
 * Stores a command's result in a $ variable or through a token write, and reports a failure at its
 * place in the echoed line.
 */
#include "shell/Assignment.h"

#include <cstring>

#include "console/Log.h"
#include "console/OutputState.h"
#include "lang/Evaluator.h"

namespace shell {

bool AssignResult(const char* token, int column, const Value& value) {
    const char* message = nullptr;
    if (token[0] == '$') {
        // Zero means success. Both columns count from 1, hence the -1: a token at column 5 with an
        // error at its column 3 gives 7.
        if (int col = lang::AssignVariable(token, value, &message)) return LogErrorAt(column + col - 1, "ERROR: %s\n", message);
        return true;
    }
    // Echo the write when SET lines reach the console, or while single-stepping.
    const bool show = (console::EffectiveConsoleMask() & MSG_SET) != 0 || console::SingleSteppingScript();
    if (int col = lang::WriteTokenValue(token, std::strlen(token), value, show, &message))
        return LogErrorAt(column + col - 1, "ERROR: %s\n", message);
    return true;
}

}  // namespace shell
