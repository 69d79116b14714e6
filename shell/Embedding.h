// VORN inside another program (the Python module): the program's start-up
// and end without its console, switches, banner, startup script or prompt.
// The host embeds the console first (platform/Console.h) and installs an
// assertion hook (hcl/HclAssert.h) if it cannot answer the prompt.
#pragma once

namespace shell {

// The shell's defaults (no paging, every class shown), the language
// callbacks, the acquisition of the controller from the adapter the
// environment names (VORN_ADAPTER, KQ9BOARD, VORN_USB_ID), and the chip model
// made live. False when the controller could not be acquired: the reasons
// were printed as the program prints them.
bool EmbeddedStart();
// Ends what EmbeddedStart began: the user variables go, the acquisition is
// forgotten, the adapter's driver is closed and dropped (the next start
// chooses it again by the environment) and the bridge lock's file is closed.
void EmbeddedFinish();

}  // namespace shell
