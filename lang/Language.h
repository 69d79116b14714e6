// Start-up wiring of the expression language into the layers below it.
#pragma once

namespace lang {

// Installs the evaluator where lower layers need it: the expression
// fall-back of ReadNumberArg and the file-name expression of FLOG. The token
// reader and writer are installed by the token layer (SetTokenReader /
// SetTokenWriter, lang/Evaluator.h).
void InstallLanguageHooks();

}  // namespace lang
