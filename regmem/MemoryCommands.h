// Display-memory commands: R (read), W (write and MODIFY mode), F (fill),
// D (dump) and S (search). Each keeps its own current address, last length
// and unit size for the life of the program.
#pragma once
#include "value/ArgVector.h"

namespace regmem {

bool CmdRead(int argc, ArgVector& argv, Value& result);
bool CmdWrite(int argc, ArgVector& argv, Value& result);
bool CmdFill(int argc, ArgVector& argv, Value& result);
bool CmdDump(int argc, ArgVector& argv, Value& result);
bool CmdSearch(int argc, ArgVector& argv, Value& result);

// Back to the start-up defaults (tests).
void ResetMemoryCommandState();

}  // namespace regmem
