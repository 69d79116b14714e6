// M and DIAGNOSE without the controller: the chip model answers from the
// built-in configuration's register image.
#include <gtest/gtest.h>

#include <string>

#include "support/PtySession.h"

namespace {

// Feeds commands to the program as piped text or as an argument and searches the collected output
// for exact passages. NoCard supplies the options for each session, so a test that needs a further
// argument extends its own copy. No test writes a register first, so the expected figures come
// from the built-in configuration.
vorntest::SessionOptions NoCard() {
    vorntest::SessionOptions options;
    options.args = {"/nocard"};
    options.env["VORN_ADAPTER"] = "sim";
    return options;
}

TEST(NoCardSession, SummaryOfTheBuiltInConfiguration) {
    auto run = vorntest::RunPiped(NoCard(), "m\n");
    EXPECT_EQ(run.status, 0);
    // The figures depend on each other: 320 pixels at 3 bytes give the stride of 960, and 240 such
    // lines give 230400 bytes, which is 38400h, so the PIP window starts right behind the main
    // one.
    EXPECT_NE(run.output.find("\n=m\n\n"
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
                              "  PCLK         6.750 MHz SYSCLK/8\n"),
              std::string::npos)
        << run.output;
}

TEST(NoCardSession, DiagnoseFindsNothingAndTheRegisterPagesWork) {
    auto run = vorntest::RunPiped(NoCard(), "diagnose\ndiagn ?\n? 28\n");
    EXPECT_NE(run.output.find("\n=diagnose\nNo problems detected.\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\n diagn\n\n Check settings against chip rules.\n"), std::string::npos);
    // Current is F0h, which is 240 and matches the display height in the summary, while Default
    // stays at 1.
    EXPECT_NE(run.output.find("\n=? 28\n\n REG[28h] Vertical Display Height Register\n Default=0001h Current=00F0h\n"),
              std::string::npos)
        << run.output;
}

TEST(NoCardSession, OneShotCommand) {
    auto options = NoCard();
    // The command goes in after /nocard and the piped input is empty, so the result can only come
    // from the argument.
    options.args.push_back("diagnose");
    auto run = vorntest::RunPiped(options, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("No problems detected.\n"), std::string::npos) << run.output;
}

}  // namespace
