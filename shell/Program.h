// Program entry: start-up, the one-shot command and the interactive loop.
#pragma once

namespace shell {

// Runs VORN with the program's arguments and returns its exit status.
// `packageVersion` is the version --version reports ("1.0.0").
int RunProgram(int argc, char** argv, const char* packageVersion = "0");

}  // namespace shell
