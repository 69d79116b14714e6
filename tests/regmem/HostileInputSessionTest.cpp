// Ordinary commands given hostile but possible input on the simulated board:
// each must give a clear error or do the sound thing, never crash or
// silently do something else.
#include <gtest/gtest.h>

#include <string>

#include "SessionHelpers.h"

namespace {

using regmemtest::OutputOf;
using regmemtest::RunOnSim;

TEST(HostileInput, EmptyDataListsAreInvalidDataParameters) {
    // F divided by the number of values; S matched everywhere.
    auto run = RunOnSim("f 0 l4 \"\"\nf8 0 l4 \"\" \"\"\ns 0 l10 \"\"\nf 0 l4 \"\" 5\nd 0 l4\n"
                        "x 20 1234\nxf 20 0 \"\"\nxfb 20 3 \"\" \"\"\nx 20\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(OutputOf(run.output, "f 0 l4 \"\""), "ERROR: '\"\"' isn't a valid data parameter.\n\n");
    EXPECT_EQ(OutputOf(run.output, "f8 0 l4 \"\" \"\""), "ERROR: '\"\"' isn't a valid data parameter.\n\n");
    EXPECT_EQ(OutputOf(run.output, "s 0 l10 \"\""), "ERROR: '\"\"' isn't a valid data parameter.\n\n");
    // An empty text beside a value is no fault: the value is the list.
    EXPECT_EQ(OutputOf(run.output, "d 0 l4"),
              "00000000:  05 05 05 05 -- -- -- --  -- -- -- -- -- -- -- --  '....------------'\n\n");  // F8 stays
    // The register fills likewise: XF with no values cycled for ever writing
    // nothing, XFB wrote an empty block; both reported success.
    EXPECT_EQ(OutputOf(run.output, "xf 20 0 \"\""), "ERROR: '\"\"' isn't a valid data parameter.\n\n");
    EXPECT_EQ(OutputOf(run.output, "xfb 20 3 \"\" \"\""), "ERROR: Invalid entry '\"\"'\n\n");
    EXPECT_EQ(OutputOf(run.output, "x 20").substr(0, 11), "[20] > 1234");
}

TEST(HostileInput, AccessesPastTheTopOfTheMapNeverReachAddressZero) {
    auto run = RunOnSim(
        "f8 0 l10 a5\n"
        "bar8 0 ffffff 11\nbar32 0 ffffff 22222222\nw32 fffffe 33333333\nf 1000000-8 l20 44\n"
        "f32 fffffff8 l20 55\nw32 fffffffc 66 77\n"
        "d 0 l10\nd fffff8 l10\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(OutputOf(run.output, "d 0 l10"),
              "00000000:  A5 A5 A5 A5 A5 A5 A5 A5  A5 A5 A5 A5 A5 A5 A5 A5  '................'\n\n");
    // What lies beyond FFFFFFh reads 0.
    EXPECT_EQ(OutputOf(run.output, "d fffff8 l10"),
              "00FFFFF0:  -- -- -- -- -- -- -- --  00 00 00 00 00 00 00 00  '--------........'\n"
              "01000000:  00 00 00 00 00 00 00 00  -- -- -- -- -- -- -- --  '........--------'\n\n");
}

TEST(HostileInput, RegisterBitNumbersOutsideTheRegisterAreRefused) {
    auto run = RunOnSim("x 20 1234\nset reg[20h-b16] 1\nset reg[20h-b32] 1\nset reg[20h-b100] 1\n"
                        "set reg[20h-b4294967297] 1\nset reg[20h-b15:14] 1\ncalc reg8[20h-b8]\nx 20\n");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string refused = "ERROR: Bit number is outside the register.\n\n";
    // The caret stands under the bit number (one column right for the "=" prompt).
    EXPECT_EQ(OutputOf(run.output, "set reg[20h-b16] 1"), "              ^\n" + refused);
    EXPECT_EQ(OutputOf(run.output, "set reg[20h-b32] 1"), "              ^\n" + refused);
    // However many digits: never a subtraction, never wrapped into range.
    EXPECT_EQ(OutputOf(run.output, "set reg[20h-b100] 1"), "              ^\n" + refused);
    EXPECT_EQ(OutputOf(run.output, "set reg[20h-b4294967297] 1"), "              ^\n" + refused);
    EXPECT_EQ(OutputOf(run.output, "calc reg8[20h-b8]").substr(OutputOf(run.output, "calc reg8[20h-b8]").find("ERROR")),
              refused);
    EXPECT_EQ(OutputOf(run.output, "set reg[20h-b15:14] 1"), "REG[20h-b15:14] <- 0001h (1t)\n\n");
    // Only the valid bit form wrote: bits 15..14 became 01.
    EXPECT_EQ(OutputOf(run.output, "x 20").substr(0, 11), "[20] > 5234");
}

TEST(HostileInput, NumbersThatWrapAt32BitsAreNoWindowNumber) {
    auto run = RunOnSim("bar 4294967296 0\nbar 100000000h 0\nbar 0 0\n");
    EXPECT_EQ(OutputOf(run.output, "bar 4294967296 0"), "ERROR: Invalid/missing argument.\n\n");
    EXPECT_EQ(OutputOf(run.output, "bar 100000000h 0"), "ERROR: Invalid/missing argument.\n\n");
    EXPECT_EQ(OutputOf(run.output, "bar 0 0").substr(0, 11), "BAR0 [00] >");
}

TEST(HostileInput, AWideConverterFieldKeepsEveryDigit) {
    auto run = RunOnSim("calc 1.sh_0255\ncalc 3Fh.si_0255\n");
    for (const char* line : {"calc 1.sh_0255", "calc 3Fh.si_0255"}) {
        SCOPED_TRACE(line);
        const std::string out = OutputOf(run.output, line);
        const std::size_t open = out.find('"'), close = out.rfind('"');
        ASSERT_NE(open, close) << out;
        const std::string text = out.substr(open + 1, close - open - 1);
        EXPECT_EQ(text.size(), 255u);
        EXPECT_EQ(text.substr(text.size() - 5), std::string(line).find(".sh") != std::string::npos ? "_0001" : "_1111");
    }
}

TEST(HostileInput, PseudoRegisterPagesShowTheConfigurationNotTheChip) {
    // FCh..FFh exist only in the configuration's register list: reading them
    // from the chip asserted on the odd index (ending VORN with 99) or showed
    // display memory.
    auto run = RunOnSim("w16 fe 1234\nw16 fc 5678\n? fd\n\n? fe\n? fc\n? ff\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("ASSERT"), std::string::npos) << run.output;
    for (const char* reg : {"? fd", "? fe", "? fc", "? ff"}) {
        SCOPED_TRACE(reg);
        const std::string page = OutputOf(run.output, reg);
        EXPECT_NE(page.find(" Default=0000h"), std::string::npos) << page;
        EXPECT_EQ(page.find("Current=1234h"), std::string::npos) << page;
        EXPECT_EQ(page.find("Current=5678h"), std::string::npos) << page;
    }
}

}  // namespace
