// Working at the prompt of the simulated board: registers, bit fields and
// features by name, prompts on a terminal, and scripts that use tokens.
#include <gtest/gtest.h>

#include <string>

#include "support/PtySession.h"
#include "support/SessionText.h"

namespace {

using vorntest::Has;
using vorntest::OnSim;
using vorntest::PtySession;
using vorntest::RunPiped;
using vorntest::SessionOptions;

// The lines share one session, so their order matters. Register 28h holds 14h when bits 3:2 are
// set to 3: 14h without those bits is 10h, and 3 shifted up by 2 is 0Ch, which makes the 1Ch that
// calc prints.
TEST(SimSession, RegistersAndFeaturesByName) {
    auto run = RunPiped(OnSim(),
                        "set hdp 320t\n"
                        "calc reg[24]\n"
                        "set $x reg[10]\n"
                        "set 28 14\n"
                        "set 28\n"
                        "set reg[28h-b3:2] 3\n"
                        "calc reg[28]\n"
                        "set reg[12h-b3:2]\n"
                        "set hdp 1017t\n"
                        "set rand 1; calc rand; calc rand; calc rand\n");
    EXPECT_EQ(run.status, 0);
    const std::string& out = run.output;
    // Piped lines are echoed after the "=" prompt, so a pattern that begins with the echo ties the
    // answer to the command that produced it.
    EXPECT_TRUE(Has(out, "\n=set hdp 320t\nhdp (REG[24h-b6:0]) <- 320\n")) << out;
    EXPECT_TRUE(Has(out, "\n=calc reg[24]\n28h (40t)\n")) << out;
    EXPECT_TRUE(Has(out, "\n=set $x reg[10]\n$x = ")) << out;
    EXPECT_TRUE(Has(out, "\n=set 28 14\nREG[28h] <- 0014h (20t)\n")) << out;
    EXPECT_TRUE(Has(out, "\n=set 28\nREG[28h] = 0014h (20t)\n")) << out;
    EXPECT_TRUE(Has(out, "\nREG[28h-b3:2] <- 0003h (3t)\n")) << out;
    EXPECT_TRUE(Has(out, "\n=calc reg[28]\n1Ch (28t)\n")) << out;
    EXPECT_TRUE(Has(out, "\n=set reg[12h-b3:2]\nREG[12h-b3:2] = ")) << out;
    // The field has seven bits and counts in eights, so the largest value is 127 * 8 = 1016 and
    // 1017 is just outside.
    EXPECT_TRUE(Has(out, "ERROR: Must be between 0 and 1016!\n")) << out;
    // The sequence is repeatable: from the seed 1, each number is the previous one times 16807,
    // modulo 2^31 - 1. So 16807 is followed by 16807 * 16807 = 282475249.
    EXPECT_TRUE(Has(out, "RAND = 1h (1t)\n41A7h (16807t)\n10D63AF1h (282475249t)\n60B7ACD9h (1622650073t)\n")) << out;
}

TEST(SimSession, SummaryAndHelpOfTheLiveChip) {
    // Two features are set on one line first, so that the summary has a known 320x240 to show and
    // the help page a known raw value, 28h.
    auto run = RunPiped(OnSim(), "set hdp 320t; set vdp 240t\nm\n? hdp\n");
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, "\n=m\n\n  DEVICES   [*ON]     WxHxBPP DESCRIPTION\n")) << out;
    EXPECT_TRUE(Has(out, "Display          320x240x")) << out;
    EXPECT_TRUE(Has(out, " ====================ONE=FEATURE=FOUND=WITH=AN=EXACT=MATCH=====================\n"
                         " Horizontal Display Period\n   hdp = REG[24h-b6:0] * 8\n   hdp = 28h * 8\n"
                         "   hdp = 140h (320 pixels)\n   hdp = MIN:0, MAX:1016\n"))
        << out;
}

TEST(SimSession, AssignmentsAndScriptTokens) {
    vorntest::TempDir dir;
    dir.Write("twice.txt",
              "' twice - doubles its argument into retval\n"
              "set retval arg[1].n*2\n");
    SessionOptions options = OnSim();
    // The script is called by its bare name, so the session has to start in the directory where
    // twice.txt was written.
    options.workDir = dir.path();
    // The exit status 51 of the shell command becomes the register's value, 33h. The argument 15
    // is hexadecimal, 21 decimal, so the script returns 42. ARGN exists only while a script runs,
    // hence the error at the prompt.
    auto run = RunPiped(options,
                        "reg[28] = shell \"exit 51\"\n"
                        "set 28\n"
                        "$r = twice 15\n"
                        "calc $r\n"
                        "calc argn\n");
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, "REG[28h] = 0033h (51t)\n")) << out;
    EXPECT_TRUE(Has(out, "\n=calc $r\n2Ah (42t)\n")) << out;
    EXPECT_TRUE(Has(out, "ERROR: ARGN does not exist (only in script files).\n")) << out;
}

TEST(SimSession, RegisterPromptOnATerminal) {
    PtySession session;
    ASSERT_TRUE(session.Start(OnSim()));
    // Waits for the prompt before typing, and so on after each step, so that keys are not sent
    // ahead of the question they answer.
    ASSERT_TRUE(session.Expect("\n=")) << session.Output();
    session.Type("set 28 f0\r");
    ASSERT_TRUE(session.Expect("REG[28h] <- 00F0h (240t)"));
    session.Type("set reg[28] .\r");
    // On the terminal lines end in \r\n, where the piped sessions above show a plain \n.
    ASSERT_TRUE(session.Expect("REG[28h] Vertical Display Height Register\r\n"
                               "      b9:0 Vertical Display Period = 240 lines\r\n"))
        << session.Pending();
    ASSERT_TRUE(session.Expect("Select bit location>")) << session.Pending();
    session.Type("\r");  // an empty answer ends quietly
    ASSERT_TRUE(session.Expect("\n=")) << session.Pending();
    EXPECT_FALSE(Has(session.Pending(), "ERROR"));

    session.Type("set 28 .\r");
    ASSERT_TRUE(session.Expect("Select bit location>"));
    // Bit 9 is the top bit of b9:0 and must still select vdp.
    session.Type("9\r");
    ASSERT_TRUE(session.Expect("=set vdp .\r\n")) << session.Pending();
    ASSERT_TRUE(session.Expect("New NUMB lines in decimal>")) << session.Pending();
    session.Type("140\r");
    ASSERT_TRUE(session.Expect("vdp (REG[28h-b9:0]) <- 140\r\n")) << session.Pending();
    session.Type("set 28\r");
    // The prompt took 140 as decimal, so the register shows 8Ch; the shorthand, which reads
    // hexadecimal, would have stored 140h.
    ASSERT_TRUE(session.Expect("REG[28h] = 008Ch (140t)")) << session.Pending();
    session.Type("q\r");
    EXPECT_EQ(session.WaitExit(), 0);
}

}  // namespace
