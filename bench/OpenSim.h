// The benchmarks' host stack on the simulated board: the HCL operations
// over the bridge protocol and the simulated transport, its configuration
// lines discarded and any assertion prompt answered "y".
#pragma once
#include <cstdio>
#include <string_view>

#include "hcl/Hcl.h"
#include "hcl/HclAssert.h"
#include "hcl/HclOps.h"
#include "hcl/usbibridge.h"
#include "simdriver/SimDriver.h"

// False (with a line on standard error) when the board does not open.
inline bool OpenSimulatedBoard() {
    hcl::ConsoleIo io;
    io.write = [](std::string_view) {};  // the bridge configuration lines
    io.readKey = [] { return int{'y'}; };
    hcl::SetConsoleIo(io);
    hcl::SetUsbDriver(simdriver::MakeSimDriver());
    hcl::InstallOps(&g_UsbBridgeOps);
    if (!seOpenAdapter()) {
        std::fprintf(stderr, "the simulated board did not open\n");
        return false;
    }
    return true;
}
