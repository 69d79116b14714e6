// The one-screen summary, the diagnosis, and the M and DIAGNOSE commands.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "chipdef/ChipDef.h"
#include "hcl/HclData.h"
#include "shell/InfoCommands.h"
#include "support/CaptureOutput.h"
#include "tests/tokens/FakeChip.h"

namespace {

// The tests here compare whole report texts with fixed strings, so a changed blank or column in a
// report shows up as a failure. A ChipDef made from seHclData gives the built-in settings; a
// FakeController together with the registers in Fake().regs stands for a live chip, which
// chipdef::TheChipDef() then reads. The command tests send the same reports through the shell
// handlers and catch what is printed. The numbers in this text hang together: 320 pixels of 3
// bytes give stride 960, and 240 such lines end at 38400h, where the PIP window begins.
const char* const kBuiltInSummary =
    "  DEVICES   [*ON]     WxHxBPP DESCRIPTION\n"
    "  --------------- ----------- -------------------------------------------------\n"
    " *Display          320x240x24 Active TFT\n"
    " \n"
    "  DIMENSIONS          WxHxBPP STRIDE START   SADDR\n"
    "  --------------- ----------- ------ ------- ----------------------------------\n"
    " *Main Window      320x240x24    960 N/A     00000000h\n"
    " *PIP Window         64x64x24    192 160,0   00038400h\n"
    " \n"
    "  CLOCKS     FREQ        SOURCE\n"
    "  ---------- ----------- ------------------------------------------------------\n"
    "  SYSCLK      54.000 MHz PLL\n"
    "  PCLK         6.750 MHz SYSCLK/8\n";

TEST(Summary, BuiltInConfigurationNotLive) {
    ChipDef chip(seHclData);
    EXPECT_EQ(std::string(chip.GetSummary(" ")), kBuiltInSummary);
}

// Searches start at a line break, so the character after it is the mark column: a blank for off, a
// star for on. The depth after "320x240x" is left open because no register here sets it.
TEST(Summary, FollowsTheLiveChip) {
    vorntest::FakeController controller(true);
    auto& regs = vorntest::Fake().regs;
    regs[0x22] = 0x0000;  // panel output off
    regs[0x20] = 0x0000;  // STN
    regs[0x24] = 40;      // 320 pixels
    regs[0x28] = 240;
    regs[0x62] = 0;       // alpha 0: the PIP window is not marked
    const std::string s = chipdef::TheChipDef().GetSummary("");
    EXPECT_NE(s.find("\n Display          320x240x"), std::string::npos) << s;
    EXPECT_NE(s.find("Passive Panel\n"), std::string::npos) << s;
    EXPECT_NE(s.find("\n*Main Window"), std::string::npos) << s;
    EXPECT_NE(s.find("\n PIP Window"), std::string::npos) << s;
    // Register 62h is the one thing changed between the two summaries, so the new star shows that
    // GetSummary reads the registers again on each of these calls.
    regs[0x62] = 1;
    EXPECT_NE(std::string(chipdef::TheChipDef().GetSummary("")).find("\n*PIP Window"), std::string::npos);
}

TEST(Diagnose, BuiltInConfigurationHasNoProblems) {
    ChipDef chip(seHclData);
    // Starting with "x" makes the empty result meaningful: Diagnose has to write the terminator
    // even when it reports nothing.
    char text[kErrDiagnoseSize] = "x";
    EXPECT_EQ(chip.Diagnose(text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST(Diagnose, StrayBitsAndReservedSettings) {
    vorntest::FakeController controller(true);
    auto& regs = vorntest::Fake().regs;
    char text[kErrDiagnoseSize];

    regs[0x20] = 0x4000;  // bit 14 belongs to no feature
    EXPECT_GT(chipdef::TheChipDef().Diagnose(text, sizeof text), 0);
    EXPECT_STREQ(text, "WARNING: REG[20h] bit 14 should not be set (should be zero).\n");

    // C010h sets bits 15, 14 and 4. The text lists them in rising order and joins neighbours into
    // the range 15:14, and the reserved setting comes ahead of the stray bits.
    regs[0x20] = 0xC010;
    regs[0x40] = 0x0003;  // format 3 is no value of the list
    const int n = chipdef::TheChipDef().Diagnose(text, sizeof text);
    EXPECT_STREQ(text,
                 "WARNING: Main Layer Color Format (REG[40h-b2:0]) is set to RESERVED setting of 3.\n"
                 "WARNING: REG[20h] bits 4, 15:14 should not be set (should be zero).\n");
    EXPECT_EQ(n, static_cast<int>(std::strlen(text)));

    // A small buffer cuts the text and is never overrun.
    char small[24];
    std::memset(small, '#', sizeof small);
    // The size passed is 20 although the array holds 24, which leaves marked bytes behind the
    // limit. 19 characters and the terminator fill indexes 0 to 19, so index 20 must still hold
    // '#'.
    const int cut = chipdef::TheChipDef().Diagnose(small, 20);
    EXPECT_EQ(cut, 19);
    EXPECT_EQ(std::string(small), "WARNING: Main Layer");
    EXPECT_EQ(small[20], '#');
}

class Commands : public ::testing::Test {
protected:
    std::unique_ptr<ArgVector> argv = std::make_unique<ArgVector>();
    Value result;

    // Word 0 is the command name itself, so n counts it too. The handler's verdict goes out
    // through ok, while the printed text is the return value.
    std::string Run(bool (*handler)(int, ArgVector&, Value&), std::initializer_list<const char*> words, bool* ok) {
        argv->Clear();
        int n = 0;
        for (const char* w : words) std::snprintf((*argv)[n++], kArgWordSize, "%s", w);
        vorntest::CaptureOutput capture;
        *ok = handler(n, *argv, result);
        return capture.Take();
    }
};

TEST_F(Commands, ModeShowsTheSummaryAndIgnoresWords) {
    console::Output().consoleMask = 15;
    bool ok = false;
    EXPECT_EQ(Run(shell::CmdMode, {"m"}, &ok), std::string("\n") + kBuiltInSummary);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Run(shell::CmdMode, {"m", "?"}, &ok), std::string("\n") + kBuiltInSummary);
}

TEST_F(Commands, Diagnose) {
    console::Output().consoleMask = 15;
    bool ok = false;
    EXPECT_EQ(Run(shell::CmdDiagnose, {"diagn"}, &ok), "No problems detected.\n");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Run(shell::CmdDiagnose, {"diagn", "?"}, &ok), "\n diagn\n\n Check settings against chip rules.\n");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Run(shell::CmdDiagnose, {"diagnose", "now"}, &ok), "ERROR: This command doesn't support any arguments.\n");
    EXPECT_FALSE(ok);

    // The controller is created this late so that the runs above see the built-in settings. A
    // reported problem still counts as a successful command, hence ok stays true.
    vorntest::FakeController controller(true);
    vorntest::Fake().regs[0x20] = 0x4000;
    EXPECT_EQ(Run(shell::CmdDiagnose, {"diagnose"}, &ok), "WARNING: REG[20h] bit 14 should not be set (should be zero).\n");
    EXPECT_TRUE(ok);
}

}  // namespace
