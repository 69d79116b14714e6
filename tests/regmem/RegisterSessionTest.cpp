// X/XA/XB, XF, XFB, XR, XRB and BAR through the program on the simulated board.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SessionHelpers.h"

namespace {

using regmemtest::OutputOf;
using regmemtest::RunOnSim;
using vorntest::Count;


TEST(Register, ReadsAndWritesInEveryWidth) {
    auto run = RunOnSim("x 40 1234\nx16 40\nx8 41\nx\nx8 41 abc\nx16 40\nx32 40 5\nx32 40\nx16 40\n");
    const std::string& out = run.output;
    EXPECT_EQ(OutputOf(out, "x 40 1234"), "[40] < 1234\n\n");
    EXPECT_EQ(OutputOf(out, "x16 40"), "[40] > 1234  0001-0010-0011-0100b 4660t\n\n");
    EXPECT_EQ(OutputOf(out, "x8 41"), "[41] > 12  00010010b  18t\n\n");
    EXPECT_EQ(OutputOf(out, "x"), "[41] > 12  00010010b  18t\n\n");  // index and 8 bits kept
    EXPECT_EQ(OutputOf(out, "x8 41 abc"), "[41] < BC\n\n");        // truncated to the unit
    EXPECT_EQ(OutputOf(out, "x16 40", 1), "[40] > BC34  1011-1100-0011-0100b 48180t\n\n");
    // 32-bit register accesses are not supported: the write is dropped, reads give 0.
    EXPECT_EQ(OutputOf(out, "x32 40 5"), "[40] < 00000005\n\n");
    EXPECT_EQ(OutputOf(out, "x32 40"), "[40] > 00000000  0000-0000-0000-0000-0000-0000-0000-0000b 0t\n\n");
    EXPECT_EQ(OutputOf(out, "x16 40", 2), "[40] > BC34  1011-1100-0011-0100b 48180t\n\n");
}

TEST(Register, AnIndexResetsTheUnitTo16Bits) {
    // X 11 reads index 11h as 16 bits, which the HCL refuses at its assertion prompt.
    auto run = RunOnSim("x8 11\nx 11\nn\n");
    EXPECT_NE(OutputOf(run.output, "x 11").find("ASSERT - seReadReg16() Index must be even."), std::string::npos)
        << run.output;
}

TEST(Register, ArgumentErrors) {
    auto run = RunOnSim("xa 10\nxb 1\nx zz\nx 10 zz\nx 20 7\nx 20\n");
    const std::string& out = run.output;
    for (const char* command : {"xa 10", "xb 1", "x zz", "x 10 zz"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(OutputOf(out, command), "ERROR: Invalid/missing argument.\n\n");
    }
    EXPECT_EQ(OutputOf(out, "x 20"), "[20] > 0007  0000-0000-0000-0111b   7t\n\n");  // remembered, not the bad index
}

TEST(Register, ListingsEightItemsToALine) {
    auto run = RunOnSim("x 10 1234\nxa\nxb\n");
    const std::string& out = run.output;
    const std::string full = OutputOf(out, "xa");
    EXPECT_EQ(full.substr(0, 31), "\nProduct Information Registers\n") << full;
    EXPECT_NE(full.find("\nClock Configuration Registers\n10=1234 "), std::string::npos) << full;

    const std::string brief = OutputOf(out, "xb");
    EXPECT_EQ(brief.find("Registers"), std::string::npos);
    EXPECT_NE(brief.find(" 10=1234 "), std::string::npos) << brief;
    std::istringstream lines(brief);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) rows.push_back(line);
    ASSERT_GE(rows.size(), 2u) << brief;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        EXPECT_EQ(rows[i].size(), 8u * 8 - 1);  // "ii=vvvv" eight times, blank between
        EXPECT_EQ(Count(rows[i], "="), 8);
    }
    EXPECT_LE(Count(rows.back(), "="), 8);
    // The same items in both listings.
    EXPECT_EQ(Count(full, "="), Count(brief, "="));
}

TEST(RegisterFill, WritesThePatternEveryCycle) {
    auto run = RunOnSim("xf16 20 3 1 2\nx 20\nxf 20 1 \"AB\"\nx 20\nxf 20 1\nxf zz 1 1\nxf 20 zz 1\nxf 20 1 zz\nxf24 20 1 1\n");
    const std::string& out = run.output;
    EXPECT_EQ(OutputOf(out, "xf16 20 3 1 2"),
              "\n\rCycle:00000001   REG[0020] < 0001 0002\rCycle:00000002   REG[0020] < 0001 0002"
              "\rCycle:00000003   REG[0020] < 0001 0002\n\n");
    EXPECT_EQ(OutputOf(out, "x 20"), "[20] > 0002  0000-0000-0000-0010b   2t\n\n");
    EXPECT_EQ(OutputOf(out, "x 20", 1), "[20] > 0042  0000-0000-0100-0010b  66t\n\n");
    EXPECT_EQ(OutputOf(out, "xf 20 1"), "ERROR: Not enough arguments.\n\n");
    EXPECT_EQ(OutputOf(out, "xf zz 1 1"), "ERROR: 'zz' isn't a valid register index.\n\n");
    EXPECT_EQ(OutputOf(out, "xf 20 zz 1"), "ERROR: 'zz' isn't a valid length.\n\n");
    EXPECT_EQ(OutputOf(out, "xf 20 1 zz"), "ERROR: 'zz' isn't a valid data parameter.\n\n");
}

TEST(RegisterFillBurst, BuildsTheBlockThenWritesIt) {
    auto run = RunOnSim("xfb8 20 2 55 \"A\"\nxfb16 20 2 1234 5678\nx 20\nxfb 20 zz 1\nxfb 20 1 zz\n");
    const std::string& out = run.output;
    EXPECT_EQ(OutputOf(out, "xfb8 20 2 55 \"A\""),
              "\n\rCycle:00000001   REG[0020] < 55 41\n\rCycle:00000002   REG[0020] < 55 41\n\n");
    EXPECT_EQ(OutputOf(out, "x 20"), "[20] > 5678  0101-0110-0111-1000b 22136t\n\n");
    EXPECT_EQ(OutputOf(out, "xfb 20 zz 1"), "ERROR: 'zz' isn't a valid cycle count.\n\n");
    EXPECT_EQ(OutputOf(out, "xfb 20 1 zz"), "ERROR: Invalid entry 'zz'\n\n");
}

TEST(RegisterFillBurst, AWaitingKeyStopsBuildingAfter256Cycles) {
    // Count 0 means FFFFFh cycles; the next line is already waiting, so the
    // building stops after cycle 256 and only the cycles built are written.
    auto run = RunOnSim("xfb8 20 0 55\nx 20\n");
    const std::string built = OutputOf(run.output, "xfb8 20 0 55");
    EXPECT_EQ(Count(built, "\rCycle:"), 256) << run.output.substr(0, 2000);
    EXPECT_NE(built.find("\rCycle:00000100   REG[0020] < 55\n"), std::string::npos);
    // 8-bit units reach the low byte, as XF8 does.
    EXPECT_EQ(OutputOf(run.output, "x 20"), "[20] > 0055  0000-0000-0101-0101b  85t\n\n");
}

TEST(RegisterBlocks, EndedInputCutsOnlyTheEndlessCounts) {
    // Commands from a script while input has ended: no key was pressed, so a
    // given count is built and shown in full; count 0 ("for ever") still
    // stops after 256, as it would for a waiting key.
    vorntest::TempDir dir;
    dir.Write("counts.txt", "xfb16 20 400 1 2\nxrb16 20 300\nxfb8 20 0 55\n");
    vorntest::SessionOptions options;
    options.env["VORN_ADAPTER"] = "sim";
    options.workDir = dir.path();
    auto run = vorntest::RunPiped(options, "counts\n");
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 2000);
    const std::string built = OutputOf(run.output, "xfb16 20 400 1 2");
    EXPECT_EQ(Count(built, "\rCycle:"), 0x400);
    EXPECT_NE(built.find("\rCycle:00000400   REG[0020] < 0001 0002\n"), std::string::npos);
    EXPECT_EQ(Count(OutputOf(run.output, "xrb16 20 300"), ": REG[0020]=0002"), 0x300);
    EXPECT_EQ(Count(OutputOf(run.output, "xfb8 20 0 55"), "\rCycle:"), 256);
}

TEST(RegisterReread, ReadsTheCountOfTimes) {
    auto run = RunOnSim("x 10 1234\nxr 10 3\nxr8 11 2\nxr\nxr zz\nxr 10 zz\nverbose out=off\nxr 10 3\n");
    const std::string& out = run.output;
    EXPECT_EQ(OutputOf(out, "xr 10 3"),
              "\n         1: REG[0010h]=1234h\n         2: REG[0010h]=1234h\n         3: REG[0010h]=1234h\n\n");
    EXPECT_EQ(OutputOf(out, "xr8 11 2"), "\n         1: REG[0011h]=12h\n         2: REG[0011h]=12h\n\n");
    EXPECT_EQ(OutputOf(out, "xr"), "ERROR: Not enough arguments.\n\n");
    EXPECT_EQ(OutputOf(out, "xr zz"), "ERROR: 'zz' isn't a valid register index.\n\n");
    EXPECT_EQ(OutputOf(out, "xr 10 zz"), "ERROR: 'zz' isn't a valid length.\n\n");
    EXPECT_EQ(OutputOf(out, "xr 10 3", 1), "\n\n");  // OUT silenced: read without printing
}

TEST(RegisterReread, ACountOf0ReadsUntilEscAtThePagePause) {
    auto run = RunOnSim("h 5\nxr 10 0\n\x1bh 0\nx 10 0\n");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string reads = OutputOf(run.output, "xr 10 0");
    EXPECT_GE(Count(reads, ": REG[0010h]="), 3) << run.output;
    EXPECT_LE(Count(reads, ": REG[0010h]="), 5) << run.output;
    EXPECT_EQ(OutputOf(run.output, "x 10 0"), "[10] < 0000\n\n");  // the program went on
}

TEST(RegisterReread, EndlessLoopsEndWhenInputHasEnded) {
    // Nobody is left to press ESC: XR and XF with a count of 0 stop instead of running for ever.
    for (const char* line : {"xr 10 0\n", "xf 10 0 5\n"}) {
        vorntest::SessionOptions options;
        options.env["VORN_ADAPTER"] = "sim";
        auto run = vorntest::RunPiped(options, line);  // no Q after it: input simply ends
        EXPECT_EQ(run.status, 0) << line << run.output.substr(0, 400);
    }
}

TEST(RegisterRereadBurst, ShowsEveryValueRead) {
    auto run = RunOnSim("x 10 1234\nxrb8 10 3\nxrb16 10 2\nxrb 10 zz\nxrb32 10 2\n");
    const std::string& out = run.output;
    EXPECT_EQ(OutputOf(out, "xrb8 10 3"),
              "\n       1: REG[0010]=34\n       2: REG[0010]=34\n       3: REG[0010]=34\n\n");  // as XR8 reads
    EXPECT_EQ(OutputOf(out, "xrb16 10 2"), "\n       1: REG[0010]=1234\n       2: REG[0010]=1234\n\n");
    EXPECT_EQ(OutputOf(out, "xrb 10 zz"), "ERROR: 'zz' isn't a valid cycle count.\n\n");
    // The HCL refuses 32-bit block reads; nothing unread is shown.
    const std::string wide = OutputOf(out, "xrb32 10 2");
    EXPECT_NE(wide.find("not supported"), std::string::npos) << wide;
    EXPECT_EQ(wide.find("REG["), std::string::npos) << wide;
}

TEST(Bar, ReachesTheRawWindowOfTheBoard) {
    auto run = RunOnSim("bar8 0 10 77\nbar 0\nbar 6\nbar 1 0\nn\n");
    const std::string& out = run.output;
    EXPECT_EQ(OutputOf(out, "bar8 0 10 77"), "BAR0 [10] < 77\n\n");
    EXPECT_EQ(OutputOf(out, "bar 0"), "BAR0 [10] > 77  01110111b 119t\n\n");
    EXPECT_EQ(OutputOf(out, "bar 6"), "ERROR: Invalid/missing argument.\n\n");
    // Only window 0 exists on the adapter: the HCL asserts.
    EXPECT_NE(OutputOf(out, "bar 1 0").find("ASSERT - "), std::string::npos) << out;
}

TEST(Help, RegisterPages) {
    auto run = RunOnSim("x ?\nxfb16 ?\nxr ?\n");
    const std::string& out = run.output;
    EXPECT_EQ(OutputOf(out, "x ?").substr(0, 60), std::string("\n XA\n XB\n X8  [Index [Data]]\n X16 [Index [Data]]\n X32 [Index [Data]]\n\n").substr(0, 60));
    EXPECT_NE(OutputOf(out, "xfb16 ?").find("\n xfb   Index Cycles Data1 [Data2 Data3 Data4 ...]\n xfb8  Index"),
              std::string::npos);
    EXPECT_NE(OutputOf(out, "xr ?").find(" xr32 Index [Cycles]\n\n Read specified register for specified amount of times.\n"),
              std::string::npos);
}

}  // namespace
