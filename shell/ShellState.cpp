#include "shell/ShellState.h"

namespace shell {

ShellState& Shell() {
    static ShellState state;
    return state;
}

}  // namespace shell
