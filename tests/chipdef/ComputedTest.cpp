// Computed features of the 52640 definition, on the register image of the
// built-in configuration and on the model's configuration copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ChipDefTestSupport.h"

using chipdef_test::Doc;
using chipdef_test::MakeChipDef;
using chipdef_test::TestChip;

namespace {

// Gives each test its own model: gtest builds a new fixture object for every TEST_F, so register
// and configuration writes in one test cannot leak into the next. Within one test the changes do
// pile up, so the order of its statements matters.
class Computed : public ::testing::Test {
protected:
    std::unique_ptr<ChipDef> chip = MakeChipDef();
    // ASSERT_TRUE needs a void function and returns from this helper alone. After a failed write
    // the test is marked failed but still runs on with the old register value, so look at the
    // first failure before the later ones.
    void SetReg(uint32_t index, uint32_t value) { ASSERT_TRUE(chip->WriteRegister(index, false, value)); }
};

// The expected values form one chain: 24 MHz / 24 = 1 MHz into the PLL, x 54 = 54 MHz out, taken
// as the system clock, / 8 = 6.75 MHz pixel clock. A change to the shipped register values moves
// every figure below the changed link.
TEST_F(Computed, ClocksOfTheBuiltInConfiguration) {
    EXPECT_EQ(chip->GetValue("clki"), 24000000u);
    EXPECT_EQ(chip->GetValue("mdivider"), 24u);
    EXPECT_EQ(chip->GetValue("lcounter"), 54u);
    EXPECT_EQ(chip->GetValue("pllclk"), 1000000u);
    EXPECT_EQ(chip->GetValue("plloutclk"), 54000000u);
    EXPECT_EQ(chip->GetRawValue("sysclksrc"), 1u);
    EXPECT_STREQ(chip->GetValueText("sysclksrc", true), "PLL");
    EXPECT_EQ(chip->GetValue("sysclk"), 54000000u);
    EXPECT_EQ(chip->GetValue("pclkdiv"), 8u);
    EXPECT_EQ(chip->GetValue("pclk"), 6750000u);
    EXPECT_STREQ(chip->GetValueText("clki", true), "24.000 MHz");
    EXPECT_STREQ(chip->GetValueText("sysclk", true), "54.000 MHz");
    EXPECT_STREQ(chip->GetValueText("pclk", true), "6.750 MHz");
    EXPECT_STREQ(chip->GetValueText("mclk", true), "0 Hz");  // no code behind it
}

// The registers hold each divider less one: 0 in 0x12 divides by 1, 0x29 (41) in 0x14 multiplies
// by 42, and 5 in 0x16 divides by 6. So 24 MHz x 42 = 1008 MHz, and 1008 / 6 = 168 MHz.
TEST_F(Computed, ClocksFollowTheDividers) {
    SetReg(0x12, 0x0000);
    SetReg(0x14, 0x0029);
    SetReg(0x16, 0x0005);
    SetReg(0x10, 0x0001);
    EXPECT_EQ(chip->GetValue("pllclk"), 24000000u);
    EXPECT_EQ(chip->GetValue("plloutclk"), 1008000000u);
    EXPECT_EQ(chip->GetValue("sysclk"), 1008000000u);
    EXPECT_EQ(chip->GetValue("pclk"), 168000000u);
    // Bypassed PLL: the system clock is CLKI.
    SetReg(0x10, 0x0003);
    // With the bypass the multiplier drops out but the pixel clock divider still applies: 24 MHz /
    // 6 = 4 MHz.
    EXPECT_EQ(chip->GetRawValue("sysclksrc"), 0u);
    EXPECT_EQ(chip->GetValue("sysclk"), 24000000u);
    EXPECT_EQ(chip->GetValue("pclk"), 4000000u);
}

// A write to the output frequency is turned into an L-counter value by dividing by the PLL input
// and taking one off. The expectations pin that arithmetic down, so a frequency read back need not
// equal the one written.
TEST_F(Computed, WritingPllOutputSetsTheLCounter) {
    SetReg(0x12, 0x0000);
    EXPECT_TRUE(chip->SetValue("plloutclk", 1008000000));
    // 1008M / 24M - 1 = 41 is the counter's value, held in the register as 40. Reading back
    // multiplies by 41, which gives 984 MHz.
    EXPECT_EQ(chip->GetRawValue("lcounter"), 40u);
    EXPECT_EQ(chip->GetValue("plloutclk"), 984000000u);
    // Limited to the L-counter's range, still reported as written.
    EXPECT_TRUE(chip->SetRawValue("plloutclk", 2000000000));
    // 2000M / 24M is 83 in whole numbers, less one 82, which is cut to the upper limit of 66.
    EXPECT_EQ(chip->GetValue("lcounter"), 66u);
    // A frequency below the PLL input does not wrap round to the top.
    EXPECT_TRUE(chip->SetRawValue("plloutclk", 1000));
    // 1000 / 24M is 0 in whole numbers. Taking one off an unsigned 0 would give a huge number and
    // land on 66, so the expected 17 shows that the low end is handled before the limit.
    EXPECT_EQ(chip->GetValue("lcounter"), 17u);
}

// The divider comes from CLKI over the wanted frequency: 24M / 2M = 12. This division is exact, so
// the same frequency reads back.
TEST_F(Computed, WritingPllInputSetsTheMDivider) {
    EXPECT_TRUE(chip->SetValue("pllclk", 2000000));
    EXPECT_EQ(chip->GetValue("mdivider"), 12u);
    EXPECT_EQ(chip->GetValue("pllclk"), 2000000u);
}

// Two different zeros are tried. A PLL input of 0 would be the divisor for the M-divider; a CLKI
// of 0 makes the PLL input 0, which is then the divisor for the L-counter. Both writes must fail
// and leave the divider as it was, hence the values saved first.
TEST_F(Computed, DivisionByZeroIsRefused) {
    uint32_t m = chip->GetRawValue("mdivider");
    uint32_t l = chip->GetRawValue("lcounter");
    EXPECT_FALSE(chip->SetRawValue("pllclk", 0));
    EXPECT_EQ(chip->GetRawValue("mdivider"), m);
    ASSERT_TRUE(chip->SetRawValue("clki", 0));
    EXPECT_EQ(chip->GetValue("pllclk"), 0u);
    EXPECT_FALSE(chip->SetRawValue("plloutclk", 54000000));
    EXPECT_EQ(chip->GetRawValue("lcounter"), l);
}

// A system clock write is passed on to whatever feeds it: the L-counter while the PLL is the
// source, CLKI itself once the PLL is bypassed. The same feature name therefore changes different
// settings depending on sysclksrc.
TEST_F(Computed, SystemClockWritesFollowTheSource) {
    SetReg(0x12, 0x0000);
    EXPECT_TRUE(chip->SetValue("sysclk", 48000000));  // through the PLL: L-counter
    EXPECT_EQ(chip->GetValue("lcounter"), 17u);  // 48M / 24M - 1 = 1, limited to 17..66
    EXPECT_TRUE(chip->SetValueText("sysclksrc", "CLKIN"));
    // The source and the bypass bit are inverses: source 0 (CLKIN) sets pllbypass and source 1
    // (PLL) clears it. Other source values are refused.
    EXPECT_EQ(chip->GetRawValue("pllbypass"), 1u);
    EXPECT_TRUE(chip->SetValue("sysclk", 12000000));
    EXPECT_EQ(chip->GetValue("clki"), 12000000u);
    EXPECT_FALSE(chip->SetRawValue("sysclksrc", 2));
    EXPECT_TRUE(chip->SetRawValue("sysclksrc", 1));
    EXPECT_EQ(chip->GetRawValue("pllbypass"), 0u);
}

// Frequencies are 32-bit, so a limit or result that does not fit is held at 0xFFFFFFFF and must
// not wrap to a small, believable number.
TEST_F(Computed, ClockLimits) {
    EXPECT_EQ(chip->GetMax("clki"), 120000000u);
    EXPECT_EQ(chip->GetMax("pllclk"), 120000000u);
    EXPECT_EQ(chip->GetMax("plloutclk"), 0xFFFFFFFFu);  // 120000000 x 67 does not fit 32 bits
    EXPECT_EQ(chip->GetMax("sysclk"), 0xFFFFFFFFu);
    EXPECT_EQ(chip->GetMin("sysclk"), 0u);
    EXPECT_EQ(chip->GetMax("baseaddr"), 0xFFFFFFFFu);
    EXPECT_EQ(chip->GetMax("mdivider"), 33u);
    EXPECT_EQ(chip->GetMin("lcounter"), 17u);
    EXPECT_EQ(chip->GetMax("cmclkondelay"), 10000000u);
    // A large CLKI does not overflow the output frequency.
    ASSERT_TRUE(chip->SetRawValue("clki", 120000000));
    SetReg(0x12, 0x0000);
    // 0x41 is 65, so the multiplier is 66, and 120 MHz x 66 = 7920 MHz is beyond the 4294967295
    // that 32 bits can hold.
    SetReg(0x14, 0x0041);
    EXPECT_EQ(chip->GetRawValue("plloutclk"), 0xFFFFFFFFu);
}

TEST_F(Computed, WindowAndStride) {
    // The width register counts in units of 8 pixels, so 640 is stored as 80, while the height
    // register takes the number of lines directly.
    SetReg(0x24, 640 / 8);
    SetReg(0x28, 480);
    SetReg(0x40, (1 << 3) | 1);  // 90 degrees, RGB 5:6:5
    EXPECT_EQ(chip->GetValue("rot"), 90u);
    // At 90 degrees the software's width and height are the panel's swapped. The stride follows
    // the swapped width: 480 pixels x 16 bits / 8 = 960 bytes.
    EXPECT_EQ(chip->GetValue("swwidth"), 480u);
    EXPECT_EQ(chip->GetValue("swheight"), 640u);
    EXPECT_EQ(chip->GetValue("bpp"), 16u);
    EXPECT_EQ(chip->GetValue("stride"), 960u);
    // Format 3 has no pixel size, so the depth and the stride derived from it are 0. The write
    // also clears the rotation bits, which brings the width back to 640.
    SetReg(0x40, 0x0003);
    EXPECT_EQ(chip->GetValue("bpp"), 0u);
    EXPECT_EQ(chip->GetValue("stride"), 0u);
    EXPECT_EQ(chip->GetValue("swwidth"), 640u);
}

// The table repeats after four entries: bit 2 of the format does not affect the depth, and formats
// 3 and 7 have none.
TEST_F(Computed, BitsPerPixelByFormat) {
    const uint32_t expected[8] = {24, 16, 8, 0, 24, 16, 8, 0};
    for (uint32_t f = 0; f < 8; ++f) {
        SetReg(0x50, f);
        EXPECT_EQ(chip->GetValue("pipbpp"), expected[f]) << f;
    }
    // The built-in PIP window: 64 wide at 24 bits.
    auto fresh = MakeChipDef();
    // A new model is needed because the loop leaves format 7 behind, whose depth of 0 would make
    // the stride 0. Here 64 x 24 / 8 = 192 bytes.
    EXPECT_EQ(fresh->GetValue("pipstride"), 192u);
    EXPECT_EQ(fresh->GetValue("stride"), 960u);
    EXPECT_STREQ(fresh->GetValueText("pipsaddr", true), "38400h");
}

// The same field code means different widths by panel type: code 1 reads as 16 bits on TFT but 8
// otherwise, and code 0 as 0 on TFT but 4 otherwise. The panel type must therefore be set before
// the width is written or read.
TEST_F(Computed, DataWidth) {
    // Built-in: TFT with paneldataWidth 2.
    EXPECT_EQ(chip->GetValue("datawidth"), 18u);
    struct {
        bool tft;
        uint32_t write;
        bool ok;
        // The field code expected after the write and the width it reads back as. They can differ
        // from the request even when it succeeds: 18 on a non-TFT panel is stored as code 2 and
        // reads 16.
        uint32_t field, readBack;
    } cases[] = {{true, 24, true, 3, 24}, {true, 16, true, 1, 16}, {true, 4, true, 0, 0},   {false, 16, true, 2, 16},
                 {false, 18, true, 2, 16}, {false, 8, true, 1, 8},  {false, 4, true, 0, 4}, {true, 12, false, 0, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(chip->SetRawValue("tft", c.tft ? 1 : 0));
        // Starting each case from 0 keeps the previous case's code from showing through, as it
        // would after the refused write of 12.
        ASSERT_TRUE(chip->SetRawValue("paneldatawidth", 0));
        EXPECT_EQ(chip->SetValue("datawidth", c.write), c.ok) << c.write;
        EXPECT_EQ(chip->GetRawValue("paneldatawidth"), c.field) << c.write;
        EXPECT_EQ(chip->GetValue("datawidth"), c.readBack) << c.write;
    }
}

TEST_F(Computed, BridgeConfigurationBytes) {
    // Shipped bytes 40 55 55 DF 00 00.
    struct {
        const char* name;
        uint32_t raw;
    } reads[] = {{"usbconfig0", 0x40}, {"usbconfig3", 0xDF}, {"mgeiftype", 0}, {"mgedbw", 2},    {"mgedbw2", 2},
                 {"mgecs2rd", 1},      {"mgewr2cs", 1},      {"mgerdwait", 5}, {"mgewrwait", 5}, {"mgeb2bwait", 0xF},
                 {"mgeb2bcshigh", 1},  {"mgeabw", 2},        {"mgeintpol", 0}, {"buswidth", 0}};
    for (const auto& r : reads) EXPECT_EQ(chip->GetRawValue(r.name), r.raw) << r.name;
    EXPECT_STREQ(chip->GetValueText("mgedbw", true), "16-bit");
    // Wait fields hold the number of clocks less one: raw 5 means 6 clocks. Below, writing 16
    // stores 0xF in the upper half of byte 2 and turns 0x55 into 0xF5, with the lower half kept.
    EXPECT_EQ(chip->GetValue("mgerdwait"), 6u);
    EXPECT_STREQ(chip->GetValueText("mgewrwait", true), "6 clocks");
    EXPECT_STREQ(chip->GetValueText("usbconfig3", true), "DFh");

    EXPECT_TRUE(chip->SetValueText("mgeiftype", "Serial"));
    EXPECT_EQ(chip->GetConfig().USBConfig[0], 0x42);
    EXPECT_FALSE(chip->SetRawValue("mgeiftype", 4));  // wider than the field: nothing written
    EXPECT_EQ(chip->GetConfig().USBConfig[0], 0x42);
    EXPECT_TRUE(chip->SetValue("mgewrwait", 16));
    EXPECT_EQ(chip->GetConfig().USBConfig[2], 0xF5);
    EXPECT_TRUE(chip->SetValueText("buswidth", "8-bit"));
    // The mask 0x60 picks out the two bits buswidth writes: 0x20 for 8-bit and 0x40 for 16-bit.
    // The next write also shows that the feature is found whatever the case of its name.
    EXPECT_EQ(chip->GetConfig().USBConfig[0] & 0x60, 0x20);
    EXPECT_TRUE(chip->SetValueText("busWidth", "16"));
    EXPECT_EQ(chip->GetConfig().USBConfig[0] & 0x60, 0x40);
    EXPECT_FALSE(chip->SetRawValue("buswidth", 2));
    EXPECT_TRUE(chip->SetRawValue("usbconfig5", 0xA5));
    EXPECT_EQ(chip->GetConfig().USBConfig[5], 0xA5);
    // Each usbconfig feature is a single byte, so 0x100 is refused, not cut to 0.
    EXPECT_FALSE(chip->SetRawValue("usbconfig5", 0x100));
}

// The host interface number is a lookup over bits 1 to 4 of byte 0, not the bits themselves: with
// all four clear it reads 1. Writes must go through the lookup and keep the byte's other bits.
TEST_F(Computed, HostInterface) {
    // Shipped byte 0 is 40h: bus type 0, Direct 16-bit Mode1, as the banner says.
    EXPECT_EQ(chip->GetRawValue("hostinterface"), 1u);
    EXPECT_STREQ(chip->GetValueText("hostInterface", true), "Direct 16-bit Mode1");
    for (uint32_t v = 0; v < 8; ++v) {
        ASSERT_TRUE(chip->SetRawValue("hostinterface", v)) << v;
        EXPECT_EQ(chip->GetRawValue("hostinterface"), v) << v;
        EXPECT_EQ(chip->GetConfig().USBConfig[0] & ~0x1E, 0x40) << v;  // other bits kept
    }
    EXPECT_FALSE(chip->SetRawValue("hostinterface", 8));
    EXPECT_TRUE(chip->SetValueText("hostInterface", "Indirect 8-bit"));
    EXPECT_EQ(chip->GetConfig().USBConfig[0], 0x54);
    EXPECT_FALSE(chip->SetValueText("hostInterface", "SPI Mode0"));  // not in the list without SPI
    EXPECT_TRUE(chip->SetRawValue("usbconfig0", 0x5C));
    EXPECT_EQ(chip->GetConfig().USBConfig[0], 0x5C);
    EXPECT_EQ(chip->GetRawValue("hostinterface"), 6u);
    EXPECT_TRUE(chip->SetRawValue("usbconfig0", 0x42));  // stored as given
    EXPECT_EQ(chip->GetConfig().USBConfig[0], 0x42);
    EXPECT_TRUE(chip->SetRawValue("usbconfig0", 0x18));  // bus type 6 has no host interface
    // A bit pattern outside the eight choices reads as 8, the first number past the list, and gets
    // a placeholder text. Writing 8 is refused, as checked above.
    EXPECT_STREQ(chip->GetValueText("hostinterface", true), "[RESERVED SETTING OF 8h]");
}

TEST_F(Computed, FlagsAndSwitches) {
    struct {
        const char* name;
        uint32_t flag;
        // False for the sefNO_ flags, where the feature's sense is reversed: 1 for "do it during
        // init" must clear the flag and 0 must set it.
        bool setMeansFlag;
    } cases[] = {{"adapter", sefADAPTER_USB, true},          {"regwrite", sefDEBUG_REG_WRITES, true},
                 {"i2cduringinit", sefNO_INIT_I2C, false},   {"i2covergpio", sefSOFTWARE_I2C, true},
                 {"resetduringinit", sefNO_RESET, false},    {"gpiohiduringinit", sefNO_INIT_GPIO, false}};
    for (const auto& c : cases) {
        for (uint32_t v : {1u, 0u}) {
            EXPECT_TRUE(chip->SetRawValue(c.name, v)) << c.name;
            bool flagSet = (chip->GetConfig().Flags & c.flag) != 0;
            EXPECT_EQ(flagSet, c.setMeansFlag ? v != 0 : v == 0) << c.name << " " << v;
            EXPECT_EQ(chip->GetRawValue(c.name), v) << c.name;
        }
    }
    // The loop ends each feature on 0, so the adapter flag is clear here, and the init switches
    // below start from off.
    EXPECT_STREQ(chip->GetValueText("adapter", true), "PCI");
    // The init switches also write their register bits (register image here).
    EXPECT_TRUE(chip->SetRawValue("gpiohiduringinit", 1));
    EXPECT_EQ(chip->GetRawValue("gpio0c"), 1u);
    EXPECT_EQ(chip->GetRawValue("gpio0s"), 1u);
    EXPECT_TRUE(chip->SetRawValue("resetduringinit", 0));
    EXPECT_EQ(chip->ReadRegister(0x06, false), 0u);
}

// These values are derived or fixed, so there is nothing to store a write in. The checks after the
// loop show that the refused writes left the readings alone.
TEST_F(Computed, ReadOnlyComputedWritesFail) {
    for (const char* name : {"baseregaddr", "qlmlocal", "pclk", "bpp", "pipbpp", "swwidth", "swheight", "stride",
                             "pipstride", "bufsize", "mclk", "tvclk", "i2cdevid", "cm1width", "cmclkondelay"})
        EXPECT_FALSE(chip->SetRawValue(name, 1)) << name;
    EXPECT_EQ(chip->GetRawValue("baseregaddr"), 0x60800u);
    EXPECT_EQ(chip->GetRawValue("bufsize"), 0x60000u);
    EXPECT_EQ(chip->GetRawValue("mclk"), 0u);
    EXPECT_STREQ(chip->GetValueText("baseregaddr", true), "60800h");
}

TEST_F(Computed, Texts) {
    EXPECT_STREQ(chip->GetValueText("chipid", true), "52640");
    EXPECT_STREQ(chip->GetValueText("chipname", true), "KQ952640");
    EXPECT_STREQ(chip->GetValueText("chipdesc", true), " Simple LCDC");
    EXPECT_STREQ(chip->GetValueText("cfgdesc", true), "");
    EXPECT_TRUE(chip->SetValueText("cfgdesc", "Bench board"));
    EXPECT_STREQ(chip->GetValueText("cfgdesc", true), "Bench board");
    std::string longText(300, 'x');
    EXPECT_TRUE(chip->SetValueText("cfgdesc", longText.c_str()));
    // The 300 characters are cut to 255 and the write still reports success, so a caller cannot
    // tell from the result that text was lost.
    EXPECT_EQ(std::string(chip->GetValueText("cfgdesc", true)), std::string(255, 'x'));
    EXPECT_STREQ(chip->GetValueText("qlmlocal", true), "False");
}

// The area's address is taken from the baseaddr feature, so the write must come first. The out
// parameters start uninitialized and are read only after the successful call.
TEST_F(Computed, BaseAddressAndMemoryArea) {
    EXPECT_EQ(chip->GetRawValue("baseaddr"), 0u);
    EXPECT_TRUE(chip->SetRawValue("baseaddr", 0x1000));
    EXPECT_EQ(chip->GetValue("baseaddr"), 0x1000u);
    EXPECT_STREQ(chip->GetValueText("baseaddr", true), "1000h");
    const char* name;
    uint32_t address, size;
    ASSERT_TRUE(chip->GetMemoryArea(OFFSET_SYS, 0, name, address, size));
    EXPECT_STREQ(name, "Chip Base Address");
    EXPECT_EQ(address, 0x1000u);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(chip->GetMemoryArea(OFFSET_DISP, 0, name, address, size));
    EXPECT_FALSE(chip->GetMemoryArea(OFFSET_SYS, 1, name, address, size));
}

TEST_F(Computed, LcdSequence) {
    EXPECT_EQ(chip->GetSequenceCapacity("lcdseq"), 768);
    EXPECT_EQ(chip->GetSequenceCapacity("cm1i2cseq"), 496);
    EXPECT_EQ(chip->GetSequenceCapacity("hdp"), 0);
    EXPECT_STREQ(chip->GetValueText("lcdseq", true), "");
    EXPECT_TRUE(chip->SetValueText("lcdseq", "c2A(column set) p0 p3F;d10 id5 ap3 as7 ax9 zz; c1"));
    // Nine entries remain of ten words: the unknown "zz" is skipped without failing the write.
    // Blanks and semicolons both separate, and "ax9" is read as the same kind as "as9", the form
    // written back.
    EXPECT_EQ(chip->GetSequenceLength("lcdseq"), 9);
    EXPECT_STREQ(chip->GetValueText("lcdseq", true), "c2A(column set)  p0  p3F  d10  id5  ap3  as7  as9  c1");
    uint32_t type, value;
    const char* comment;
    ASSERT_TRUE(chip->GetSequenceEntry("lcdseq", 3, type, value, comment));
    EXPECT_EQ(type, 0x40000000u);
    // The number after "d" is decimal, so d10 is 10, while the one after "c" is hexadecimal: c2A
    // is 0x2A. Each stored word carries the type in its top byte and the value in the low 24 bits,
    // giving 0x1000002A for the first entry.
    EXPECT_EQ(value, 10u);
    EXPECT_EQ(chip->GetConfig().LCD1Regs[0], 0x1000002Au);
    EXPECT_FALSE(chip->GetSequenceEntry("lcdseq", 9, type, value, comment));
    // Rewriting replaces the sequence and its comments.
    EXPECT_TRUE(chip->SetValueText("lcdseq", "p1(a) p2(b)"));
    EXPECT_STREQ(chip->GetValueText("lcdseq", true), "p1(a)  p2(b)");
    // An empty comment removes the one the entry had, and the neighbour's comment "b" stays
    // attached to its own entry.
    EXPECT_TRUE(chip->SetSequenceEntry("lcdseq", 0, 0x20000000u, 7, ""));
    EXPECT_STREQ(chip->GetValueText("lcdseq", true), "p7  p2(b)");
    EXPECT_TRUE(chip->SetValueText("lcdseq", ""));
    EXPECT_EQ(chip->GetSequenceLength("lcdseq"), 0);
}

TEST_F(Computed, LcdSequenceRefusals) {
    EXPECT_FALSE(chip->SetSequenceEntry("lcdseq", 768, 0x10000000u, 1, ""));
    EXPECT_FALSE(chip->SetSequenceEntry("lcdseq", 0, 0x10000000u, 0x1000000, ""));  // value beyond 24 bits
    EXPECT_FALSE(chip->SetSequenceEntry("lcdseq", 0, 0, 1, ""));
    EXPECT_FALSE(chip->SetSequenceEntry("lcdseq", 0, 0x80000000u, 1, ""));
    uint32_t type, value;
    const char* comment;
    // Entries from 255 on have no comment tag: the entry is stored without it.
    EXPECT_TRUE(chip->SetSequenceEntry("lcdseq", 300, 0x10000000u, 1, ""));
    EXPECT_TRUE(chip->SetSequenceEntry("lcdseq", 300, 0x10000000u, 2, "no tag for it"));
    EXPECT_EQ(chip->GetConfig().LCD1Regs[300], 0x10000002u);
    ASSERT_TRUE(chip->GetSequenceEntry("lcdseq", 300, type, value, comment));
    EXPECT_EQ(comment, nullptr);
    EXPECT_FALSE(chip->SetSequenceLength("lcdseq", 769));
    EXPECT_TRUE(chip->SetSequenceLength("lcdseq", 0));
    // Shortening the sequence clears the dropped entries, so an old value cannot reappear if it
    // grows again.
    EXPECT_EQ(chip->GetConfig().LCD1Regs[300], 0u);
    // The comment pool holds 256 bytes: comments that do not fit are not
    // kept, but every entry is.
    std::string text;
    // The index is written in decimal digits but parsed as hexadecimal, so entry 10 ("c10") holds
    // 16. The check of the values further down converts the same way.
    for (int i = 0; i < 30; ++i) text += 'c' + std::to_string(i) + "(comment" + std::to_string(i) + ") ";
    EXPECT_TRUE(chip->SetValueText("lcdseq", text.c_str()));
    EXPECT_EQ(chip->GetSequenceLength("lcdseq"), 30);
    int commented = 0;
    // Counts the leading entries that kept their comment. GetSequenceEntry must run before
    // `comment` is tested, since it sets it. The loop after this one then requires that no later
    // entry has a comment.
    while (commented < 30 && chip->GetSequenceEntry("lcdseq", commented, type, value, comment) && comment) {
        EXPECT_STREQ(comment, ("comment" + std::to_string(commented)).c_str());
        ++commented;
    }
    EXPECT_GT(commented, 10);
    EXPECT_LT(commented, 30);
    for (int i = commented; i < 30; ++i) {
        ASSERT_TRUE(chip->GetSequenceEntry("lcdseq", i, type, value, comment));
        EXPECT_EQ(value, static_cast<uint32_t>(std::stoul(std::to_string(i), nullptr, 16)));
        EXPECT_EQ(comment, nullptr);
    }
    // More entries than the sequence holds: the first refused one ends it.
    std::string many;
    for (int i = 0; i < 770; ++i) many += "p1 ";
    // The write fails at entry 768, but the 768 entries before it stay stored: a failed text write
    // is not undone.
    EXPECT_FALSE(chip->SetValueText("lcdseq", many.c_str()));
    EXPECT_EQ(chip->GetSequenceLength("lcdseq"), 768);
}

// The sequence reports a capacity of 496 yet cannot keep an entry. Writing an empty text succeeds
// because there is nothing to store.
TEST_F(Computed, CameraSequenceHasNoStorage) {
    EXPECT_STREQ(chip->GetValueText("cm1i2cseq", true), "");
    EXPECT_TRUE(chip->SetValueText("cm1i2cseq", ""));
    EXPECT_FALSE(chip->SetValueText("cm1i2cseq", "c1"));
    EXPECT_STREQ(chip->GetValueText("cm1i2cseq", true), "");
}

TEST_F(Computed, UnlistedRegisters) {
    uint32_t index = 0;
    EXPECT_FALSE(chip->FindUnlistedRegister("hdp", index));
    EXPECT_TRUE(chip->FindUnlistedRegister("prodcode", index));
    EXPECT_EQ(index, 0x02u);
    EXPECT_FALSE(chip->FindUnlistedRegister("saddr", index));
    EXPECT_TRUE(chip->FindUnlistedRegister("bltssaddr", index));
    EXPECT_EQ(index, 0x88u);
    EXPECT_FALSE(chip->FindUnlistedRegister("pclk", index));
    // An unknown name also returns true, so the result alone does not show that a register was
    // found. The computed pclk, which has no register of its own, returns false.
    EXPECT_TRUE(chip->FindUnlistedRegister("nosuch", index));
}

TEST_F(Computed, SelectProductCopiesTheChipId) {
    EXPECT_STREQ(chip->GetConfig().szChipId, "52640");
    EXPECT_FALSE(chip->SelectProduct("99999"));
    EXPECT_STREQ(chip->GetConfig().szChipId, "52640");
}

TEST_F(Computed, UnknownChipIdIsReported) {
    chipdef_test::CheckCapture capture;
    // The recorded conditions are static and shared by all captures, so leftovers from another
    // test would spoil the count. The capture must also exist before the model is made, as the
    // check fails while it is being built.
    chipdef_test::CheckCapture::Clear();
    HclData block = seHclData;
    std::memcpy(block.szChipId, "12345\0\0", 8);
    auto other = chipdef_test::MakeChipDef(block);
    ASSERT_EQ(chipdef_test::CheckCapture::Conditions().size(), 1u);
    EXPECT_EQ(other->GetSelectedProduct(), -1);
    // An unknown chip id leaves no product selected, but the definition is still loaded with all
    // its features.
    EXPECT_EQ(other->GetFeatureCount(), 224u);
}

TEST(AutoStride, SetsTheFeaturesTheDefinitionHas) {
    TestChip t;
    t.Load(Doc({R"(<REGISTER REG="40" LEXNAME="M" NAME="m"/>)",
                R"(<FEATURE KEYNAME="autostride" TYPE="bool" REG="40" MASK="0020"/>)"}));
    t.list = {{0x40, 0x0021}};
    chipdef::ResetAutoStrideFeatures(t);
    // Only the masked bit 0x20 is cleared: 0x21 becomes 0x01, so the register's other bits
    // survive.
    EXPECT_EQ(t.list[0].second, 0x0001u);
    auto chip = MakeChipDef();
    chipdef::ResetAutoStrideFeatures(*chip);  // the built-in document has none: nothing happens
}

}  // namespace
