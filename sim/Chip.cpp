#include "sim/Chip.h"

#include <chrono>
#include <cstdio>

#include "panel/ChipRegisters.h"
#include "sim/ChipResetValues.h"
#include "sim/PanelFeed.h"

namespace sim {

namespace {

using namespace chipreg;  // the register indexes

// Bits.
constexpr uint16_t kSoftwareReset = 0x0100;  // RESET
constexpr uint16_t kPllEnable = 0x0001;      // PLL_0
constexpr uint16_t kPllBypass = 0x0002;      // PLL_0
constexpr uint16_t kPllLock = 0x8000;        // PLL_0, read-only
constexpr uint16_t kTeStatus = 0x0080;       // DISP_SET, read-only
constexpr uint16_t kPanelOutput = kPanelOutputEnable;  // DISP_SET
constexpr unsigned kTeFunctionShift = 5;     // DISP_SET bits 6..5
constexpr uint16_t kFadeStatus = 0x0100;     // PIP_EN, read-only

// TE functions, numbered as the chip definition's "tefunc".
enum : unsigned { TE_DISABLED = 0, TE_VNDP = 1, TE_LINE_COUNT = 2, TE_BITBLT_BUSY = 3 };

struct Access {
    bool listed = false;
    bool readOnly = false;
    bool writeOnly = false;
    uint16_t reset = 0;
};

// Built once on first use and indexed by register index / 2, so 22h is slot 11h. Slots without an
// entry, pseudo registers included, keep listed false and are refused by IsRegister.
const std::array<Access, 128>& AccessTable() {
    static const std::array<Access, 128> table = [] {
        std::array<Access, 128> t{};
        for (const RegisterDefault& d : ChipRegisterDefaults()) {
            if (IsPseudoRegister(d.index)) continue;
            t[d.index >> 1] = Access{true, d.readOnly, d.writeOnly, d.value};
        }
        return t;
    }();
    return table;
}

uint64_t SteadyNanoseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace

Chip::Chip(ChipOptions options) : options_(options), now_(SteadyNanoseconds) {
    state_.memory.assign(kDisplayMemorySize, 0);
    ResetRegisters();
    state_.timelineOriginNs = Now();
    state_.effectOriginNs = Now();
}

// An empty function brings back the steady clock. The stored times belong to the old clock and are
// set anew; otherwise the unsigned difference in TeStatus could wrap. A PLL still waiting for its
// lock counts as locked from here on.
void Chip::SetTimeSource(TimeSource now) {
    now_ = now ? std::move(now) : TimeSource(SteadyNanoseconds);
    state_.timelineOriginNs = Now();
    state_.pllLockAtNs = Now();
    state_.effectOriginNs = Now();
}

uint64_t Chip::Now() const { return now_(); }

bool Chip::IsRegister(uint8_t index) { return (index & 1) == 0 && AccessTable()[index >> 1].listed; }

void Chip::ResetRegisters() {
    const auto& table = AccessTable();
    for (std::size_t i = 0; i < table.size(); ++i) state_.reg[i] = table[i].reset;
}

uint16_t Chip::ReadRegister(uint8_t index) const {
    if (!IsRegister(index)) {
        ++unmodelled_[index];
        return 0;
    }
    const Access& a = AccessTable()[index >> 1];
    if (a.writeOnly) return 0;
    switch (index) {
        case PLL_0:  // lock bit from the PLL model
            return static_cast<uint16_t>((Reg(PLL_0) & ~kPllLock) | (PllLocked() ? kPllLock : 0));
        case DISP_SET:  // TE status from the frame timeline
            return static_cast<uint16_t>((Reg(DISP_SET) & ~kTeStatus) | (TeStatus() ? kTeStatus : 0));
        case MAIN_WIDTH: return MainWidth();
        case MAIN_HEIGHT: return MainHeight();
        case PIP_EN:  // fade status from the effect timeline
            return static_cast<uint16_t>((Reg(PIP_EN) & ~kFadeStatus) | (FadeRunning() ? kFadeStatus : 0));
        case BLT_STATUS: return 0;  // BitBLT idle
        case GPIO_STATUS: return GpioStatus();
        default: return Reg(index);
    }
}

void Chip::WriteRegister(uint8_t index, uint16_t value, uint16_t byteMask) {
    if (!IsRegister(index)) {
        ++unmodelled_[index];
        return;
    }
    if (byteMask == 0) return;
    const Access& a = AccessTable()[index >> 1];
    if (a.readOnly) return;
    switch (index) {
        case RESET:  // software reset restores the defaults and clears itself
            Store(RESET, value, byteMask);
            if (value & byteMask & kSoftwareReset) SoftwareReset();
            break;
        case PLL_0: {  // enabling the PLL starts the lock time
            uint16_t before = Reg(PLL_0);
            Store(PLL_0, value, static_cast<uint16_t>(byteMask & ~kPllLock));
            if ((Reg(PLL_0) & kPllEnable) && !(before & kPllEnable)) StartPllLock();
            break;
        }
        case PLL_1:  // new dividers: the PLL locks again
        case PLL_2:
            Store(index, value, byteMask);
            if (Reg(PLL_0) & kPllEnable) StartPllLock();
            break;
        case DISP_SET:  // TE status is read-only
            Store(DISP_SET, value, static_cast<uint16_t>(byteMask & ~kTeStatus));
            break;
        case PIP_EN:  // the fade status is read-only; a write starts the effect again
            Store(PIP_EN, value, static_cast<uint16_t>(byteMask & ~kFadeStatus));
            state_.effectOriginNs = Now();
            break;
        case GPIO_CONFIG:    // pin directions: the pins read through GpioStatus
        case GPIO_STATUS:    // levels of the output pins; inputs keep what is written for later
        case GPIO_PULLDOWN:  // pull-downs of the open inputs
        default: Store(index, value, byteMask); break;
    }
}

std::string Chip::UnmodelledSummary() const {
    std::string out;
    for (std::size_t i = 0; i < unmodelled_.size(); ++i) {
        if (unmodelled_[i] == 0) continue;
        char item[32];
        std::snprintf(item, sizeof item, "%s%02Xh x%u", out.empty() ? "" : ", ", static_cast<unsigned>(i),
                      static_cast<unsigned>(unmodelled_[i]));
        out += item;
    }
    return out;
}

bool Chip::FadeRunning() const { return PipEffectAt(state_, Timing(), Now()).fading; }

// Display memory, both LUTs, the outside pin levels and the frame timeline origin survive a
// software reset.
void Chip::SoftwareReset() {
    ResetRegisters();
    state_.effectOriginNs = Now();
}

void Chip::StartPllLock() {
    // Widened before multiplying, since microseconds times 1000 could overflow 32 bits. The
    // default 200 gives 200000 ns.
    state_.pllLockAtNs = Now() + static_cast<uint64_t>(options_.pllLockMicroseconds) * 1000u;
}

bool Chip::PllLocked() const {
    uint16_t pll = Reg(PLL_0);
    // A bypassed PLL reports no lock, and Timing then uses CLKI directly.
    if (!(pll & kPllEnable) || (pll & kPllBypass)) return false;
    return Now() >= state_.pllLockAtNs;
}

// HDISP counts units of 8 pixels. With HDISP 40 and VDISP 240 the width is 320, or 240 when bit 3
// of MAIN_SET turns the image; MainHeight gives the other one.
uint16_t Chip::MainWidth() const {
    unsigned hdp = (Reg(HDISP) & 0x7Fu) * 8u;
    unsigned vdp = Reg(VDISP) & 0x3FFu;
    bool turned = ((Reg(MAIN_SET) >> 3) & 1u) != 0;  // 90 or 270 degrees
    return static_cast<uint16_t>((turned ? vdp : hdp) & 0x3FFu);
}

uint16_t Chip::MainHeight() const {
    unsigned hdp = (Reg(HDISP) & 0x7Fu) * 8u;
    unsigned vdp = Reg(VDISP) & 0x3FFu;
    bool turned = ((Reg(MAIN_SET) >> 3) & 1u) != 0;
    return static_cast<uint16_t>((turned ? hdp : vdp) & 0x3FFu);
}

uint16_t Chip::GpioStatus() const {
    const uint16_t outputs = Reg(GPIO_CONFIG);
    const uint16_t open = static_cast<uint16_t>(~state_.gpioDriven);
    const uint16_t floating = static_cast<uint16_t>(open & ~Reg(GPIO_PULLDOWN));  // high without a pull-down
    // Example: pin 0 is an output stored high, pin 1 an open input without pull-down, the rest are
    // driven low. Open and floating are both 0002h, inputs 0002h, and the result is 0003h.
    const uint16_t inputs = static_cast<uint16_t>((state_.gpioInputs & state_.gpioDriven) | floating);
    return static_cast<uint16_t>((Reg(GPIO_STATUS) & outputs) | (inputs & ~outputs));
}

FrameTiming Chip::Timing() const {
    FrameTiming t;
    uint64_t sys = options_.clkiHz;
    if (PllLocked()) {
        uint64_t m = (Reg(PLL_1) & 0x3FFu) + 1u;
        uint64_t l = (Reg(PLL_2) & 0x3FFu) + 1u;
        // Divides first, in whole hertz: 24 MHz with M = 23 and L = 99 gives 1 MHz, then 100 MHz.
        // INTCLK 3 makes that a 25 MHz pixel clock. Large L values can pass 32 bits, hence the
        // clamp below.
        sys = sys / m * l;
    }
    t.systemClockHz = static_cast<uint32_t>(sys > 0xFFFFFFFFu ? 0xFFFFFFFFu : sys);
    t.pixelClockHz = t.systemClockHz / ((Reg(INTCLK) & 0xFu) + 1u);
    t.lineClocks = (Reg(HDISP) & 0x7Fu) * 8u + (Reg(HNDP) & 0xFFu);
    t.displayLines = Reg(VDISP) & 0x3FFu;
    t.frameLines = t.displayLines + (Reg(VNDP) & 0xFFu);
    return t;
}

bool Chip::TeStatus() const {
    if (!(Reg(DISP_SET) & kPanelOutput)) return false;  // no frames while the panel output is off
    FrameTiming t = Timing();
    if (t.pixelClockHz == 0 || t.lineClocks == 0 || t.frameLines == 0) return false;
    uint64_t elapsed = Now() - state_.timelineOriginNs;
    unsigned __int128 clocks = static_cast<unsigned __int128>(elapsed) * t.pixelClockHz / 1000000000u;
    uint64_t frameClocks = static_cast<uint64_t>(t.lineClocks) * t.frameLines;
    uint64_t line = static_cast<uint64_t>(clocks % frameClocks) / t.lineClocks;
    switch ((Reg(DISP_SET) >> kTeFunctionShift) & 3u) {
        case TE_VNDP: return line >= t.displayLines;
        case TE_LINE_COUNT: return line == (Reg(LINE_COUNT) & 0x3FFu);
        case TE_BITBLT_BUSY: return false;  // BitBLT operations are not modelled: never busy
        default: return false;              // TE_DISABLED
    }
}

uint32_t Chip::LutEntry(int table, uint32_t i) const {
    // The index wraps at 256 entries. Bytes 11h, 22h, 33h give 332211h.
    const uint8_t* p = lut(table) + (i % kLutEntries) * 4;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

void Chip::WriteLutByte(int table, uint32_t offset, uint8_t value) {
    // Wraps within the table, so no offset can reach past its end; offsets 3, 7, 11 and so on are
    // dropped.
    offset %= kLutBytes;
    if ((offset & 3) == 3) return;  // bits 31..24 of an entry do not exist
    lut(table)[offset] = value;
}

}  // namespace sim
