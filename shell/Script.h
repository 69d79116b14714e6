// Script files: RunScript and the state of the running levels.
#pragma once
#include "value/ArgVector.h"

namespace shell {

// Runs the script named by argv[0] with argv[1..argc-1] as its arguments.
// The script's retval is copied into `result`. With reportErrors off a missing
// file fails silently (the startup script).
bool RunScript(bool reportErrors, int argc, ArgVector& argv, Value& result);

// Depth of running scripts (0 at the prompt).
int ScriptDepth();

// Tells the output channels about running scripts (verbose mask, name,
// single-step). RunScript does it on first use; the shell may call it at start.
void InstallScriptView();

}  // namespace shell
