#include "shell/Program.h"
#include "simdriver/SimDriver.h"

#ifndef VORN_PACKAGE_VERSION
#define VORN_PACKAGE_VERSION "0"
#endif

int main(int argc, char** argv) {
    simdriver::InstallSimDriver();  // VORN_ADAPTER=sim
    return shell::RunProgram(argc, argv, VORN_PACKAGE_VERSION);
}
