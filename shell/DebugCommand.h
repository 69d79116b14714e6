// DEBUG: toggles the HCL's register-write echo.
#pragma once
#include "value/ArgVector.h"

bool CmdDebug(int argc, ArgVector& argv, Value& result);
