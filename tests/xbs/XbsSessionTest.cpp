// XBS through the real program on the simulated board: the first pass, the
// argument errors that touch nothing, a bit that changes (the TE status bit
// of a running panel timeline) among bits that do not, GPIO routing as the
// board's GPIO registers show it, and the ways the monitor ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LoggedSession.h"

namespace {

using simtest::ExpectOutputsWithoutWrites;
using simtest::Has;
using simtest::LoggedRun;
using simtest::OutputOf;
using vorntest::PtySession;
using Writes = std::vector<std::string>;

// Piped input: the blank after each monitor is the key that ends it.
TEST(Xbs, FirstPassReportsWholeRegistersAndZeroBits) {
    LoggedRun run({"x 2", "xbs r=2\n ", "XBS R32=40\n ", "xbs r8=11 r=20 b=0 b=3 R16:22 B:1\n ", "bitstatus r=0\n "});
    const std::string& out = run.output();
    ASSERT_EQ(run.status(), 0) << out;
    EXPECT_EQ(OutputOf(out, "x 2"), "[02] > 0050  0000-0000-0101-0000b  80t\n\n");
    // Once on the first pass, then only on a change (there is none).
    EXPECT_EQ(OutputOf(out, "xbs r=2"), "REG[02h]=0050 \n\n");
    // 32-bit reads yield 0: reported once, never again.
    EXPECT_EQ(OutputOf(out, "XBS R32=40"), "REG[40h]=00000000 \n\n");
    // Registers in the order given on one line; of the watched bits only those reading 0.
    EXPECT_EQ(OutputOf(out, "xbs r8=11 r=20 b=0 b=3 R16:22 B:1"), "REG[11h]=00 REG[20h-b0]=0 REG[20h-b3]=0 REG[22h-b1]=0 \n\n");
    EXPECT_EQ(OutputOf(out, "bitstatus r=0"), "REG[00h]=0000 \n\n");
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(run.Writes(i), Writes{}) << i;
}

TEST(Xbs, ArgumentErrorsTouchNothing) {
    ExpectOutputsWithoutWrites({
        {"xbs", "ERROR: Not enough arguments.\n\n"},
        {"xbs r=2 r=4 r=6 r=8 r=a", "ERROR: Too many registers to test (only 4 currently supported).\n\n"},
        {"xbs r=2 r=4 r=6 r=8 r=zz", "ERROR: Too many registers to test (only 4 currently supported).\n\n"},
        // A 16-bit register at an odd index would stop VORN in the HCL on every pass.
        {"xbs r=3", "ERROR: 'r=3' isn't valid register index (a 16-bit register's index is even).\n\n"},
        {"xbs r8=3 R16:21 b=1", "ERROR: 'R16:21' isn't valid register index (a 16-bit register's index is even).\n\n"},
        {"xbs r=zz", "ERROR: 'r=zz' isn't valid register index.\n\n"},
        {"xbs R16=", "ERROR: 'R16=' isn't valid register index.\n\n"},
        {"xbs b=1", "ERROR: A register must be specified first (using the R= arg).\n\n"},
        {"xbs g=1 r=2", "ERROR: A register must be specified first (using the R= arg).\n\n"},
        {"xbs r=20 b=0 b=1 b=2 b=3 g=5 b=4", "ERROR: Too many bits to test (only 4/reg currently supported).\n\n"},
        {"xbs r=20 b=x", "ERROR: 'b=x' isn't valid bit index.\n\n"},
        {"xbs r=20 b=16", "ERROR: 'b=16' isn't valid bit index.\n\n"},
        {"xbs r8=20 b=8", "ERROR: 'b=8' isn't valid bit index.\n\n"},
        {"xbs r=20 b=1 g=", "ERROR: 'g=' isn't valid GPIO index.\n\n"},
        {"xbs r=20 b=1 g=16", "ERROR: 'g=16' isn't valid GPIO index.\n\n"},
        // A G= routes the last B= of its register: before any, it is refused.
        {"xbs r=20 g=5 b=1", "ERROR: A bit must be specified first (using the B= arg).\n\n"},
        {"xbs r=20 b=1 r=22 g=5", "ERROR: A bit must be specified first (using the B= arg).\n\n"},
        {"xbs r=20 b=1 g=5 foo", "ERROR: 'foo' is not a valid argument.\n\n"},
        {"xbs r=20 x=1", "ERROR: 'x=1' is not a valid argument.\n\n"},
    });
}

TEST(Xbs, RoutedBitsDriveTheirGpioAndPrintNothing) {
    // REG[20h] bit 3 set, bit 0 clear; every pull-down on, every output low.
    LoggedRun run({"x 20 8", "x d4 ffff", "x d2 0", "xbs r=20 b=3 g=5 b=0\n ", "x d0", "x d2", "x d4"});
    const std::string& out = run.output();
    ASSERT_EQ(run.status(), 0) << out;
    EXPECT_EQ(OutputOf(out, "xbs r=20 b=3 g=5 b=0"), "REG[20h-b0]=0 \n\n");
    EXPECT_EQ(OutputOf(out, "x d0"), "[D0] > 0020  0000-0000-0010-0000b  32t\n\n");    // GPIO5 an output
    EXPECT_EQ(OutputOf(out, "x d4"), "[D4] > FFDF  1111-1111-1101-1111b 65503t\n\n");  // its pull-down off
    EXPECT_EQ(OutputOf(out, "x d2"), "[D2] > 0020  0000-0000-0010-0000b  32t\n\n");    // driven with bit 3
    const Writes monitor = run.Writes(3);
    ASSERT_GE(monitor.size(), 3u);
    EXPECT_EQ(monitor[0], "setbits16 00D0 20");
    EXPECT_EQ(monitor[1], "clearbits16 00D4 FFDF");
    for (std::size_t i = 2; i < monitor.size(); ++i) ASSERT_EQ(monitor[i], "x16 00D2 20") << i;  // every pass
}

TEST(Xbs, EndedInputEndsTheMonitor) {
    vorntest::TempDir dir;
    auto run = vorntest::RunPiped(simtest::Sim(dir), "xbs r=2\n", 20000);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "REG[02h]=0050 \n")) << run.output;
}

TEST(Xbs, HelpPageAndHelpSearch) {
    vorntest::TempDir dir;
    auto run = vorntest::RunPiped(simtest::Sim(dir), "xbs ?\n? bitstatus\n");
    const std::string help = OutputOf(run.output, "xbs ?");
    const std::string top = "\n XBS R[8|16|32]=index [B=bit [G=gpio]] [B=bit [G=gpio] ..] [R[..]=index ..]\n";
    EXPECT_EQ(help.substr(0, top.size()), top);
    EXPECT_TRUE(Has(help, " There is currently a limit of monitoring 4 registers and 4 bits/reg.\n")) << help;
    EXPECT_TRUE(Has(OutputOf(run.output, "? bitstatus"), " Register Bit Status command."));
}

// A panel timeline of about 40 frames a second (320 x 240, 4 MHz pixel
// clock): the TE status bit (REG[22h] bit 7) is high in each vertical
// non-display period (TE function 1); bit 0 (panel output on) stays set.
const char* const kRunningPanel[] = {"x 24 28", "x 26 40", "x 28 f0", "x 2a 10", "x 22 21"};

class XbsLive : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& args = {}) {
        vorntest::SessionOptions options = simtest::Sim(dir);
        options.args = args;
        ASSERT_TRUE(session.Start(options));
        ASSERT_TRUE(session.Expect("\n="));
        for (const char* command : kRunningPanel) {
            session.Type(std::string(command) + "\r");
            ASSERT_TRUE(session.Expect("\n=")) << session.Pending();
        }
    }
    // Runs the monitor until it has printed each of `reports` in turn (no
    // matter how long the machine takes), then ends it with a key; what it printed.
    std::string Monitor(const std::string& command, const std::vector<std::string>& reports) {
        const std::size_t before = session.Output().size();
        session.Type(command + "\r");
        EXPECT_TRUE(session.Expect(command + "\r\n"));
        for (const std::string& report : reports) {
            const bool seen = session.Expect(report, 10000);
            EXPECT_TRUE(seen) << report << session.Pending();
            if (!seen) break;
        }
        session.Type(" ");
        EXPECT_TRUE(session.Expect("\n=")) << session.Pending();
        return session.Output().substr(before);
    }
    vorntest::TempDir dir;
    PtySession session;
};

TEST_F(XbsLive, AChangingBitIsReportedEachTimeAndASteadyOneNever) {
    Start();
    std::vector<std::string> reports;
    for (int i = 0; i < 3; ++i) {
        reports.push_back("REG[22h-b7]=1 ");
        reports.push_back("REG[22h-b7]=0 ");
    }
    const std::string out = Monitor("xbs r=22 b=0 b=7", reports);
    std::vector<char> states;
    for (std::size_t at = out.find("REG[22h-b7]="); at != std::string::npos; at = out.find("REG[22h-b7]=", at + 1))
        states.push_back(out[at + 12]);
    ASSERT_GE(states.size(), 6u) << out;
    for (std::size_t i = 1; i < states.size(); ++i) EXPECT_NE(states[i], states[i - 1]) << out;  // each a change
    EXPECT_FALSE(Has(out, "b0]")) << out;
    EXPECT_TRUE(Has(out, "REG[22h-b7]=1 \r\n")) << out;
    session.Type("q\r");
    EXPECT_EQ(session.WaitExit(), 0);
}

TEST_F(XbsLive, ARoutedGpioFollowsTheBit) {
    Start({"/debug:w"});
    // The same bit once routed and once on the screen: the screen shows when
    // the bit has been both high and low, and the routed one prints nothing.
    const std::string out = Monitor("xbs r=22 b=7 g=3 b=7", {"REG[22h-b7]=1 ", "REG[22h-b7]=0 "});
    EXPECT_FALSE(Has(out, "REG[22h-b7]=0 REG")) << out;
    EXPECT_FALSE(Has(out, "REG[22h-b7]=1 REG")) << out;
    session.Type("q\r");
    ASSERT_EQ(session.WaitExit(), 0);
    const std::string log = dir.Read("debug.log");
    EXPECT_TRUE(Has(log, "setbits16 00D0 08\n")) << log.substr(0, 2000);
    EXPECT_TRUE(Has(log, "x16 00D2 08\n")) << log.substr(0, 2000);
    EXPECT_TRUE(Has(log, "x16 00D2 00\n")) << log.substr(0, 2000);
}

}  // namespace
