// Q: ends the interactive loop and stops running scripts.
#pragma once
#include "lang/ArgVector.h"

bool CmdQuit(int argc, ArgVector& argv, Value& result);
