// Register and feature information pages: bit diagrams, feature pages with
// their source expressions and values, span pages, the brief form, and the
// corner cases a small document of our own brings out.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chipdef/ChipDef.h"
#include "chipdef/ChipDefInfo.h"
#include "hcl/HclData.h"
#include "tests/chipdef/ChipDefTestSupport.h"
#include "tests/tokens/FakeChip.h"

namespace {

// A model of the built-in document over the shipped configuration, not live.
std::unique_ptr<ChipDef> BuiltIn() { return std::make_unique<ChipDef>(seHclData); }

// Collects one register page with "\n" as line end. The brief form gets a null prefix, so its
// lines start without the blank that precedes those of the full page.
std::string RegisterPage(ChipDefBase& chip, uint32_t index, int columns = 80, bool brief = false,
                         const char* prefix = " ") {
    std::string out;
    chipdef::GetRegisterInfo(chip, index, out, false, brief ? nullptr : prefix, "\n", columns, brief);
    return out;
}

std::string FeaturePage(ChipDefBase& chip, const char* name, bool withColumn = false) {
    // The string starts with text in it to show that GetFeatureInfo replaces its output instead of
    // appending; an unknown feature must leave it empty.
    std::string out = "left over";
    chipdef::GetFeatureInfo(chip, name, out, " ", "\n", withColumn, 80);
    return out;
}

// The upper row holds bits 15 to 8 and the lower one bits 7 to 0, so bit 8 is the last cell of the
// upper row. Bits that no feature owns are filled with colons. A write-only feature shows its
// source and possible values but no current value, although the register's own line still prints
// 0100h. The page ends without a line end.
TEST(RegisterPage, Register06HasOneOwnedBit) {
    auto chip = BuiltIn();
    EXPECT_EQ(RegisterPage(*chip, 0x06),
              " REG[06h] Software Reset Register\n"
              " Default=0000h Current=0100h\n"
              " +--------+--------+--------+--------+--------+--------+--------+--------+\n"
              " |::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|swreset |\n"
              " |::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|        |\n"
              " +---15---+---14---+---13---+---12---+---11---+---10---+----9---+----8---+\n"
              " |::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|\n"
              " |::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|\n"
              " +----7---+----6---+----5---+----4---+----3---+----2---+----1---+----0---+\n"
              " \n"
              "              Bit 8  Software Reset [WRITEONLY]\n"
              "                       swreset = REG[06h-b8]\n"
              "                     Possible Values:\n"
              "                       0h = False\n"
              "                       1h = True");
}

TEST(RegisterPage, Register20SplitsLongNamesAtTheirCapital) {
    auto chip = BuiltIn();
    const std::string page = RegisterPage(*chip, 0x20);
    // The first line holding only the prefix separates the diagram from the feature pages, so this
    // cuts out the heading and the diagram. A cell is 8 characters wide and a field also gains the
    // bars between its cells: paneldatawidth has 14 characters and fits the 17 of its two bits,
    // while colorpanel has 10 and needs the second line of its single cell.
    EXPECT_EQ(page.substr(0, page.find("\n \n")),
              " REG[20h] Panel Setting Register\n"
              " Default=0000h Current=004Dh\n"
              " +--------+--------+--------+--------+--------+--------+--------+--------+\n"
              " |::::::::|::::::::|modrate                                              |\n"
              " |::::::::|::::::::|                                                     |\n"
              " +---15---+---14---+---13---+---12---+---11---+---10---+----9---+----8---+\n"
              " |depol   |pclkpol          |::::::::|color   |paneldatawidth   |tft     |\n"
              " |        |                 |::::::::|panel   |                 |        |\n"
              " +----7---+----6---+----5---+----4---+----3---+----2---+----1---+----0---+");
    // Then one page per feature, in document order, each with its bit column.
    EXPECT_NE(page.find("\n \n          Bits 13:8  MOD Rate\n"
                        "                       modrate = REG[20h-b13:8]\n"
                        "                       modrate = 0h (0)\n \n"
                        "              Bit 7  DE Polarity\n"),
              std::string::npos)
        << page;
    // The last bit of 004Dh is 1, which the list translates to TFT. List features print the number
    // with its name and then all possible values.
    EXPECT_NE(page.find("\n \n              Bit 0  TFT/STN Panel Select\n"
                        "                       tft = REG[20h-b0]\n"
                        "                       tft = 1h (TFT)\n"
                        "                     Possible Values:\n"
                        "                       0h = STN\n"
                        "                       1h = TFT"),
              std::string::npos)
        << page;
}

TEST(RegisterPage, Register28FieldRunsAcrossRows) {
    auto chip = BuiltIn();
    // The ten bits do not fit one row of eight. Bits 9 and 8 end the upper row with a colon in
    // place of the bar, and the lower row opens with a colon, so the field reads as one; its name
    // stands only in the first part. The value 00F0h is 240 lines.
    EXPECT_EQ(RegisterPage(*chip, 0x28),
              " REG[28h] Vertical Display Height Register\n"
              " Default=0001h Current=00F0h\n"
              " +--------+--------+--------+--------+--------+--------+--------+--------+\n"
              " |::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|vdp              :\n"
              " |::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|                 :\n"
              " +---15---+---14---+---13---+---12---+---11---+---10---+----9---+----8---+\n"
              " :                                                                       |\n"
              " :                                                                       |\n"
              " +----7---+----6---+----5---+----4---+----3---+----2---+----1---+----0---+\n"
              " \n"
              "           Bits 9:0  Vertical Display Period\n"
              "                       vdp = REG[28h-b9:0]\n"
              "                       vdp = F0h (240 lines)");
}

TEST(RegisterPage, Register40KeepsTheContinuationOfItsLatch) {
    auto chip = BuiltIn();
    const std::string page = RegisterPage(*chip, 0x40);
    EXPECT_NE(page.find(" |::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|reglatch|\n"
                        " |::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|dis     |\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find(" |::::::::|::::::::|::::::::|rot              |format                    |\n"), std::string::npos);
    // A scaled feature first shows its expression and then the same expression with the raw
    // register bits filled in, here 0 from bits 4:3.
    EXPECT_NE(page.find("rot = REG[40h-b4:3] * 90\n                       rot = 0h * 90\n"), std::string::npos);
}

TEST(RegisterPage, WideScreensShowOneRow) {
    auto chip = BuiltIn();
    // Sixteen cells of 8 characters with their 17 bars take 145 columns, 146 with the prefix,
    // which fits into 154. The ten bits of vdp then form one cell of 10 * 8 + 9 = 89 characters:
    // the three of the name and 86 blanks.
    const std::string page = RegisterPage(*chip, 0x28, 154);
    EXPECT_NE(page.find("\n |::::::::|::::::::|::::::::|::::::::|::::::::|::::::::|vdp" + std::string(86, ' ') + "|\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("\n +---15---+---14---+---13---+---12---+---11---+---10---+----9---+----8---+----7---+----6---+"
                        "----5---+----4---+----3---+----2---+----1---+----0---+\n"),
              std::string::npos);
    // A blank followed by a colon is how a continued row would begin; with a single row there must
    // be none.
    EXPECT_EQ(page.find(" :"), std::string::npos);
}

TEST(RegisterPage, UnknownRegisterAndBriefForm) {
    auto chip = BuiltIn();
    // The message carries no prefix, even though the full form was asked for.
    EXPECT_EQ(RegisterPage(*chip, 0x07), "REG[07h] does not exist for this chip.");
    // 004Dh is 0100 1101 in its low byte: bit 7 is 0, bits 6:5 are 2, bit 3 is 1, bits 2:1 are 2
    // and bit 0 is 1. The brief form prints only the translated value of each, right-aligning the
    // bit ranges in front of the names.
    EXPECT_EQ(RegisterPage(*chip, 0x20, 80, true),
              "REG[20h] Panel Setting Register\n"
              "     b13:8 MOD Rate = 0\n"
              "        b7 DE Polarity = Active High\n"
              "      b6:5 PCLK Polarity = Rising Edge, Half Cycle Delay\n"
              "        b3 Color/Mono Panel Select = Color\n"
              "      b2:1 Panel Data Width Select = 2\n"
              "        b0 TFT/STN Panel Select = TFT");
    // Write-only fields show no value; read-only registers their bracket.
    EXPECT_EQ(RegisterPage(*chip, 0x06, 80, true), "REG[06h] Software Reset Register\n        b8 Software Reset [WO]");
    EXPECT_EQ(RegisterPage(*chip, 0x02, 80, true),
              "REG[02h] Product Code Register [RO]\n     b15:0 Product Code [RO] = 0050h");
}

TEST(RegisterPage, SpanPageFollowsItsLastPart) {
    auto chip = BuiltIn();
    const std::string low = RegisterPage(*chip, 0x42);
    const std::string high = RegisterPage(*chip, 0x44);
    // The start address is spread over two registers, and register 42h holds only its two lower
    // parts. The page for the whole address is left to the register with the last part, so it is
    // not shown twice.
    EXPECT_EQ(low.find("Spans Registers"), std::string::npos) << low;
    // Text beside the bit column starts after 21 blanks and has 59 of the 80 columns. With
    // "Address." the first line would be 60 characters long, so that word moves down.
    EXPECT_NE(low.find("Bits 7:0  Main Layer Start Address (B0)\n"
                       "                     These are partial bits (B0) of the Main Layer Start\n"
                       "                     Address.\n"),
              std::string::npos)
        << low;
    // The parts are joined by shifts of 16, 8 and 0 bits: three bits from 44h above the two bytes
    // of 42h give a 19-bit address.
    EXPECT_NE(high.find("\n \n    Spans Registers  Main Layer Start Address\n"
                        "                       saddr = REG[44h-b2:0]<<16 + REG[42h-b15:8]<<8 + REG[42h-b7:0]\n"
                        "                       saddr = 0h (0h)"),
              std::string::npos)
        << high;
}

TEST(FeaturePage, NumericFeatureShowsSourceRawAndValue) {
    vorntest::FakeController controller(true);
    // This test reads the live model, so the value comes from the fake controller's register and
    // not from the shipped configuration. 29h is 41, and adding 1 gives 42, shown both as 2Ah and
    // as the ratio 42:1.
    vorntest::Fake().regs[0x14] = 0x29;
    EXPECT_EQ(FeaturePage(chipdef::TheChipDef(), "lcounter"),
              " L-Counter\n"
              "   lcounter = REG[14h-b9:0] + 1\n"
              "   lcounter = 29h + 1\n"
              "   lcounter = 2Ah (42:1)");
}

// Covers a scaled number, a value computed by code, a text whose source is empty, a list, and a
// feature with a description above its source line. The list prints only the indexes the document
// defines, so 3h is missing from the formats. An unknown name gives an empty page and no message.
TEST(FeaturePage, EveryType) {
    auto chip = BuiltIn();
    struct {
        const char* name;
        const char* page;
    } cases[] = {
        {"hdp", " Horizontal Display Period\n   hdp = REG[24h-b6:0] * 8\n   hdp = 28h * 8\n   hdp = 140h (320 pixels)"},
        {"sysclk", " System Clock Frequency [READONLY]\n   sysclk = CODE\n   sysclk = 54.000 MHz"},
        {"chipid", " Chip ID [READONLY]\n   chipid = \n   chipid = \"52640\""},
        {"format", " Main Layer Color Format\n   format = REG[40h-b2:0]\n   format = 0h (RGB 8:8:8)\n Possible Values:\n"
                   "   0h = RGB 8:8:8\n   1h = RGB 5:6:5\n   2h = 8bpp for Mono\n   4h = 24bpp + LUT1\n"
                   "   5h = 16bpp + LUT1\n   6h = 8bpp + LUT1"},
        {"gpio3s", " GPIO3 Status\n An input reads its pin's level; an output drives the level written here.\n   gpio3s = REG[D2h-b3]\n"
                   "   gpio3s = 0h (0)"},
        {"nosuch", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FeaturePage(*chip, c.name), c.page);
    }
}

TEST(FeaturePage, Descriptions) {
    auto chip = BuiltIn();
    EXPECT_EQ(chipdef::GetFeatureDescription(*chip, "saddrB1"), "These are partial bits (B1) of the Main Layer Start Address.");
    EXPECT_EQ(chipdef::GetFeatureDescription(*chip, "gpio0s"), "An input reads its pin's level; an output drives the level written here.");
    // A feature without a description and a name that does not exist both give an empty string, so
    // a caller cannot tell them apart by this result.
    EXPECT_EQ(chipdef::GetFeatureDescription(*chip, "hdp"), "");
    EXPECT_EQ(chipdef::GetFeatureDescription(*chip, "nosuch"), "");
}

// A document of our own for what the built-in one does not have.
class SmallDocument : public ::testing::Test {
protected:
    // Register 10h packs the special cases into its low byte: mode in bits 3:0, modehigh
    // overlapping it in bits 3:2, a long name in bit 4 and a reserved feature in bit 5. Register
    // 12h is eight bits wide and write-only, and its feature is described by one word of 100
    // characters.
    void SetUp() override {
        chip.Load(chipdef_test::Doc({
            R"(<PRODUCTS><PRODUCT KEYNAME="A" NAME="Chip A" DESC="a"/></PRODUCTS>)",
            R"(<REGISTERS DEFAULTINDEXWIDTH="2" DEFAULTVALUEWIDTH="4">)",
            R"(<REGISTER REG="10" LEXNAME="TEST" NAME="Test Register" BITWIDTH="16" ACCESS="rw" DEFAULT="0000"/>)",
            R"(<REGISTER REG="12" LEXNAME="SMALL" NAME="Small Register" BITWIDTH="8" ACCESS="wo" DEFAULT="0000"/>)",
            R"(</REGISTERS><FEATURES>)",
            R"(<FEATURE KEYNAME="mode" TYPE="list" REG="10" MASK="000F" NAME="Mode" DESC="First line.&#10;A second line that is long enough to be wrapped at a blank somewhere before the end.">)",
            R"(<FEATUREVALUE INDEX="0" VALUE="Off"/>)",
            R"(<FEATUREVALUE INDEX="1" TOINDEX="3" VALUE="Low"/>)",
            R"(<FEATUREVALUE INDEX="4" READVALUE="Busy" WRITEVALUE="Start"/>)",
            R"(<FEATUREVALUE INDEX="5" VALUE="Test" RESERVED="all"/>)",
            R"(</FEATURE>)",
            R"(<FEATURE KEYNAME="modehigh" TYPE="numb" REG="10" MASK="000C" OVERLAP="y" NAME="Mode High Bits"/>)",
            R"(<FEATURE KEYNAME="verylongname" TYPE="numb" REG="10" MASK="0010" NAME="Long"/>)",
            R"(<FEATURE KEYNAME="hidden" TYPE="numb" REG="10" MASK="0020" RESERVED="all" NAME="Hidden"/>)",
            R"(<FEATURE KEYNAME="byte" TYPE="numb" REG="12" MASK="00FF" NAME="Byte" DESC=")" + std::string(100, 'x') + R"("/>)",
            R"(</FEATURES>)",
        }));
        ASSERT_TRUE(chip.SelectProduct("A"));
        // Current values by register index. 0004h makes mode 4, the entry whose read and write
        // names differ.
        chip.list = {{0x10, 0x0004}, {0x12, 0x0000}};
    }
    chipdef_test::TestChip chip;
};

TEST_F(SmallDocument, DiagramLeavesOverlapsOutAndSplitsAtTheWidth) {
    const std::string page = RegisterPage(chip, 0x10);
    // The reserved feature appears as RESERVED and not by its name. The 12 letters of verylongname
    // are cut after the eighth and go on in the second line. Overlapping modehigh gets no cell,
    // since its two bits already belong to the four-bit cell of mode.
    EXPECT_NE(page.find("\n |::::::::|::::::::|RESERVED|verylong|mode                               |\n"
                        " |::::::::|::::::::|        |name    |                                   |\n"),
              std::string::npos)
        << page;
    // Beside the bit column the description wraps at 59 characters.
    EXPECT_NE(page.find("\n                     A second line that is long enough to be wrapped at a blank\n"
                        "                     somewhere before the end.\n"),
              std::string::npos);
    // The overlap feature has its page, with its mark in the column.
    EXPECT_NE(page.find("\n \n           Bits 3:2  Mode High Bits\n"
                        "          [overlap]    modehigh = REG[10h-b3:2]\n"),
              std::string::npos)
        << page;
}

TEST_F(SmallDocument, ListValuesWithRangesDirectionsAndReservations) {
    // The current value 4 is shown by its read name, Busy, while the list gives both directions on
    // lines of their own. Indexes 1 to 3 share one entry and print as a range. The line break
    // inside the description is kept, and its second line wraps at 79 characters, which with the
    // prefix fills the 80 columns.
    EXPECT_EQ(FeaturePage(chip, "mode"),
              " Mode\n"
              " First line.\n"
              " A second line that is long enough to be wrapped at a blank somewhere before the\n"
              " end.\n"
              "   mode = REG[10h-b3:0]\n"
              "   mode = 4h (Busy)\n"
              " Possible Values:\n"
              "   0h = Off\n"
              "   1h-3h = Low\n"
              "   4h [ON READ]  = Busy\n"
              "   4h [ON WRITE] = Start\n"
              "   5h = Test [RESERVED]");
}

TEST_F(SmallDocument, AWordLongerThanTheLineIsCutWithoutLosingCharacters) {
    // The word has no blank to break at, so it is cut at the 79 characters left beside the prefix,
    // and the other 21 follow on the next line. The 110 characters compared are the title line and
    // these two lines with their prefixes and line ends.
    EXPECT_EQ(FeaturePage(chip, "byte").substr(0, 110), " Byte\n " + std::string(79, 'x') + "\n " + std::string(21, 'x') + "\n");
}

TEST_F(SmallDocument, EightBitWriteOnlyRegister) {
    // A register of eight bits has only the row for bits 7 to 0, which byte fills completely.
    // Since the register is write-only, the heading gives N/A although the document states a
    // default, and no current value is printed. The 200 characters end exactly after the first
    // line of the cell.
    EXPECT_EQ(RegisterPage(chip, 0x12).substr(0, 200),
              " REG[12h] Small Register [WRITEONLY]\n"
              " Default=N/A\n"
              " +--------+--------+--------+--------+--------+--------+--------+--------+\n"
              " |byte                                                                   |\n");
}

}  // namespace
