// The simulated chip: reset values, access rules, software reset, PLL lock,
// main layer size, TE timeline and GPIO.
#include <gtest/gtest.h>

#include "sim/Board.h"
#include "sim/ChipResetValues.h"

namespace {

using sim::Chip;

// Drives simulated chips directly through register reads and writes, with no bridge or host stack
// in between. Each chip takes its time from the fixture's `now`, counted in nanoseconds, so lock
// times and frame positions come out exactly and no test has to wait. A test typically sets
// registers, moves `now` and then reads back registers or the values derived in Timing(). The
// chip's time source points into the fixture, so a chip must not outlive the test that made it.
class ChipTest : public ::testing::Test {
protected:
    Chip MakeChip(sim::ChipOptions options = {}) {
        Chip chip(options);
        // The lambda captures the fixture and not the local chip, so it stays valid when the chip
        // is returned by value, and later changes to `now` reach the chip.
        chip.SetTimeSource([this] { return now; });
        return chip;
    }
    uint64_t now = 1000000;
};

TEST_F(ChipTest, ResetValuesAndAccessRules) {
    Chip chip = MakeChip();
    auto defaults = sim::ChipRegisterDefaults();
    ASSERT_EQ(defaults.size(), 61u);
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.index);
        if (sim::IsPseudoRegister(d.index)) {
            EXPECT_FALSE(Chip::IsRegister(d.index));
            continue;
        }
        EXPECT_TRUE(Chip::IsRegister(d.index));
        EXPECT_EQ(chip.ReadRegister(d.index), d.writeOnly ? 0 : d.value);
    }
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.index);
        if (sim::IsPseudoRegister(d.index)) continue;
        // A fresh chip for each register keeps one write from disturbing the next check. It hides
        // the outer chip, which stays unwritten for the last two checks.
        Chip chip = MakeChip();
        // Bit 8 of 0A50h is clear, so this write does not trigger a software reset when the index
        // is 06h.
        chip.WriteRegister(d.index, 0x0A50);
        if (d.readOnly) {
            EXPECT_EQ(chip.StoredRegister(d.index), d.value) << "read-only registers ignore writes";
        }
        if (d.writeOnly) {
            EXPECT_EQ(chip.ReadRegister(d.index), 0) << "write-only registers read 0";
        }
    }
    EXPECT_FALSE(Chip::IsRegister(0x08));  // not a register of the chip
    EXPECT_EQ(chip.ReadRegister(0x08), 0);
}

TEST_F(ChipTest, SoftwareResetRestoresDefaultsAndClearsItself) {
    Chip chip = MakeChip();
    chip.WriteRegister(0x04, 0x0002);
    chip.WriteRegister(0x62, 0x0011);
    chip.WriteRegister(0x06, 0x00FF);  // other bits: no reset
    EXPECT_EQ(chip.ReadRegister(0x62), 0x0011);
    // The mask limits the write to the high byte; bit 8 there is the reset trigger. Registers 04h
    // and 62h were changed beforehand so that a restored default can be told from an untouched
    // register.
    chip.WriteRegister(0x06, 0x0100, 0xFF00);
    EXPECT_EQ(chip.ReadRegister(0x04), 0x0000);
    EXPECT_EQ(chip.ReadRegister(0x62), 0x0040);
    EXPECT_EQ(chip.ReadRegister(0x06), 0x0000);
}

TEST_F(ChipTest, PllLocksAShortTimeAfterBeingEnabled) {
    Chip chip = MakeChip({24000000, 200});
    EXPECT_EQ(chip.ReadRegister(0x10) & 0x8000, 0);
    chip.WriteRegister(0x10, 0x8001);  // the lock bit cannot be written
    EXPECT_EQ(chip.ReadRegister(0x10), 0x0001);
    // The lock time is 200 us. 199000 ns is one microsecond short of it, and the next 1000 ns
    // reach it exactly, which must already count as locked.
    now += 199000;
    EXPECT_EQ(chip.ReadRegister(0x10), 0x0001);
    now += 1000;
    EXPECT_EQ(chip.ReadRegister(0x10), 0x8001);
    chip.WriteRegister(0x12, 0x0017);  // new divider: locks again
    EXPECT_EQ(chip.ReadRegister(0x10), 0x0001);
    now += 200000;
    EXPECT_EQ(chip.ReadRegister(0x10), 0x8001);
    chip.WriteRegister(0x10, 0x0003);  // bypassed: no lock
    now += 1000000;
    EXPECT_EQ(chip.ReadRegister(0x10), 0x0003);
    chip.WriteRegister(0x10, 0x0000);
    EXPECT_EQ(chip.ReadRegister(0x10), 0x0000);
}

TEST_F(ChipTest, MainLayerSizeFollowsDisplaySizeAndRotation) {
    Chip chip = MakeChip();
    chip.WriteRegister(0x24, 0x0028);  // 320 pixels
    chip.WriteRegister(0x28, 0x00F0);  // 240 lines
    struct Case {
        uint16_t mainSet;
        uint16_t width, height;
    };
    // Bit 3 decides in these four cases: 08h and 1Eh have it set and swap width and height, while
    // 00h and 10h leave 320 x 240 as it is.
    for (Case c : {Case{0x00, 320, 240}, Case{0x08, 240, 320}, Case{0x10, 320, 240}, Case{0x1E, 240, 320}}) {
        SCOPED_TRACE(c.mainSet);
        chip.WriteRegister(0x40, c.mainSet);
        EXPECT_EQ(chip.ReadRegister(0x46), c.width);
        EXPECT_EQ(chip.ReadRegister(0x48), c.height);
    }
}

TEST_F(ChipTest, TeStatusFollowsTheFrameTimeline) {
    Chip chip = MakeChip({1000000, 200});  // 1 MHz: one pixel clock per microsecond
    chip.WriteRegister(0x16, 0x0000);      // pixel clock = system clock
    chip.WriteRegister(0x24, 0x0001);      // 8 pixels
    chip.WriteRegister(0x26, 0x0002);      // + 2: 10 clocks per line
    chip.WriteRegister(0x28, 0x0004);      // 4 display lines
    chip.WriteRegister(0x2A, 0x0002);      // + 2: 6 lines, 60 us per frame
    chip.WriteRegister(0x34, 0x0002);      // TE line count
    chip.SetTimeSource([this] { return now; });  // frame 0 starts now
    uint64_t origin = now;
    auto teAt = [&](uint64_t us, uint16_t function) {
        // Bit 0 keeps the panel output on and the function number goes into bits 6..5. The TE bit
        // 80h is written as 1 on purpose: the cases expecting false show that it is status and
        // cannot be set by a write.
        chip.WriteRegister(0x22, static_cast<uint16_t>(0x0001 | function << 5 | 0x0080));
        now = origin + us * 1000;
        return (chip.ReadRegister(0x22) & 0x80) != 0;
    };
    struct Case {
        uint64_t us;
        uint16_t function;
        bool te;
    };
    // Functions as the chip definition numbers them: 0 disabled, 1 VNDP,
    // 2 line count, 3 BitBLT busy (BitBLT is never busy here).
    const Case cases[] = {
        {5, 1, false},  {39, 1, false}, {40, 1, true},  {59, 1, true},  {60, 1, false}, {100, 1, true},
        {19, 2, false}, {20, 2, true},  {29, 2, true},  {30, 2, false}, {80, 2, true},  {45, 3, false},
        {20, 0, false}, {45, 0, false}, {100, 0, false}, {20, 3, false}, {100, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.us) + " us, function " + std::to_string(c.function));
        EXPECT_EQ(teAt(c.us, c.function), c.te);
    }
    chip.WriteRegister(0x22, 0x0000);  // panel output off: no frames
    now = origin + 45000;
    EXPECT_EQ(chip.ReadRegister(0x22), 0x0000);
    chip.WriteRegister(0x26, 0x0302);  // HNDP and VNDP are 8 bits wide: bits 15..8 count for nothing
    chip.WriteRegister(0x2A, 0xFF02);
    // Both low bytes are still 02h, so the sums stay 8 + 2 clocks and 4 + 2 lines.
    EXPECT_EQ(chip.Timing().lineClocks, 10u);
    EXPECT_EQ(chip.Timing().frameLines, 6u);
}

TEST_F(ChipTest, PixelClockFromTheLockedPll) {
    Chip chip = MakeChip();
    chip.WriteRegister(0x12, 0x0017);  // M = 24
    chip.WriteRegister(0x14, 0x0035);  // L = 54
    chip.WriteRegister(0x16, 0x0007);  // / 8
    EXPECT_EQ(chip.Timing().systemClockHz, 24000000u);
    chip.WriteRegister(0x10, 0x0001);
    now += 1000000;
    // 24 MHz / 24 gives 1 MHz, times 54 gives 54 MHz; the pixel clock is an eighth of that, 6.75
    // MHz. Until the PLL is enabled and locked, the system clock stays at 24 MHz, as checked
    // above.
    EXPECT_EQ(chip.Timing().systemClockHz, 54000000u);
    EXPECT_EQ(chip.Timing().pixelClockHz, 6750000u);
}

TEST_F(ChipTest, GpioOutputsReadBackAsDriven) {
    Chip chip = MakeChip();
    chip.WriteRegister(0xD0, 0x00FF);  // low eight pins are outputs
    chip.WriteRegister(0xD2, 0xFFA5);
    EXPECT_EQ(chip.ReadRegister(0xD2), 0x00A5);
    chip.SetGpioInputs(0x0F0F);
    // The high byte comes from outside (0Fh) and the low byte from the written outputs (A5h). Once
    // all pins are inputs, the outside level shows on all sixteen.
    EXPECT_EQ(chip.ReadRegister(0xD2), 0x0FA5);
    chip.WriteRegister(0xD0, 0x0000);
    EXPECT_EQ(chip.ReadRegister(0xD2), 0x0F0F);
}

TEST_F(ChipTest, AccessesToRegistersItDoesNotModelAreCounted) {
    Chip chip = MakeChip();
    EXPECT_EQ(chip.UnmodelledSummary(), "");
    chip.ReadRegister(0x0A);
    chip.WriteRegister(0x0A, 0x1234);
    chip.ReadRegister(0x0A);
    chip.WriteRegister(0xF0, 5, 0x00FF);
    chip.ReadRegister(0x22);  // modelled: not counted
    chip.WriteRegister(0x20, 1);
    // This read counts too: with the two reads and one write above it makes the four accesses
    // expected for 0Ah.
    EXPECT_EQ(chip.ReadRegister(0x0A), 0u);  // reads 0, drops writes
    EXPECT_EQ(chip.unmodelledAccesses()[0x0A], 4u);
    EXPECT_EQ(chip.UnmodelledSummary(), "0Ah x4, F0h x1");
}

}  // namespace
