// Q: ends the interactive loop and stops running scripts.
#pragma once
#include "value/ArgVector.h"

bool CmdQuit(int argc, ArgVector& argv, Value& result);
