// WIN: shows or changes the windows of the main and the picture-in-picture
// layer (start address, colour format, rotation, PIP size and position,
// blink/fade, alpha blending, transparency key) through the chip's features.
// All arguments are checked before anything is written; then only the
// features of the options given are written.
#pragma once
#include "value/ArgVector.h"

namespace display {

bool CmdWin(int argc, ArgVector& argv, Value& result);

}  // namespace display
