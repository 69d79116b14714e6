// L, L1, L2, L1A, L2A: reads, writes, initialises, clears and rotates the
// two colour look-up tables (LUT1 of the main layer, LUT2 of the PIP layer).
// Every argument is checked before the chip is touched.
#pragma once
#include "value/ArgVector.h"

namespace display {

bool CmdLut(int argc, ArgVector& argv, Value& result);

}  // namespace display
