// The whole host stack opened on the simulated board: the HCL operations
// over the bridge protocol and the simulated transport, its console output
// kept in `out`. An assertion prompt fails the test (and answers 'n').
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "hcl/Hcl.h"
#include "hcl/HclAssert.h"
#include "hcl/HclOps.h"
#include "hcl/usbibridge.h"
#include "sim/Board.h"
#include "simdriver/SimDriver.h"

namespace simtest {

class HostOnSim : public ::testing::Test {
protected:
    // Opens the adapter; the chip starts from reset with its memory cleared.
    void SetUp() override {
        hcl::ConsoleIo io;
        io.write = [this](std::string_view t) { out.append(t); };
        io.readKey = [this] {
            ADD_FAILURE() << "unexpected assertion:\n" << out;
            return int{'n'};
        };
        hcl::SetConsoleIo(io);
        hcl::SetUsbDriver(simdriver::MakeSimDriver());
        hcl::InstallOps(&g_UsbBridgeOps);
        ASSERT_EQ(seOpenAdapter(), 1);
        simdriver::SimBoard().chip().ResetRegisters();
        std::memset(simdriver::SimBoard().chip().memory(), 0, sim::kDisplayMemorySize);
    }
    void TearDown() override {
        hcl::InstallOps(nullptr);
        hcl::ClearBridgeAcquired();
        hcl::SetUsbDriver(nullptr);
        hcl::ResetConsoleIo();
    }
    std::string out;
};

}  // namespace simtest
