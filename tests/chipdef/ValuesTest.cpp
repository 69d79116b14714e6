// Feature values and texts on the register image of the built-in
// configuration: raw and display values, limits, texts by type, parsing of
// user text and feature titles.
#include <gtest/gtest.h>

#include <string>

#include "ChipDefTestSupport.h"

using chipdef_test::CheckCapture;
using chipdef_test::Doc;
using chipdef_test::MakeChipDef;
using chipdef_test::TestChip;

namespace {

// Checks how feature names map to register bits: a test primes a register, sets or reads a feature
// by raw value, display value or text, then compares the register image. GoogleTest builds a new
// fixture for each test, so changes to the chip don't carry over between tests, while steps inside
// one test do build on each other. Tests that need a feature the built-in configuration lacks load
// a small document into their own TestChip and use its list of register and value pairs as the
// image. The later tests cover frequency texts, the display operations, titles, caller errors and
// the lifetime of returned texts.
class Values : public ::testing::Test {
protected:
    std::unique_ptr<ChipDef> chip = MakeChipDef();
    uint32_t Reg(uint32_t index) { return chip->ReadRegister(index, false); }
    // ASSERT_TRUE needs a function that returns void. A failed write marks the test as failed but
    // leaves just this helper, so the calling test runs on.
    void SetReg(uint32_t index, uint32_t value) { ASSERT_TRUE(chip->WriteRegister(index, false, value)); }
};

// The feature sits in bits 2:0 of register 40h. Starting from FFF8h sets every other bit, so a
// write that spilled over would show: raw 1 must give FFF9h.
TEST_F(Values, ListTextWritesOnlyItsBits) {
    SetReg(0x40, 0xFFF8);
    EXPECT_TRUE(chip->SetValueText("format", "RGB 5:6:5"));
    EXPECT_EQ(Reg(0x40), 0xFFF9u);
    EXPECT_TRUE(chip->SetValueText("format", "5"));  // a number is tried as a raw value first
    EXPECT_EQ(chip->GetRawValue("format"), 5u);
    EXPECT_STREQ(chip->GetValueText("format", true), "16bpp + LUT1");
    EXPECT_EQ(Reg(0x40) & 0xFFF8, 0xFFF8u);
    EXPECT_TRUE(chip->SetValueText("format", "24BPP + lut1"));  // names ignore case
    EXPECT_EQ(chip->GetRawValue("format"), 4u);
    EXPECT_FALSE(chip->SetValueText("format", "RGB 4:4:4"));
    EXPECT_FALSE(chip->SetValueText("format", "3"));  // no value covers 3
    // Both refused texts must leave the 4 written by the last accepted one.
    EXPECT_EQ(chip->GetRawValue("format"), 4u);
}

// A number is looked up as a raw index first and as a value name second. So 2 gives raw 2, while 8
// matches no index and falls back to the value named 8, raw 3. The suffix h reads hexadecimal and
// i binary (10i is 2), and an underscore between digits is skipped.
TEST_F(Values, ListNumberSelectsByIndexBeforeName) {
    // alphastep lists 0=1, 1=2, 2=4, 3=8: the text 2 is INDEX 2.
    struct {
        const char* text;
        uint32_t raw;
    } cases[] = {{"2", 2}, {"2h", 2}, {"10i", 2}, {"3t", 3}, {"8", 3}, {"0_1", 1}};
    for (const auto& c : cases) {
        EXPECT_TRUE(chip->SetValueText("alphastep", c.text)) << c.text;
        EXPECT_EQ(chip->GetRawValue("alphastep"), c.raw) << c.text;
    }
    // The last case left raw 1, whose name is 2. Writing that text back would select raw 2, so a
    // list text read from the chip need not restore the same value.
    EXPECT_STREQ(chip->GetValueText("alphastep", true), "2");
    EXPECT_EQ(Reg(0x62) & 0x00FF, 0x40u);  // alpha kept
}

// ParseListText returns the raw value for a text, or -1 when neither an index nor a name fits. The
// unit may be left out and its case is ignored: 16 is no index here, so it matches the name
// 16-bit, while 1 matches as an index.
TEST_F(Values, ListTextWithUnit) {
    for (const char* text : {"16-bit", "16", "16-BIT", "1"}) {
        EXPECT_EQ(chip->ParseListText("busWidth", text), 1) << text;
    }
    EXPECT_EQ(chip->ParseListText("busWidth", "8-bit"), 0);
    EXPECT_EQ(chip->ParseListText("busWidth", "32"), -1);
    EXPECT_STREQ(chip->FormatValue("busWidth", 1, true), "16-bit");
}

// The display value is raw + 1, held between 17 and 66. Raw 3FFh would show as 1024 but reads as
// 66.
TEST_F(Values, DisplayValueIsLimited) {
    SetReg(0x14, 0x03FF);
    EXPECT_EQ(chip->GetValue("lcounter"), 66u);
    // False here means the value was limited, not that nothing was written: 100 becomes 66 and is
    // stored as 65, and 3 becomes 17 and is stored as 16.
    EXPECT_FALSE(chip->SetValue("lcounter", 100));
    EXPECT_EQ(Reg(0x14), 65u);
    EXPECT_EQ(chip->GetValue("lcounter"), 66u);
    EXPECT_FALSE(chip->SetValue("lcounter", 3));
    EXPECT_EQ(Reg(0x14), 16u);
    EXPECT_TRUE(chip->SetValue("lcounter", 42));
    EXPECT_EQ(Reg(0x14), 41u);
}

// Raw writes are refused where display values are limited. The field is four bits wide, so 15 fits
// and 16 leaves the register as it was.
TEST_F(Values, RawValueWiderThanTheFieldWritesNothing) {
    uint32_t before = Reg(0x16);
    EXPECT_FALSE(chip->SetRawValue("pclkdiv", 16));
    EXPECT_EQ(Reg(0x16), before);
    EXPECT_TRUE(chip->SetRawValue("pclkdiv", 15));
    EXPECT_EQ(Reg(0x16), 15u);
}

TEST_F(Values, NumberTexts) {
    SetReg(0x24, 0x0050);
    // Raw 50h is 80, and 80 * 8 gives 640. Writing 320 divides by 8 again and stores 40.
    EXPECT_STREQ(chip->GetValueText("hdp", true), "640 pixels");
    // This feature lies in register 02h, so its 0050h comes from the built-in configuration and
    // not from the value just written to register 24h.
    EXPECT_STREQ(chip->GetValueText("prodcode", true), "0050h");  // hexadecimal, padded to the field
    EXPECT_STREQ(chip->GetValueText("mdivider", true), "24:1");
    EXPECT_STREQ(chip->GetValueText("i2cdevid", true), "00h");
    EXPECT_TRUE(chip->SetValueText("hdp", "320"));
    EXPECT_EQ(Reg(0x24), 40u);
    EXPECT_FALSE(chip->SetValueText("hdp", "pixels"));  // no digit: nothing written
    EXPECT_EQ(Reg(0x24), 40u);
    // The number doesn't fit in 32 bits, so it is refused and not cut down to a limit.
    EXPECT_FALSE(chip->SetValueText("hdp", "99999999999"));
    EXPECT_EQ(Reg(0x24), 40u);
}

// RADIX sets the base for reading and for writing. 1011_0 is read as 10110 binary, which is 16h,
// and zero prints as a single digit without padding to the field.
TEST_F(Values, BinaryRadix) {
    TestChip t;
    t.Load(Doc({R"(<REGISTER REG="10" LEXNAME="R" NAME="r"/>)", R"(<FEATURE KEYNAME="bits" TYPE="numb" REG="10" MASK="00FF" RADIX="bin"/>)"}));
    t.list = {{0x10, 0x0000}};
    EXPECT_STREQ(t.GetValueText("bits", true), "0");
    EXPECT_TRUE(t.SetValueText("bits", "1011_0"));
    EXPECT_EQ(t.list[0].second, 0x16u);
    EXPECT_STREQ(t.GetValueText("bits", true), "10110");
}

// A span joins several features into one value, lowest part first: 12345h splits into 45h, 23h and
// 1h. The parts are 8, 8 and 3 bits wide, which gives the maximum 7FFFFh. Register 44h starts at
// FFF8h to show that the bits beside the top part survive.
TEST_F(Values, SpanFeature) {
    SetReg(0x42, 0x0000);
    SetReg(0x44, 0xFFF8);
    EXPECT_TRUE(chip->SetValue("saddr", 0x12345));
    EXPECT_EQ(chip->GetRawValue("saddrb0"), 0x45u);
    EXPECT_EQ(chip->GetRawValue("saddrb1"), 0x23u);
    EXPECT_EQ(chip->GetRawValue("saddrb2"), 0x1u);
    EXPECT_EQ(Reg(0x44), 0xFFF9u);
    EXPECT_EQ(chip->GetRawValue("saddr"), 0x12345u);
    EXPECT_STREQ(chip->GetValueText("saddr", true), "12345h");
    EXPECT_EQ(chip->GetMax("saddr"), 0x7FFFFu);
    EXPECT_EQ(chip->GetMax("bltbgcolor"), 0xFFFFFFu);
    // Wider than the parts together: nothing is written.
    EXPECT_FALSE(chip->SetRawValue("saddr", 0x80000));
    EXPECT_EQ(chip->GetRawValue("saddr"), 0x12345u);
    // Registers 88 and 8A are not in the register list: no part is written.
    EXPECT_FALSE(chip->SetRawValue("bltssaddr", 0x101));
}

TEST_F(Values, BoolTexts) {
    struct {
        const char* text;
        bool ok;
        uint32_t raw;
    } cases[] = {{"on", true, 1}, {"T", true, 1}, {"ENABLED", true, 1}, {"true", true, 1}, {"1", true, 1},
                 {"0", true, 0}, {"Disabled", true, 0}, {"off", true, 0}, {"f", true, 0}, {"FALSE", true, 0}};
    for (const auto& c : cases) {
        // The opposite value goes in first, so a text that is accepted but writes nothing can't
        // pass.
        chip->SetRawValue("trans", c.raw ? 0 : 1);
        EXPECT_EQ(chip->SetValueText("trans", c.text), c.ok) << c.text;
        EXPECT_EQ(chip->GetRawValue("trans"), c.raw) << c.text;
    }
    EXPECT_FALSE(chip->SetValueText("trans", "yes"));
    EXPECT_EQ(chip->GetRawValue("trans"), 0u);
    EXPECT_STREQ(chip->GetValueText("trans", true), "False");
    chip->SetValue("trans", 1);
    EXPECT_STREQ(chip->GetValueText("trans", true), "True");
}

// INVERTED swaps the texts, not the values: a clear bit reads True, and the text False sets the
// bit, 4 under mask 0004h. SetValue bypasses the swap.
TEST_F(Values, InvertedBool) {
    TestChip t;
    t.Load(Doc({R"(<REGISTER REG="10" LEXNAME="R" NAME="r"/>)", R"(<FEATURE KEYNAME="dis" TYPE="bool" REG="10" MASK="0004" INVERTED="y"/>)"}));
    t.list = {{0x10, 0x0000}};
    EXPECT_STREQ(t.GetValueText("dis", true), "True");
    EXPECT_TRUE(t.SetValueText("dis", "True"));
    EXPECT_EQ(t.list[0].second, 0u);
    EXPECT_TRUE(t.SetValueText("dis", "False"));
    EXPECT_EQ(t.list[0].second, 4u);
    EXPECT_TRUE(t.SetValue("dis", 0));  // a value is the raw bit
    EXPECT_EQ(t.list[0].second, 0u);
}

// Register contents may hold a value that no list record covers. Reading gives a placeholder text
// with the raw number, and the number itself stays available.
TEST_F(Values, ReservedSetting) {
    SetReg(0x40, 0x0003);
    EXPECT_STREQ(chip->GetValueText("format", true), "[RESERVED SETTING OF 3h]");
    EXPECT_EQ(chip->GetValue("format"), 3u);
}

TEST_F(Values, ListSetValueChoosesTheCoveringRecord) {
    EXPECT_FALSE(chip->SetValue("i2cdatarate", 0));  // no register behind it
    EXPECT_TRUE(chip->SetValue("blinkeffect", 6));
    EXPECT_EQ(chip->GetRawValue("blinkeffect"), 6u);
    EXPECT_FALSE(chip->SetValue("blinkeffect", 7));
    EXPECT_EQ(chip->GetRawValue("blinkeffect"), 6u);
    TestChip t;
    // INDEX is hexadecimal, so the first record covers 16 and the second covers 10. Passing the
    // number on as the text 10 would pick the wrong record.
    t.Load(Doc({R"(<REGISTER REG="10" LEXNAME="R" NAME="r"/>)",
                R"(<FEATURE KEYNAME="sel" TYPE="list" REG="10" MASK="001F"><FEATUREVALUE INDEX="10" VALUE="sixteen"/>)"
                R"(<FEATUREVALUE INDEX="A" VALUE="ten"/></FEATURE>)"}));
    t.list = {{0x10, 0}};
    EXPECT_TRUE(t.SetValue("sel", 10));  // decimal 10, not the text "10" read as hexadecimal
    EXPECT_STREQ(t.GetValueText("sel", true), "ten");
}

TEST_F(Values, ListSetValueFallsBackToTheValueOfThatName) {
    // A value no record covers as a raw number chooses the value named so.
    struct {
        const char* feature;
        uint32_t value;
        bool ok;
        // Differs from the feature written where setting one feature changes another, as buswidth
        // does with mgedbw.
        const char* read;   // feature read back
        uint32_t raw;
    } cases[] = {
        {"alphastep", 2, true, "alphastep", 2},    // INDEX 2 before the value named 2
        {"alphastep", 8, true, "alphastep", 3},    // the value named 8
        {"mgedbw", 16, true, "mgedbw", 2},         // decimal 16: the value named 16
        {"mgedbw", 8, true, "mgedbw", 1},
        {"buswidth", 16, true, "mgedbw", 2},       // busWidth 16-bit sets the data bus width
        {"buswidth", 8, true, "mgedbw", 1},
        {"blinkeffect", 7, false, "blinkeffect", 1},  // neither a record nor a name
        {"pwrsve", 12, false, "pwrsve", 2},
    };
    // The cases share one chip and run in order. The mgedbw results alternate between 2 and 1, so
    // a write that does nothing is noticed; the two refused cases expect the values the
    // configuration started with.
    for (const auto& c : cases) {
        EXPECT_EQ(chip->SetValue(c.feature, c.value), c.ok) << c.feature << " " << c.value;
        EXPECT_EQ(chip->GetRawValue(c.read), c.raw) << c.feature << " " << c.value;
    }
}

// FormatValue takes a raw value, but GetValueRange and the IsValue calls take a record's position
// in the list. Raw 3 reads Error because the record at position 2 covers 2 to 3, while position 3
// is the Abort record.
TEST_F(Values, DirectionTexts) {
    TestChip t;
    t.Load(Doc({R"(<REGISTER REG="10" LEXNAME="R" NAME="r"/>)",
                R"(<FEATURE KEYNAME="st" TYPE="list" REG="10" MASK="0003">)",
                R"(<FEATUREVALUE INDEX="0" VALUE="Idle"/>)",
                R"(<FEATUREVALUE INDEX="1" READVALUE="Busy" WRITEVALUE="Start"/>)",
                R"(<FEATUREVALUE INDEX="2" TOINDEX="3" READVALUE="Error"/>)",
                R"(<FEATUREVALUE INDEX="2" WRITEVALUE="Abort" RESERVED="all"/>)", "</FEATURE>"}));
    t.list = {{0x10, 1}};
    EXPECT_STREQ(t.GetValueText("st", true), "Busy");
    EXPECT_STREQ(t.GetValueText("st", false), "Start");
    EXPECT_STREQ(t.FormatValue("st", 3, true), "Error");
    EXPECT_STREQ(t.FormatValue("st", 3, false), "");  // no WRITEVALUE and no VALUE to fall back on
    EXPECT_TRUE(t.SetValueText("st", "start"));
    EXPECT_EQ(t.GetRawValue("st"), 1u);
    uint32_t from, to;
    // The assertion also guards the two variables, which have no value until the call succeeds.
    ASSERT_TRUE(t.GetValueRange("st", 2, from, to));
    EXPECT_EQ(from, 2u);
    EXPECT_EQ(to, 3u);
    EXPECT_TRUE(t.IsValueReadOnly("st", 2));
    EXPECT_TRUE(t.IsValueWriteOnly("st", 3));
    EXPECT_TRUE(t.IsValueReserved("st", 3));
    EXPECT_TRUE(t.HasDirectionTexts("st", 1));
    EXPECT_FALSE(t.HasDirectionTexts("st", 0));
    // Four records occupy positions 0 to 3, so position 4 is out of range.
    EXPECT_FALSE(t.GetValueRange("st", 4, from, to));
}

TEST_F(Values, Frequencies) {
    struct {
        uint32_t hz;
        const char* text;
    } formats[] = {{24000000, "24.000 MHz"}, {1000, "1000 Hz"}, {1001, "1.001 KHz"}, {100001, "0.100 MHz"},
                   {100000, "100.000 KHz"}, {0, "0 Hz"}, {6750000, "6.750 MHz"}};
    // A unit is kept up to and including its limit: 1000 stays in Hz and 1001 moves to KHz, 100000
    // stays in KHz and 100001 moves to MHz.
    for (const auto& f : formats) EXPECT_EQ(chipdef::FormatFrequency(f.hz), f.text);
    struct {
        const char* text;
        bool ok;
        uint32_t hz;
    } reads[] = {{"27.000 MHz", true, 27000000}, {"27 MHz", true, 27000000}, {"27", true, 27000000},
                 {"1.5 KHz", true, 1500}, {"1.5kHz", true, 1500}, {"  500 hz", true, 500}, {"2.5 Hz", true, 2},
                 {"12.3456 MHz", true, 12345000}, {"3 mHz", true, 3000000}, {"MHz", false, 0},
                 {"5000 MHz", false, 0}, {"", false, 0}};
    // A number without a unit counts as MHz, and the unit's case is ignored. Digits finer than the
    // result are dropped, not rounded: 12.3456 MHz gives 12345000 and 2.5 Hz gives 2. 5000 MHz
    // fails because it exceeds 32 bits.
    for (const auto& r : reads) {
        uint32_t hz = 0;
        EXPECT_EQ(chipdef::ParseFrequency(r.text, hz), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(hz, r.hz) << r.text;
        }
    }
}

// Forward turns a raw value into a display value and inverse turns it back. With e the display
// value is a power of two, so raw 5 shows 32; with m raw 0 shows 1 and 7 stays 7, and display 1
// goes back to raw 0.
TEST_F(Values, Ops) {
    struct {
        char op;
        uint32_t n, raw, display, back;
    } cases[] = {{'*', 8, 40, 320, 40}, {'/', 4, 100, 25, 100}, {'+', 1, 41, 42, 41}, {'-', 2, 10, 8, 10},
                 {'e', 0, 5, 32, 5}, {'e', 0, 0, 1, 0}, {'m', 0, 0, 1, 0}, {'m', 0, 7, 7, 7}};
    for (const auto& c : cases) {
        FeatureOp op{c.op, c.n};
        EXPECT_EQ(chipdef::OpForward(op, c.raw), c.display) << c.op;
        EXPECT_EQ(chipdef::OpInverse(op, c.display), c.back) << c.op;
    }
    // Zero is no power of two, so the inverse has no exact answer and gives 0.
    EXPECT_EQ(chipdef::OpInverse({'e', 0}, 0), 0u);
    EXPECT_EQ(chipdef::OpText({'+', 1}), "+ 1");
    EXPECT_EQ(chipdef::OpText({'*', 90}), "* 90");
    EXPECT_EQ(chipdef::OpText({'e', 0}), "e");
    CheckCapture capture;
    CheckCapture::Clear();
    // An unknown operation yields 0 and records one failed check.
    EXPECT_EQ(chipdef::OpForward({'%', 3}, 9), 0u);
    EXPECT_EQ(CheckCapture::Conditions().size(), 1u);
}

TEST_F(Values, FeatureTitles) {
    struct {
        const char* name;
        // Bits choose the parts of the title: 01h the name, 02h the register with its bits, 04h
        // the bits alone, 08h the access marks, 10h the short spelling, 20h the key constant. 13h
        // thus gives the name plus the short register form, and parentheses around the register
        // appear just when a name precedes it.
        unsigned flags;
        const char* title;
    } cases[] = {
        {"lcounter", 0x0B, "L-Counter (REG[14h] Bits 9:0)"},
        {"swreset", 0x0B, "Software Reset (REG[06h] Bit 8) [WRITEONLY]"},
        {"saddrB1", 0x01, "Main Layer Start Address (B1)"},
        {"saddr", 0x0B, "Main Layer Start Address (REG[SPAN])"},
        {"format", 0x12, "REG[40h-b2:0]"},
        {"prodcode", 0x12, "REG[02h]"},
        {"prodcode", 0x19, "Product Code [RO]"},
        {"pwrsve", 0x13, "Power Save (REG[04h-b1:0])"},
        {"lcdout", 0x12, "REG[22h-b0]"},
        {"pclk", 0x13, "Pixel Clock (Derived from PLL Output) (CODE)"},
        {"pclk", 0x12, "CODE"},
        {"lcounter", 0x04, "Bits 9:0"},
        {"swreset", 0x14, "b8"},
        {"hdp", 0x20, "FEATURE_HDP"},
        {"lockctrl", 0x0B, "PLL Lock Control (REG[18h] Bits 1:0) [RESERVED]"},
        {"lockctrl", 0x19, "PLL Lock Control [RSVD]"},
        {"testatus", 0x08, "[READONLY]"},
        {"hdp", 0x00, ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(chip->GetFeatureTitle(c.name, c.flags), c.title) << c.name;
}

// Misuse returns 0 or false and records the failed condition. The comparison uses the exact source
// text of the check, so rewording or respacing that expression breaks this test.
TEST_F(Values, TypeMisuseIsACallerError) {
    CheckCapture capture;
    CheckCapture::Clear();
    EXPECT_EQ(chip->GetValue("chipid"), 0u);
    EXPECT_FALSE(chip->SetValueText("chipname", "x"));
    EXPECT_EQ(chip->GetMin("format"), 0u);
    // Stops the test before the list is indexed if a check is missing.
    ASSERT_EQ(CheckCapture::Conditions().size(), 3u);
    EXPECT_EQ(CheckCapture::Conditions()[0], "m_Features[iFeature].Type!=FT_TEXT");
    EXPECT_EQ(CheckCapture::Conditions()[2],
              "m_Features[iFeature].Type==FT_NUMB || m_Features[iFeature].Type==FT_ADDR || "
              "m_Features[iFeature].Type==FT_FREQ");
    CheckCapture::Clear();
    chip->GetRawValue("swreset");
    ASSERT_EQ(CheckCapture::Conditions().size(), 1u);
    EXPECT_EQ(CheckCapture::Conditions()[0], "m_Features[iFeature].WriteOnly==false");
}

// Returned texts live in a pool of 32 that is reused in turn. The first call plus 31 more fill it
// and the first text survives; call 33 overwrites it. Callers that keep a text longer must copy
// it.
TEST_F(Values, TextPoolKeepsThirtyTwoTexts) {
    const char* first = chip->GetValueText("hdp", true);
    // Copies the characters, because the pointer itself stays the same when its slot is reused.
    std::string copy = first;
    for (int i = 0; i < 31; ++i) chip->GetValueText("vdp", true);
    EXPECT_EQ(copy, first);
    chip->GetValueText("vdp", true);
    EXPECT_NE(copy, first);
}

}  // namespace
