// The chip model inside the program: feature writes on the simulated board
// are read-modify-writes of the whole register; with /nocard the model works
// on the register image of the built-in configuration.
#include <gtest/gtest.h>

#include <string>

#include "support/PtySession.h"
#include "support/SessionText.h"

namespace {

using vorntest::Has;
using vorntest::RunPiped;
using vorntest::SessionOptions;

// Each feature write is checked by printing the register before and after it in one session, so
// the order of the commands matters: every step starts from the bits the previous one left.
TEST(Program, FeatureWritesOnTheSimulatedBoardKeepTheOtherBits) {
    SessionOptions options;
    options.env["VORN_ADAPTER"] = "sim";
    auto run = RunPiped(options,
                        "set reg[40] 118\n"
                        "set format \"RGB 5:6:5\"\n"
                        "set reg[40]\n"
                        "set rot 180t\n"
                        "set reg[40]\n"
                        "set reg[62] 0040\n"
                        "set alphastep 8\n"
                        "set reg[62]\n"
                        "set saddr 12345\n"
                        "set reg[42]\n"
                        "set reg[44]\n"
                        "q\n");
    EXPECT_EQ(run.status, 0);
    const std::string& out = run.output;
    // The format goes into bits 2:0, turning 0118h into 0119h. The rotation then clears bit 3,
    // giving 0111h with the format kept.
    EXPECT_TRUE(Has(out, "\n=set reg[40]\nREG[40h] = 0119h (281t)\n")) << out;
    EXPECT_TRUE(Has(out, "\n=set reg[40]\nREG[40h] = 0111h (273t)\n")) << out;
    // The step named 8 has raw value 3 and goes above the low byte, so 0040h becomes 0340h.
    EXPECT_TRUE(Has(out, "\n=set reg[62]\nREG[62h] = 0340h (832t)\n")) << out;
    // The address 12345h is spread over two registers: the low 16 bits here, the remaining 1 in
    // 44h.
    EXPECT_TRUE(Has(out, "\n=set reg[42]\nREG[42h] = 2345h (9029t)\n")) << out;
    EXPECT_TRUE(Has(out, "\n=set reg[44]\nREG[44h] = 0001h (1t)\n")) << out;
}

// Register 10h shows the configured 0001h beside its default 0000h, while 02h is not in the list
// and shows its default twice. The clocks fit together too: 54 MHz is 54 times 1 MHz, and 6.75 MHz
// is an eighth of it.
TEST(Program, WithoutTheControllerTheModelReadsTheConfiguredImage) {
    SessionOptions options;
    options.args = {"/nocard"};
    auto run = RunPiped(options, "? 10\n? 02\nset pllclk\nset plloutclk\nset pclk\nq\n");
    EXPECT_EQ(run.status, 0);
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, " REG[10h] PLL Setting Register 0\n Default=0000h Current=0001h\n")) << out;
    EXPECT_TRUE(Has(out, " REG[02h] Product Code Register [READONLY]\n Default=0050h Current=0050h\n")) << out;
    EXPECT_TRUE(Has(out, "pllclk (CODE) = F4240h (1.000 MHz)\n")) << out;
    EXPECT_TRUE(Has(out, "plloutclk (CODE) = 337F980h (54.000 MHz)\n")) << out;
    EXPECT_TRUE(Has(out, "pclk (CODE) = 66FF30h (6.750 MHz)\n")) << out;
}

}  // namespace
