// The board's own loader for its loadable modules (the panel window's SDL2
// side): a module is looked for by its file name beside the running program,
// then in the installed module folder (VORN_MODULE_DIR, lib/<multiarch>/vorn,
// beside the program's bin folder); never in the current directory or on a search path.
#pragma once
#include <string>

namespace sim {

// Loads the module `fileName` (a plain file name) and returns the address of
// its exported `symbol`, or null with the reason in `*why`; when the module is
// missing the reason names `package`, the Debian package that brings it. A
// module once loaded stays loaded until the program ends.
void* LoadModuleSymbol(const char* fileName, const char* package, const char* symbol, std::string* why);

}  // namespace sim
