// Register commands: X/XA/XB (get, set, list), XF and XFB (fill one register
// with a data pattern, write by write or as one block), XR and XRB (re-read
// one register, read by read or as one block) and BAR (raw window access).
// Their remembered index, unit size and cycle count live as long as the
// program.
#pragma once
#include "value/ArgVector.h"

namespace regmem {

bool CmdRegister(int argc, ArgVector& argv, Value& result);
bool CmdRegisterFill(int argc, ArgVector& argv, Value& result);
bool CmdRegisterReread(int argc, ArgVector& argv, Value& result);
bool CmdRegisterFillBurst(int argc, ArgVector& argv, Value& result);
bool CmdRegisterRereadBurst(int argc, ArgVector& argv, Value& result);
bool CmdBar(int argc, ArgVector& argv, Value& result);

// Back to the start-up defaults (tests).
void ResetRegisterCommandState();

}  // namespace regmem
