// Small utility commands: CALC, PRINT, INPUT and SHELL (handlers of the
// command table). INPUT leaves the text read and SHELL the exit status as the
// command result, for assignments such as $k = INPUT KEY.
#pragma once
#include "value/ArgVector.h"

namespace shell {

bool CmdCalc(int argc, ArgVector& argv, Value& result);
bool CmdPrint(int argc, ArgVector& argv, Value& result);
bool CmdInput(int argc, ArgVector& argv, Value& result);
bool CmdShell(int argc, ArgVector& argv, Value& result);

}  // namespace shell
