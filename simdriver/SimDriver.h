// The simulated board plugged into the USB transport: a UsbDriver whose
// pipes lead to a sim::Board in this process. The program installs it at
// start (InstallSimDriver), so VORN_ADAPTER=sim finds it; tests may install
// it directly with hcl::SetUsbDriver(simdriver::MakeSimDriver()).
#pragma once
#include <memory>

#include "hcl/usbibridge.h"

namespace sim {
class Board;
}

namespace simdriver {

// A driver for the simulated board of this process.
std::unique_ptr<hcl::UsbDriver> MakeSimDriver();
// The simulated board of this process (created at first use; kept across
// transport resets, like a board that stays powered).
sim::Board& SimBoard();
// Makes the transport use MakeSimDriver when VORN_ADAPTER=sim, and ends the
// access log with the registers the board was asked for but does not model.
void InstallSimDriver();
// For tests of failure handling: the next `sends` requests to the simulated
// board fail as on an adapter that went away (the send reports EIO and the
// board sees nothing); 0 ends it.
void FailSimBoardSends(int sends);

}  // namespace simdriver
