// L, L1, L2, L1A, L2A through the real program on the simulated board: read,
// write and the "." form, the argument errors that write nothing, the dump
// and its pager, INIT/ZERO with their one-component forms, and CYCLE driven
// by keys on a terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/LoggedSession.h"

namespace {

using vorntest::PtySession;
using simtest::ExpectOutputsWithoutWrites;
using simtest::Has;
using simtest::LoggedRun;
using simtest::OutputOf;
using Writes = std::vector<std::string>;

// "       L1[0C] > 12  34  56\n\n" for a read of entry `index`.
std::string ReadLine(int table, int index, uint32_t entry) {
    char line[64];
    std::snprintf(line, sizeof line, "       L%d[%02X] > %02X  %02X  %02X\n\n", table, index,
                  static_cast<unsigned>(entry >> 16 & 0xFF), static_cast<unsigned>(entry >> 8 & 0xFF),
                  static_cast<unsigned>(entry & 0xFF));
    return line;
}

TEST(Lut, WriteReadAndTheDotForm) {
    LoggedRun run({"L1 0C 12 34 56", "l1 0c", "L1 0C . 34 .", "l1 0c . . .", "l1 0c 1ff . 2", "l1 0c", "l2 0c"});
    const std::string& out = run.output();
    ASSERT_EQ(run.status(), 0) << out;
    EXPECT_EQ(OutputOf(out, "L1 0C 12 34 56"), "       L1[0C] < 12  34  56\n\n");
    EXPECT_EQ(OutputOf(out, "l1 0c"), ReadLine(1, 0x0C, 0x123456));
    EXPECT_EQ(run.Writes(0), Writes{"w32 60030 123456"});
    // "." keeps that component of the entry as it is.
    EXPECT_EQ(OutputOf(out, "L1 0C . 34 ."), "       L1[0C] < 12  34  56\n\n");
    EXPECT_EQ(OutputOf(out, "l1 0c . . ."), "       L1[0C] < 12  34  56\n\n");
    // Only the low eight bits of a component count.
    EXPECT_EQ(OutputOf(out, "l1 0c 1ff . 2"), "       L1[0C] < FF  34  02\n\n");
    EXPECT_EQ(OutputOf(out, "l1 0c", 1), ReadLine(1, 0x0C, 0xFF3402));
    EXPECT_EQ(OutputOf(out, "l2 0c"), ReadLine(2, 0x0C, 0));  // the other table is untouched
}

TEST(Lut, ArgumentErrorsWriteNothing) {
    ExpectOutputsWithoutWrites({
        {"L1 100", "ERROR: LUT index is greater than FF.\n\n"},
        {"L1 100 1 2 3", "ERROR: LUT index is greater than FF.\n\n"},
        {"L1 zz", "ERROR: Invalid parameter for L command.\n\n"},
        {"L1 0C FF", "ERROR: Require all three arguments (red green blue) for L command.\n"},
        {"L1 0C FF FF", "ERROR: Require all three arguments (red green blue) for L command.\n"},
        {"L1 0C 1 zz .", "ERROR: Invalid color parameters for L command.\n"},
        {"L1 0C . . zz", "ERROR: Invalid color parameters for L command.\n"},
        {"L 0C 1 2 3", "ERROR: A LUT wasn't specified (1 or 2?).\n\n"},
        {"L", "ERROR: A LUT wasn't specified (1 or 2?).\n\n"},
        {"L1A 5", "ERROR: A LUT wasn't specified (1 or 2?).\n\n"},
        {"L1", "L command requires index.\n\n"},
        {"L2 initpurple", "ERROR: Invalid parameter for L command.\n\n"},
    });
}

TEST(Lut, DumpShowsEightEntriesALine) {
    LoggedRun run({"x 50 0", "l2 init", "l2 9 a b c", "L2A"});
    const std::string dump = OutputOf(run.output(), "L2A");
    ASSERT_GE(dump.size(), 2u * 71 + 1);
    EXPECT_EQ(dump.substr(0, 2 * 71 + 1),
              "\nL2[00]  000000  010101  020202  030303  040404  050505  060606  070707"
              "\nL2[08]  080808  0A0B0C  0A0A0A  0B0B0B  0C0C0C  0D0D0D  0E0E0E  0F0F0F\n");
    EXPECT_TRUE(Has(dump, "\nL2[F8]  F8F8F8  F9F9F9  FAFAFA  FBFBFB  FCFCFC  FDFDFD  FEFEFE  FFFFFF\n\n")) << dump;
    EXPECT_EQ(dump.size(), 32u * 71 + 2);
}

TEST(Lut, EscAtThePagePauseEndsTheDump) {
    PtySession session;
    vorntest::TempDir dir;
    ASSERT_TRUE(session.Start(simtest::Sim(dir)));
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("h 5\r");
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("l1a\r");
    ASSERT_TRUE(session.Expect("-- more [ESC to exit] --")) << session.Pending();
    session.Type("\x1b");
    ASSERT_TRUE(session.Expect("\n=")) << session.Pending();
    EXPECT_FALSE(Has(session.Output(), "L1[F8]"));
    session.Type("q\r");
    EXPECT_EQ(session.WaitExit(), 0);
}

TEST(Lut, InitFollowsTheLayerFormat) {
    LoggedRun run({"l1 5 1 2 3", "x 40 2", "l1 init", "l1 5", "l1 initred", "l1 5", "x 40 1", "l1 init", "l1 1f",
                   "l1 3f", "l1 40", "x 40 0", "l1 initgreen", "l1 40", "l1 initblue", "l1 41"});
    const std::string& out = run.output();
    // 8-bit mono: INIT writes nothing, INITRED rewrites every entry unchanged.
    EXPECT_EQ(run.Writes(2), Writes{});
    EXPECT_EQ(OutputOf(out, "l1 5"), ReadLine(1, 5, 0x010203));
    EXPECT_EQ(run.Writes(4), Writes{"Write data 32 start addr: 60000, end addr: 60100, 256 units, first data 0h"});
    EXPECT_EQ(OutputOf(out, "l1 5", 1), ReadLine(1, 5, 0x010203));
    // 5:6:5: 64 entries, the rest left as they are.
    EXPECT_EQ(OutputOf(out, "l1 1f"), ReadLine(1, 0x1F, 0xFF7DFF));
    EXPECT_EQ(OutputOf(out, "l1 3f"), ReadLine(1, 0x3F, 0xFFFFFF));
    EXPECT_EQ(OutputOf(out, "l1 40"), ReadLine(1, 0x40, 0));
    // RGB 888: the grey ramp, one component at a time.
    EXPECT_EQ(OutputOf(out, "l1 40", 1), ReadLine(1, 0x40, 0x004000));
    EXPECT_EQ(OutputOf(out, "l1 41"), ReadLine(1, 0x41, 0x004141));
}

TEST(Lut, ZeroClearsAllOrOneComponent) {
    LoggedRun run({"x 50 0", "l2 init", "l2 zerogreen", "l2 80", "l2 zerored", "l2 81", "L2 ZERO", "l2 ff", "l1 ff"});
    const std::string& out = run.output();
    EXPECT_EQ(OutputOf(out, "l2 80"), ReadLine(2, 0x80, 0x800080));
    EXPECT_EQ(OutputOf(out, "l2 81"), ReadLine(2, 0x81, 0x000081));
    EXPECT_EQ(OutputOf(out, "l2 ff"), ReadLine(2, 0xFF, 0));
    EXPECT_EQ(OutputOf(out, "l1 ff"), ReadLine(1, 0xFF, 0));
}

TEST(Lut, HelpPageAndHelpSearch) {
    vorntest::TempDir dir;
    auto run = vorntest::RunPiped(simtest::Sim(dir), "l2a ?\n? l\n");
    const std::string help = OutputOf(run.output, "l2a ?");
    EXPECT_EQ(help.substr(0, 47), "\n L[1|2][A] Index [[Red Green Blue]|[Data]]\n\n R");
    EXPECT_TRUE(Has(help, "   L1 INIT                                   ' Initialize LUT1\n")) << help;
    EXPECT_TRUE(Has(OutputOf(run.output, "? l"), " Read/write Look-Up Table entries.\n"));
}

// CYCLE on a terminal: the arrows step, RETURN keeps stepping until a key.
class LutCycle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.Start(simtest::Sim(dir)));
        ASSERT_TRUE(session.Expect("\n="));
    }
    void Run(const std::string& command) {
        session.Type(command + "\r");
        ASSERT_TRUE(session.Expect("\n=")) << session.Pending();
    }
    // The entry as "l<table> <index>" reads it.
    uint32_t Entry(int table, int index) {
        char command[32];
        std::snprintf(command, sizeof command, "l%d %x\r", table, index);
        session.Type(command);
        char head[32];
        std::snprintf(head, sizeof head, "L%d[%02X] > ", table, index);
        EXPECT_TRUE(session.Expect(head)) << session.Pending();
        EXPECT_TRUE(session.Expect("\n=")) << session.Pending();
        unsigned r = 0, g = 0, b = 0;
        std::sscanf(session.Output().c_str() + session.Output().rfind(head) + std::string(head).size(), "%x %x %x", &r, &g,
                    &b);
        return r << 16 | g << 8 | b;
    }
    void StartCycle(const std::string& command) {
        session.Type(command + "\r");
        ASSERT_TRUE(session.Expect("Return to continue and other keys to exit\r\n")) << session.Pending();
    }
    vorntest::TempDir dir;
    PtySession session;
};

constexpr const char* kRight = "\x1b[C";
constexpr const char* kLeft = "\x1b[D";

TEST_F(LutCycle, ArrowsStepForwardAndBackward) {
    Run("x 50 0");
    Run("l2 init");  // ramp: entry i = i x 010101h
    StartCycle("l2 cycle");
    session.Type(kRight);
    session.Type(kRight);
    session.Type(kLeft);
    session.Type("q");  // any other key ends
    ASSERT_TRUE(session.Expect("\n="));
    EXPECT_EQ(Entry(2, 0), 0xFFFFFFu);  // one step forward: entry 0 holds the old last entry
    EXPECT_EQ(Entry(2, 1), 0x000000u);
    EXPECT_EQ(Entry(2, 0x80), 0x7F7F7Fu);
    EXPECT_EQ(Entry(1, 0), 0u);  // LUT1 was never programmed

    // One component only, over the 64 entries of a 5:6:5 layer.
    Run("x 50 5");
    Run("l2 init");
    StartCycle("L2 CYCLEBLUE");
    session.Type(kLeft);
    session.Type(" ");
    ASSERT_TRUE(session.Expect("\n="));
    EXPECT_EQ(Entry(2, 0), 0x000008u);    // blue of old entry 1, red and green of entry 0
    EXPECT_EQ(Entry(2, 0x3F), 0xFFFF00u); // blue of old entry 0
    EXPECT_EQ(Entry(2, 0x40), 0x3F3F3Fu); // beyond the 64 entries: as the first cycle left it
}

TEST(LutCycleReturn, KeepsSteppingUntilTheNextKey) {
    vorntest::TempDir dir;
    vorntest::SessionOptions options = simtest::Sim(dir);
    options.args = {"/debug:w"};
    PtySession session;
    ASSERT_TRUE(session.Start(options));
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("l1 init\r");
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("l1 cyclered\r");
    ASSERT_TRUE(session.Expect("Return to continue and other keys to exit\r\n"));
    session.Type("\r");
    session.Settle(1000, 3000);  // a second of stepping: many steps even on a loaded machine
    session.Type("x");  // stops the stepping and, not being an arrow, ends the command
    ASSERT_TRUE(session.Expect("\n=")) << session.Pending();
    session.Type("l1 0\r");
    ASSERT_TRUE(session.Expect("L1[00] > ")) << session.Pending();
    ASSERT_TRUE(session.Expect("\n="));
    unsigned red = 0, green = 1, blue = 1;
    const std::string& out = session.Output();
    std::sscanf(out.c_str() + out.rfind("L1[00] > ") + 9, "%x %x %x", &red, &green, &blue);
    session.Type("q\r");
    ASSERT_EQ(session.WaitExit(), 0);

    // Every step is one block write of the table: the init, then the steps.
    const std::string log = dir.Read("debug.log");
    int writes = 0;
    for (std::size_t at = log.find("Write data 32 start addr: 60000"); at != std::string::npos;
         at = log.find("Write data 32 start addr: 60000", at + 1))
        ++writes;
    const int steps = writes - 1;
    EXPECT_GT(steps, 1) << "RETURN stepped once or not at all";
    // Entry 0 took red from entry -steps of the ramp; its green and blue stayed 0.
    EXPECT_EQ(red, static_cast<unsigned>((256 - steps % 256) % 256));
    EXPECT_EQ(green, 0u);
    EXPECT_EQ(blue, 0u);
}

TEST(LutCycleEnded, EndedInputEndsTheCycle) {
    vorntest::TempDir dir;
    auto run = vorntest::RunPiped(simtest::Sim(dir), "l1 init\nl1 cycle\n", 20000);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "Return to continue and other keys to exit\n")) << run.output;
}

}  // namespace
