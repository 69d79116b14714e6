// Program entry: start-up, the one-shot command and the interactive loop.
#pragma once

// Runs VORN with the program's arguments and returns its exit status.
int RunProgram(int argc, char** argv);
