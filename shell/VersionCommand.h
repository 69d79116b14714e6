// VER: the identification banner, as at start.
#pragma once
#include "value/ArgVector.h"

namespace shell {

bool CmdVer(int argc, ArgVector& argv, Value& result);

}  // namespace shell
