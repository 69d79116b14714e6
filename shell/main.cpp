/*
 * Calls InstallSimDriver before RunProgram, whose result becomes the process exit status.
 */
#include "shell/Program.h"
#include "simdriver/SimDriver.h"

int main(int argc, char** argv) {
    hcl::InstallSimDriver();  // VORN_ADAPTER=sim
    return RunProgram(argc, argv);
}
