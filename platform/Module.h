// Loadable modules: parts of VORN that bring large libraries with them
// (FFmpeg for video files) live in shared objects of their own, loaded the
// first time a command needs them, so that a VORN that never uses them never
// maps those libraries.
//
// A module is looked for by its file name in two places only: the folder of
// the running program (the build folder, where the program, the tests and
// the benchmarks live), then the installed module folder (VORN_MODULE_DIR,
// lib/<multiarch>/vorn, beside the program's bin folder). Never the current
// directory, never a search path, never a name from a command. A program that
// embeds VORN in a shared object of its own (the Python module) names that
// object's folder with SetEmbeddedModuleFolder; it is then looked in first.
#pragma once
#include <string>

namespace platform {

// Loads the module `fileName` (all symbols bound now, none made global) and
// returns the address of its exported `symbol`, or null with the reason in
// `*why`; when the module is missing the reason names `package`, the Debian
// package that brings it. A module once loaded stays loaded until the program
// ends.
void* LoadModuleSymbol(const char* fileName, const char* package, const char* symbol, std::string* why);

// The folder of the shared object VORN is embedded in ("" for none): modules
// are looked for there, then in its VORN_MODULE_RELATIVE_DIR, before the
// running program's folders.
void SetEmbeddedModuleFolder(const std::string& folder);

}  // namespace platform
