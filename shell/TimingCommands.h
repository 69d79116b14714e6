// DELAY (microseconds, busy-waiting) and SLEEP (milliseconds, yielding).
#pragma once
#include "value/ArgVector.h"

bool CmdDelay(int argc, ArgVector& argv, Value& result);
bool CmdSleep(int argc, ArgVector& argv, Value& result);
