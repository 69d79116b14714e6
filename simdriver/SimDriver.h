// The simulated board plugged into the USB transport: a UsbDriver whose
// pipes lead to a sim::Board in this process. The program installs it at
// start (InstallSimDriver), so VORN_ADAPTER=sim finds it; tests may install
// it directly with hcl::SetUsbDriver(hcl::MakeSimDriver()).
#pragma once
#include <memory>

#include "hcl/usbibridge.h"

namespace sim {
class Board;
}

namespace hcl {

// A driver for the simulated board of this process.
std::unique_ptr<UsbDriver> MakeSimDriver();
// The simulated board of this process (created at first use; kept across
// transport resets, like a board that stays powered).
sim::Board& SimBoard();
// Makes the transport use MakeSimDriver when VORN_ADAPTER=sim, and ends the
// access log with the registers the board was asked for but does not model.
void InstallSimDriver();

}  // namespace hcl
