// SHOW (alias SH): paints a test pattern on the host and writes it into the
// main or PIP layer's window or at a memory address, optionally animated,
// paced, measured and synchronised with the TE signal, or stores it in
// "show.raw" instead.
#pragma once
#include "value/ArgVector.h"

namespace display {

bool CmdShow(int argc, ArgVector& argv, Value& result);

}  // namespace display
