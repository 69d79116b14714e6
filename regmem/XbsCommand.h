// XBS (BITSTATUS): the register bit-status monitor. It reads up to four
// registers over and over and reports every change, of the whole register or
// of up to four chosen bits per register; a chosen bit may instead be
// mirrored onto a GPIO pin (REG[D2h]), which then follows the bit. The
// monitor runs until a key is pressed or input has ended.
#pragma once
#include <cstdint>

#include "value/ArgVector.h"

namespace regmem {

bool CmdXbs(int argc, ArgVector& argv, Value& result);

inline constexpr int kXbsMaxRegisters = 4;
inline constexpr int kXbsMaxBits = 4;

struct XbsBit {
    uint32_t bit = 0;
    uint32_t mask = 0;
    uint32_t gpio = 0;
    uint32_t gpioMask = 0;  // 0: the bit is reported on the screen
};

struct XbsRegister {
    uint32_t index = 0;
    uint32_t width = 16;          // 8, 16 or 32 bits
    uint32_t changeMask = 0xFFFF;  // all ones over the width
    uint32_t last = 0xFFFFFFFFu;   // all ones at the start: the first pass reports
    int bitCount = 0;
    XbsBit bits[kXbsMaxBits];
};

struct XbsMonitor {
    XbsRegister regs[kXbsMaxRegisters];
    int count = 0;
    uint32_t gpioMasks = 0;  // union of the routed GPIOs
    uint32_t gpioWord = 0;   // the image of REG[D2h] the monitor drives
    bool started = false;    // a first pass was made (it drives every routed pin)
};

// Reads the arguments (argv[1] .. argv[argc-1]) into `monitor`. Errors are
// printed and answer false; nothing touches the chip.
bool ParseXbsArguments(int argc, const ArgVector& argv, XbsMonitor& monitor);
// When GPIOs are routed: makes them outputs without pull-down and takes the
// current REG[D2h] as the output word.
void SetUpXbsGpio(XbsMonitor& monitor);
// One pass over the watched registers in the order given: reads each,
// reports or routes what changed, ends the console line when it printed, and
// writes the GPIO word when GPIOs are in use. The first pass drives every
// routed pin with its bit, changed or not, so that a pin shows its bit from
// the start. False when the output was abandoned at a page pause.
bool RunXbsPass(XbsMonitor& monitor);

}  // namespace regmem
