// File transfer commands: FDUMP (display memory, registers or host memory
// to a raw file or a PPM, PGM or PNG picture), FLOAD (raw files, pictures,
// numbered file sequences and video to display memory, a layer's window,
// registers or host memory; with repetition, loops, pacing and TE polling)
// and FSIZE (a file's size in units). Nothing is remembered between commands.
#pragma once
#include "value/ArgVector.h"

namespace display {

bool CmdFileDump(int argc, ArgVector& argv, Value& result);
bool CmdFileLoad(int argc, ArgVector& argv, Value& result);
bool CmdFileSize(int argc, ArgVector& argv, Value& result);

}  // namespace display
