#include "shell/Program.h"
#include "simdriver/SimDriver.h"

int main(int argc, char** argv) {
    simdriver::InstallSimDriver();  // VORN_ADAPTER=sim
    return RunProgram(argc, argv);
}
