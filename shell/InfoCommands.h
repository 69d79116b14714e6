// M and DIAGNOSE: the chip model's one-screen summary and its diagnosis of
// values that break the data sheet's rules. Both run without a controller
// (the model then shows its register image).
#pragma once
#include "value/ArgVector.h"

namespace shell {

// M: the summary; extra words are ignored (M has no help page of its own).
bool CmdMode(int argc, ArgVector& argv, Value& result);
// DIAGNOSE: the model's collected errors and the diagnosis warnings, or
// "No problems detected.".
bool CmdDiagnose(int argc, ArgVector& argv, Value& result);

}  // namespace shell
