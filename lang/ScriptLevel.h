// What the language layer (tokens arg[], argn and retval, the variable scope)
// and the output channels (the level's verbose mask) may see of the running
// script level. The script runner in shell/ owns the levels and makes one
// current while it runs; at the prompt none is current.
#pragma once
#include <string>
#include <vector>

#include "value/Value.h"

namespace lang {

struct ScriptLevel {
    std::vector<std::string> args;  // args[0]: the script name as typed; size() is ARGN
    std::string scope;              // scope name of the level's variables: args[0] + depth;
                                    // set before the level is made current, unchanged while it is
    int verboseMask = 15;           // message classes shown while this level runs
    Value retval;                   // the level's return value, the number 0 at start

    int argn() const { return static_cast<int>(args.size()); }
    const std::string& name() const { return args.front(); }
};

// The running level, or null at the prompt.
ScriptLevel* CurrentScriptLevel();
// Made current by the script runner (null: back at the prompt). Every call
// tells the variable table that the scope may have changed (VariableLayout).
void SetCurrentScriptLevel(ScriptLevel* level);
// Scope name of the running level, or null at the prompt (variables are global there).
const char* CurrentScope();

}  // namespace lang
