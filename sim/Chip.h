// The 52640 as the simulated board carries it: registers with their reset
// values and access rules, display memory and the two look-up tables, the
// PLL with its lock time, the main layer size, the tearing-effect timeline
// (in host time) and the GPIO pins.
//
// GPIO: REG[D0h] makes a pin an output (bit set) or an input, REG[D4h]
// enables a pin's pull-down, REG[D2h] holds the levels driven on the output
// pins and reads the pins: an output reads back as driven, an input reads
// the level driven onto it from outside; an input nobody drives reads low
// with its pull-down on and floats high without it. At power-on every pin
// is held low from outside.
//
// The frame timeline runs while the panel output is enabled (REG[22h] bit
// 0): lines of HDISP x 8 + HNDP pixel clocks, frames of VDISP + VNDP lines,
// the pixel clock being the system clock (CLKI, or the locked PLL's output
// CLKI / (M + 1) x (L + 1)) divided by INTCLK bits 3..0 + 1. The TE status
// bit (REG[22h] bit 7) follows the TE function in bits 6..5: 0 disabled
// (never high), 1 high during the vertical non-display period, 2 high during
// the line LINE_COUNT, 3 high while BitBLT is busy (never: BitBLT is not
// modelled).
//
// Writing the PIP enable register (60h) starts the blink/fade effect again;
// its fade status bit (bit 8, read-only) reads 1 while a fade is running
// (sim/PanelFeed.h counts its frames, panel/PanelEffects.h gives the effects).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

inline constexpr uint32_t kDisplayMemorySize = 0x60000;  // 384 KiB
inline constexpr uint32_t kLutEntries = 256;
inline constexpr uint32_t kLutBytes = kLutEntries * 4;

// Nanoseconds of a monotonic clock.
using TimeSource = std::function<uint64_t()>;

struct ChipOptions {
    uint32_t clkiHz = 24000000;       // the board's oscillator
    uint32_t pllLockMicroseconds = 200;  // from enabling the PLL to the lock bit
};

// Clocks and frame geometry as the chip derives them from its registers.
struct FrameTiming {
    uint32_t systemClockHz = 0;
    uint32_t pixelClockHz = 0;
    uint32_t lineClocks = 0;   // pixel clocks per line (display + non-display)
    uint32_t frameLines = 0;   // lines per frame (display + non-display)
    uint32_t displayLines = 0;
};

struct ChipState {
    std::array<uint16_t, 128> reg{};  // stored contents, by index / 2
    std::vector<uint8_t> memory;
    std::array<std::array<uint8_t, kLutBytes>, 2> lut{};
    uint16_t gpioInputs = 0;      // levels driven onto the pins from outside
    uint16_t gpioDriven = 0xFFFF; // pins driven from outside (the rest are open)
    uint64_t pllLockAtNs = 0;     // when the lock bit sets after the PLL was enabled
    uint64_t timelineOriginNs = 0;  // start of frame 0
    uint64_t effectOriginNs = 0;    // last write of the PIP enable register: the blink/fade effect starts
};

// The stored contents of register `index` (even) of a chip state.
inline uint16_t StateRegister(const ChipState& state, uint8_t index) { return state.reg[index >> 1]; }

class Chip {
public:
    explicit Chip(ChipOptions options = {});

    void SetTimeSource(TimeSource now);
    uint64_t Now() const;

    // Registers as the host bus sees them (even index; others read 0).
    uint16_t ReadRegister(uint8_t index) const;
    // `byteMask` selects the bytes written (00FFh low byte, FF00h high byte).
    void WriteRegister(uint8_t index, uint16_t value, uint16_t byteMask = 0xFFFF);
    // A register the chip decodes (listed, not a pseudo register).
    static bool IsRegister(uint8_t index);
    // Accesses to registers the chip does not decode, by index: they read 0
    // and drop what is written, and are counted here.
    const std::array<uint32_t, 256>& unmodelledAccesses() const { return unmodelled_; }
    // Those counted, as "0Ah x3, 0Ch x1" in index order; "" for none.
    std::string UnmodelledSummary() const;

    // Software reset / power-on: every register back to its reset value.
    void ResetRegisters();

    uint8_t* memory() { return state_.memory.data(); }
    const uint8_t* memory() const { return state_.memory.data(); }
    // LUT bytes; each entry is 00RRGGBBh least significant byte first, the top byte reads 0.
    uint8_t* lut(int table) { return state_.lut[table & 1].data(); }
    const uint8_t* lut(int table) const { return state_.lut[table & 1].data(); }
    uint32_t LutEntry(int table, uint32_t i) const;
    void WriteLutByte(int table, uint32_t offset, uint8_t value);

    // Inspection for tests.
    uint16_t StoredRegister(uint8_t index) const { return state_.reg[index >> 1]; }
    void PokeRegister(uint8_t index, uint16_t value) { state_.reg[index >> 1] = value; }
    // Drives `levels` onto the pins of `driven` from outside; the other pins are left open.
    void SetGpioInputs(uint16_t levels, uint16_t driven = 0xFFFF) {
        state_.gpioInputs = levels;
        state_.gpioDriven = driven;
    }
    // What the pins carry: outputs as driven, inputs from outside or their pull-down.
    uint16_t GpioPins() const { return GpioStatus(); }
    bool PllLocked() const;
    FrameTiming Timing() const;
    bool TeStatus() const;
    const ChipOptions& options() const { return options_; }
    // The whole state, for the panel and for tests.
    const ChipState& state() const { return state_; }

private:
    uint16_t& Reg(uint8_t index) { return state_.reg[index >> 1]; }
    uint16_t Reg(uint8_t index) const { return state_.reg[index >> 1]; }
    void Store(uint8_t index, uint16_t value, uint16_t byteMask) {
        Reg(index) = static_cast<uint16_t>((Reg(index) & ~byteMask) | (value & byteMask));
    }

    // Side effects.
    void SoftwareReset();
    void StartPllLock();
    uint16_t MainWidth() const;
    uint16_t MainHeight() const;
    uint16_t GpioStatus() const;
    bool FadeRunning() const;

    ChipOptions options_;
    TimeSource now_;
    ChipState state_;
    // Reads count too; only the command thread reads registers.
    mutable std::array<uint32_t, 256> unmodelled_{};
};

}  // namespace sim
