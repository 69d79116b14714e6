// The commands that drive the hardware control layer itself: INIT and RESET.
#pragma once
#include "value/ArgVector.h"

namespace shell {

// INIT [NOREGS] [NOLCDS] [NOLUT] [NOVRAM] [NOCRC] | [ONLYREGS|ONLYLCDS|ONLYLUT|ONLYVRAM|ONLYCRC]
bool CmdInit(int argc, ArgVector& argv, Value& result);
// RESET [USB [board number 0..7]]
bool CmdReset(int argc, ArgVector& argv, Value& result);

}  // namespace shell
