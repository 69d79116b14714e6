// The assignment form "token = command": hands the command's result to the token.
#pragma once
#include "value/Value.h"

namespace shell {

// `column` is the token's column in the echoed line, for the error caret.
bool AssignResult(const char* token, int column, const Value& value);

}  // namespace shell
