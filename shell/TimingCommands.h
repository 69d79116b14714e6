// DELAY (microseconds, busy-waiting) and SLEEP (milliseconds, yielding).
#pragma once
#include "value/ArgVector.h"

namespace shell {

bool CmdDelay(int argc, ArgVector& argv, Value& result);
bool CmdSleep(int argc, ArgVector& argv, Value& result);

}  // namespace shell
