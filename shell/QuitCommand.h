// Q: ends the interactive loop and stops running scripts.
#pragma once
#include "value/ArgVector.h"

namespace shell {

bool CmdQuit(int argc, ArgVector& argv, Value& result);

}  // namespace shell
