// VER: the identification banner, as at start.
#pragma once
#include "lang/ArgVector.h"

bool CmdVer(int argc, ArgVector& argv, Value& result);
