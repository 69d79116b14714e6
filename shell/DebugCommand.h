// DEBUG: toggles the HCL's register-write echo.
#pragma once
#include "value/ArgVector.h"

namespace shell {

bool CmdDebug(int argc, ArgVector& argv, Value& result);

}  // namespace shell
