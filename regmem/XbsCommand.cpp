/*
 * Watches chosen chip registers in an endless loop and shows their changes on the console or on
 * GPIO pins. CmdXbs owns the one XbsMonitor: ParseXbsArguments fills it without touching the chip,
 * SetUpXbsGpio then prepares the pins and takes the starting output word, and RunXbsPass repeats
 * until a key, ended input or a failed print stops the loop. Between passes the monitor carries
 * each register's last value and the output word, so set-up must come after parsing and before the
 * first pass.
 */
#include "regmem/XbsCommand.h"

#include <cstring>
#include <iterator>
#include <string>

#include "chipdef/ChipDef.h"
#include "console/Keyboard.h"
#include "console/Log.h"
#include "hcl/Hcl.h"
#include "value/Helper.h"
#include "regmem/MemoryArgs.h"

namespace regmem {

namespace {

constexpr uint32_t kGpioPins = 16;

// The GPIO registers, where the chip definition puts pin 0's features:
// direction, level and pull-down.
struct GpioRegisters {
    uint32_t config = 0, status = 0, pullDown = 0;
    GpioRegisters() {
        ChipDef& chip = chipdef::TheChipDef();
        // The mask each lookup returns is overwritten by the next and not used: only the register
        // index is kept, and pin n is taken to be bit n of each register.
        uint32_t mask = 0;
        chip.GetFeatureRegister("gpio0c", config, mask);
        chip.GetFeatureRegister("gpio0s", status, mask);
        chip.GetFeatureRegister("gpio0pd", pullDown, mask);
    }
};
// The lookup happens on the first call and its result is kept for the rest of the run, so the chip
// definition must be in place before a command first routes a pin.
const GpioRegisters& Gpio() {
    static const GpioRegisters registers;
    return registers;
}

// The key check comes once the pass counter has passed this.
constexpr uint32_t kKeyCheckCount = 0xFFFF;

bool XbsHelp() {
    static const char* const kText[] = {
        "\n",
        " XBS R[8|16|32]=index [B=bit [G=gpio]] [B=bit [G=gpio] ..] [R[..]=index ..]\n",
        " xbs r=200                           ' Shows when whole register changes\n",
        " xbs r=200 b=0 g=7                   ' Shows register value when bit changes\n",
        " xbs r=200 b=0 g=7 b=1 g=8           ' Shows register when multiple bits change\n",
        " xbs r8=200 b=0 g=7 r16=1400 b=0 g=8 ' Shows multiple register changes\n\n",
        " Register Bit Status command. Reads the specified bits in the given\n",
        " registers and reports the status to the screen (or to GPIOs if specified).\n",
        " Multiple bits can be monitored and outputted to different GPIOs.\n",
    };
    static const char* const kArgs[] = {
        " R[8|16|32]=index - The register index (hex).\n",
        " B=bit            - An optional bit index to test (dec).\n",
        " G=gpio           - An optional GPIO to output to (dec).\n",
    };
    return PrintLines(kText, std::size(kText)) &&
           LogPrint(MSG_OUT, " There is currently a limit of monitoring %d registers and %d bits/reg.\n",
                    kXbsMaxRegisters, kXbsMaxBits) &&
           PrintLines(kArgs, std::size(kArgs));
}

uint32_t WidthMask(uint32_t width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u; }

// "key=value" or "key:value": the key (as typed) and where the value starts.
bool SplitArgument(const char* arg, std::string& key, const char*& value) {
    // The first separator of either kind splits, so r8=200 gives key r8 and value 200, while b=
    // gives an empty value that the number checks refuse.
    const char* separator = std::strpbrk(arg, "=:");
    if (!separator) return false;
    key.assign(arg, static_cast<std::size_t>(separator - arg));
    value = separator + 1;
    return true;
}

// A decimal number (literal or expression); an empty value is none.
bool ReadDecimal(const char* text, uint32_t& number) { return *text && ReadNumberArg(text, number, 10); }

}  // namespace

// Arguments are read left to right and their order carries meaning: B belongs to the latest
// register and G to the latest bit of that register. On an error the entries parsed so far stay in
// the monitor, so a caller must not run it after false.
bool ParseXbsArguments(int argc, const ArgVector& argv, XbsMonitor& monitor) {
    monitor = XbsMonitor{};
    if (argc < 2) return LogPrint(MSG_ERR, "ERROR: Not enough arguments.\n");
    // The width is scaled as a count of hex digits, four bits each: 4 digits make a 16-bit
    // register.
    const uint32_t defaultWidth = static_cast<uint32_t>(chipdef::TheChipDef().GetValueWidth(kNoReg, false)) * 4;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        std::string key;
        const char* value = nullptr;
        if (!SplitArgument(arg, key, value)) return LogPrint(MSG_ERR, "ERROR: '%s' is not a valid argument.\n", arg);
        uint32_t width = 0;
        if (EqualNoCase(key, "r")) width = defaultWidth;
        else if (EqualNoCase(key, "r8")) width = 8;
        else if (EqualNoCase(key, "r16")) width = 16;
        else if (EqualNoCase(key, "r32")) width = 32;
        if (width) {
            if (monitor.count == kXbsMaxRegisters)
                return LogPrint(MSG_ERR, "ERROR: Too many registers to test (only %d currently supported).\n",
                                kXbsMaxRegisters);
            uint32_t index = 0;
            if (!*value || !ReadNumberArg(value, index, 16))
                return LogPrint(MSG_ERR, "ERROR: '%s' isn't valid register index.\n", arg);
            // The HCL stops VORN on a 16-bit read at an odd index, on every pass.
            if (width == 16 && (index & 1))
                return LogPrint(MSG_ERR, "ERROR: '%s' isn't valid register index (a 16-bit register's index is even).\n",
                                arg);
            XbsRegister& reg = monitor.regs[monitor.count++];
            reg.index = index;
            reg.width = width;
            reg.changeMask = WidthMask(width);
            continue;
        }
        const bool isBit = EqualNoCase(key, "b");
        const bool isGpio = EqualNoCase(key, "g");
        if (!isBit && !isGpio) return LogPrint(MSG_ERR, "ERROR: '%s' is not a valid argument.\n", arg);
        if (monitor.count == 0)
            return LogPrint(MSG_ERR, "ERROR: A register must be specified first (using the R= arg).\n");
        XbsRegister& reg = monitor.regs[monitor.count - 1];
        if (isBit) {
            if (reg.bitCount == kXbsMaxBits)
                return LogPrint(MSG_ERR, "ERROR: Too many bits to test (only %d/reg currently supported).\n",
                                kXbsMaxBits);
            uint32_t bit = 0;
            // A bit outside the register could never change: refused.
            if (!ReadDecimal(value, bit) || bit >= reg.width)
                return LogPrint(MSG_ERR, "ERROR: '%s' isn't valid bit index.\n", arg);
            XbsBit& b = reg.bits[reg.bitCount++];
            b.bit = bit;
            b.mask = 1u << (bit & 31);
            continue;
        }
        if (reg.bitCount == 0)
            return LogPrint(MSG_ERR, "ERROR: A bit must be specified first (using the B= arg).\n");
        uint32_t gpio = 0;
        // The chip has sixteen GPIO pins.
        if (!ReadDecimal(value, gpio) || gpio >= kGpioPins)
            return LogPrint(MSG_ERR, "ERROR: '%s' isn't valid GPIO index.\n", arg);
        // A second G for the same bit replaces the first: b=0 g=7 g=8 leaves only pin 8, mask
        // 0x100.
        XbsBit& b = reg.bits[reg.bitCount - 1];
        b.gpio = gpio;
        b.gpioMask = 1u << (gpio & 31);
    }
    // The union is built after all arguments are read because a later G can replace an earlier
    // one; collecting it along the way would keep the dropped pin.
    for (int r = 0; r < monitor.count; ++r)
        for (int k = 0; k < monitor.regs[r].bitCount; ++k) monitor.gpioMasks |= monitor.regs[r].bits[k].gpioMask;
    return true;
}

void SetUpXbsGpio(XbsMonitor& monitor) {
    if (!monitor.gpioMasks) return;
    seSetBitsReg16(Gpio().config, monitor.gpioMasks);
    seClearBitsReg16(Gpio().pullDown, monitor.gpioMasks);
    // The snapshot covers the whole register, so the bits of pins that aren't routed are written
    // back by each pass as they stood here.
    monitor.gpioWord = seReadReg16(Gpio().status);
}

bool RunXbsPass(XbsMonitor& monitor) {
    const int indexWidth = chipdef::TheChipDef().GetIndexWidth();
    bool printed = false;
    for (int r = 0; r < monitor.count; ++r) {
        XbsRegister& reg = monitor.regs[r];
        const uint32_t value = seReadRegWidth(reg.index, reg.width);
        // The mask drops the bits above the width: an 8-bit register that read 0x12 and now reads
        // 0x13 gives 0x01, and the all-ones start value can't make bits 8 to 31 look changed.
        const uint32_t changed = (value ^ reg.last) & reg.changeMask;
        // On the first pass the comparison is with the all-ones start value, which would miss a
        // bit that already reads 1, so every bit counts as needing its pin driven.
        const uint32_t routed = monitor.started ? changed : 0xFFFFFFFFu;  // pins to drive
        reg.last = value;
        if (!changed && monitor.started) continue;
        if (reg.bitCount == 0) {
            if (!changed) continue;
            if (!LogPrint(MSG_OUT, "REG[%0*Xh]=%0*X ", indexWidth, reg.index, static_cast<int>(reg.width / 4), value))
                return false;
            printed = true;
        } else {
            for (int k = 0; k < reg.bitCount; ++k) {
                const XbsBit& b = reg.bits[k];
                const bool on = (value & b.mask) != 0;
                if (b.gpioMask) {
                    // Only the image changes here; the chip write waits for the end of the pass,
                    // so the routed pins are updated together. When two bits share a pin, the
                    // later one driven in this pass decides.
                    if (routed & b.mask)
                        monitor.gpioWord = on ? (monitor.gpioWord | b.gpioMask) : (monitor.gpioWord & ~b.gpioMask);
                    continue;
                }
                if (!(changed & b.mask)) continue;
                if (!LogPrint(MSG_OUT, "REG[%0*Xh-b%ld]=%d ", indexWidth, reg.index, static_cast<long>(b.bit),
                              on ? 1 : 0))
                    return false;
                printed = true;
            }
        }
    }
    monitor.started = true;
    if (printed && !LogPrint(MSG_OUT, "\n")) return false;
    if (monitor.gpioMasks) seWriteReg16(Gpio().status, monitor.gpioWord);
    return true;
}

bool CmdXbs(int argc, ArgVector& argv, Value&) {
    if (argc > 1 && argv[1][0] == '?') return XbsHelp();
    XbsMonitor monitor;
    if (!ParseXbsArguments(argc, argv, monitor)) return false;
    SetUpXbsGpio(monitor);
    uint32_t counter = 0;
    for (;;) {
        if (!RunXbsPass(monitor)) return false;
        // With one register each pass adds 2 and the keyboard is looked at after 32768 passes;
        // with four it adds 5 and takes 13108. This keeps the key check rare beside the register
        // reads.
        counter += static_cast<uint32_t>(monitor.count) + 1;  // one per read and one per pass
        if (counter <= kKeyCheckCount) continue;
        counter = 0;
        const console::LoopKey key = console::CheckLoopKey(true);
        if (key == console::LoopKey::Stop) return true;  // nobody can press a key: the next line is left whole
        // A lone prefix of a function key reads as no name: the monitor goes on.
        if (key == console::LoopKey::Pressed && !console::ReadKeyName().empty()) return true;
    }
}

}  // namespace regmem
