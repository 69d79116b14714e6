// The look-up table API on the simulated board: default contents by layer
// format and the range checks.
#include <cstring>

#include "hcl/Acquire.h"
#include "hcl/Hcl.h"
#include "hcl/Lut.h"
#include "simdriver/SimDriver.h"
#include "tests/hcl/FakeBridge.h"

namespace hcltest {
namespace {

// Checks the look-up table calls from both sides: the tests write registers and entries through
// the HCL, then read the result straight from the simulated chip. SetUp acquires the controller
// over the simulated driver and fills both tables with the marker 0x123456, so an entry that still
// holds it was not written. Assertion prompts go to the fake console, where an answer must be
// queued before a call that asserts, or the test fails.
class Lut : public ::testing::Test {
protected:
    void SetUp() override {
        console.Install();
        seClearAcquired();
        hcl::SetUsbDriver(simdriver::MakeSimDriver());
        ASSERT_EQ(seAcquireController(), 1);
        chip().ResetRegisters();
        // Written straight into chip memory, 4 bytes per entry, so the marker doesn't depend on
        // the calls under test.
        for (int t = 0; t < 2; ++t)
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t old = 0x123456;
                std::memcpy(chip().lut(t) + 4 * i, &old, 4);
            }
        // Drops whatever acquiring printed, so a later Take() returns only the text of the call
        // under test.
        console.Take();
    }
    void TearDown() override {
        seClearAcquired();
        hcl::SetUsbDriver(nullptr);
        // The installed console functions hold a pointer to this fixture's console, so they must
        // be removed before it is destroyed.
        hcl::ResetConsoleIo();
    }
    sim::Chip& chip() { return simdriver::SimBoard().chip(); }
    FakeConsole console;
};

TEST_F(Lut, Format565FillsTheFirst64Entries) {
    seWriteReg16(0x40, 0x0001);
    seLcdInitLut(0);
    EXPECT_EQ(chip().LutEntry(0, 0), 0x000000u);
    EXPECT_EQ(chip().LutEntry(0, 31), 0xFF7DFFu);
    // Green has 6 bits and runs over all 64 entries: 32 x 255 / 63 rounds to 130, 0x82. Red and
    // blue have 5 bits, reach 0xFF at entry 31 and start again from 0 here.
    EXPECT_EQ(chip().LutEntry(0, 32), 0x008200u);
    EXPECT_EQ(chip().LutEntry(0, 63), 0xFFFFFFu);
    EXPECT_EQ(chip().LutEntry(0, 64), 0x123456u);
    EXPECT_EQ(chip().LutEntry(0, 255), 0x123456u);
    EXPECT_EQ(chip().LutEntry(1, 31), 0x123456u);  // LUT2 untouched
}

TEST_F(Lut, Format332ColourAndMonochrome) {
    seWriteReg16(0x50, 0x0006);  // PIP layer: LUT2
    seWriteReg16(0x20, 0x0008);  // colour panel
    seLcdInitLut(1);
    EXPECT_EQ(chip().LutEntry(1, 0xE3), 0xFF00FFu);
    EXPECT_EQ(chip().LutEntry(1, 0x1C), 0x00FF00u);
    // One step of 3 bits is 255 / 7 = 36, 0x24; one step of 2 bits is 255 / 3 = 85, 0x55.
    EXPECT_EQ(chip().LutEntry(1, 0x25), 0x242455u);  // r3 1, g3 1, b2 1
    seWriteReg16(0x20, 0x0000);  // monochrome panel
    seLcdInitLut(1);
    EXPECT_EQ(chip().LutEntry(1, 0xFF), 0x0000FFu);
    EXPECT_EQ(chip().LutEntry(1, 0x00), 0x000000u);
    EXPECT_EQ(chip().LutEntry(1, 0xE0), 0x00004Cu);  // 299 x 255 / 1000
    EXPECT_EQ(chip().LutEntry(0, 0xFF), 0x123456u);
}

TEST_F(Lut, OtherFormats) {
    struct Case {
        uint16_t format;
        uint32_t entry80, entryFF;
    };
    for (Case c : {Case{0, 0x808080, 0xFFFFFF}, Case{4, 0x808080, 0xFFFFFF}, Case{3, 0x808080, 0xFFFFFF},
                   Case{7, 0x808080, 0xFFFFFF}, Case{2, 0x123456, 0x123456}, Case{5, 0x123456, 0x123456}}) {
        SCOPED_TRACE(c.format);
        // Puts the marker back for each case; otherwise formats 2 and 5, which leave the table
        // alone, would show the grey ramp of the case before.
        for (uint32_t i = 0; i < 256; ++i) seLcdSetLutEntry(i, std::array<uint32_t, 1>{0x123456}.data(), 0);
        seWriteReg16(0x40, c.format);
        seLcdInitLut(0);
        EXPECT_EQ(chip().LutEntry(0, 0x80), c.entry80);
        EXPECT_EQ(chip().LutEntry(0, 0xFF), c.entryFF);
        if (c.format != 2 && c.format != 5) {
            EXPECT_EQ(chip().LutEntry(0, 1), 0x010101u);
        }
    }
}

TEST_F(Lut, EntriesAndBlocks) {
    uint32_t e = 0x00ABCDEF;
    seLcdSetLutEntry(7, &e, 1);
    EXPECT_EQ(chip().LutEntry(1, 7), 0xABCDEFu);
    EXPECT_EQ(seLcdGetLutEntry(7, 1), 0xABCDEFu);
    seLcdSetLutEntry(8, nullptr, 1);  // nothing to write
    EXPECT_EQ(chip().LutEntry(1, 8), 0x123456u);
    uint32_t block[4] = {1, 2, 3, 4};
    seLcdSetLut(10, block, 4, 0);
    uint32_t back[4] = {};
    seLcdGetLut(10, back, 4, 0);
    EXPECT_EQ(back[3], 4u);
    EXPECT_EQ(chip().LutEntry(0, 13), 4u);
}

TEST_F(Lut, RangesAreAssertedAndLimitedToTheTable) {
    std::vector<uint32_t> entries(10, 0x777777);
    console.CarryOn();
    // 250 + 10 passes the 256 entries, so after the prompt only the first six values are stored,
    // in 250 to 255.
    seLcdSetLut(250, entries.data(), 10, 0);
    EXPECT_EQ(console.Take(), "ASSERT - seLcdSetLut() StartIndex+Count exceeds table size.\nAbort [Y]: \a\n");
    EXPECT_EQ(chip().LutEntry(0, 249), 0x123456u);
    EXPECT_EQ(chip().LutEntry(0, 250), 0x777777u);
    EXPECT_EQ(chip().LutEntry(0, 255), 0x777777u);
    EXPECT_EQ(chip().LutEntry(1, 0), 0x123456u);  // the next table stays as it was

    struct Case {
        const char* text;
        std::function<void()> call;
    };
    uint32_t buffer[8] = {};
    // Each call breaks just one rule and so prompts once. With start 256 the count is 0, because
    // 256 + 0 doesn't exceed the table size.
    const Case cases[] = {
        {"ASSERT - seLcdGetLutEntry() Index must be between 0 and 255.", [] { EXPECT_EQ(seLcdGetLutEntry(256, 0), 0u); }},
        {"ASSERT - seLcdSetLutEntry() Index must be between 0 and 255.",
         [&] { seLcdSetLutEntry(300, entries.data(), 1); }},
        {"ASSERT - seLcdGetLut() StartIndex+Count exceeds table size.", [&] { seLcdGetLut(255, buffer, 2, 0); }},
        {"ASSERT - seLcdGetLut() StartIndex must be between 0 and 255.", [&] { seLcdGetLut(256, buffer, 0, 0); }},
        {"ASSERT - seLcdSetLut() StartIndex must be between 0 and 255.", [&] { seLcdSetLut(256, buffer, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        console.CarryOn();
        c.call();
        std::string out = console.Take();
        // Compares the first line only, which leaves out the "Abort [Y]" prompt.
        EXPECT_EQ(out.substr(0, out.find('\n')), c.text);
    }
    // Index 300 above was dropped, not moved to the last entry.
    EXPECT_EQ(chip().LutEntry(1, 255), 0x123456u);
    console.CarryOn(2);
    seLcdGetLut(300, buffer, 4, 1);  // both checks fail; nothing is read
    // Take() doesn't reset this count: 1 from the block write, 5 from the cases and 2 from the
    // last call.
    EXPECT_EQ(console.asserts, 8);
}

}  // namespace
}  // namespace hcltest
