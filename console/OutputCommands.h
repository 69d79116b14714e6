// The commands that steer the output channels: VERBOSE, FLOG and H.
#pragma once
#include "value/ArgVector.h"

namespace console {

bool CmdVerbose(int argc, ArgVector& argv, Value& result);
bool CmdFlog(int argc, ArgVector& argv, Value& result);
bool CmdHalt(int argc, ArgVector& argv, Value& result);

// Applies one "CMD=ON"-style word (':' or '=') to `mask`; false for any other word.
bool ApplyVerboseWord(const char* word, int& mask);

}  // namespace console
