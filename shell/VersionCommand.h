// VER: the identification banner, as at start.
#pragma once
#include "value/ArgVector.h"

bool CmdVer(int argc, ArgVector& argv, Value& result);
