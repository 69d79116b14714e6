// The access log: the /debug: switch, recording through the public HCL
// operations over a simulated board, and the file written at the end.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "hcl/AccessLog.h"
#include "hcl/Hcl.h"
#include "support/PtySession.h"
#include "tests/hcl/FakeBridge.h"

namespace {

// Checks the text that the access log produces for known sequences of register and memory calls. A
// test starts recording through ParseDebugSwitch, performs accesses on the simulated board, and
// then has WriteAccessLog put the log into a temporary folder, from where it is read back and
// compared whole. The log state is global to the process, so it is reset around each test. An
// unreadable file reads as an empty string here, which then fails the comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Resetting between switches matters, because each parse must start from the default name and with
// recording off. An empty name after the colon falls back to the default too.
TEST(DebugSwitch, LettersAndFileName) {
    hcl::ResetAccessLog();
    EXPECT_TRUE(hcl::ParseDebugSwitch("rw"));
    EXPECT_TRUE(hcl::AccessLogRecording());
    EXPECT_EQ(hcl::AccessLogFileName(), "debug.log");

    hcl::ResetAccessLog();
    EXPECT_TRUE(hcl::ParseDebugSwitch("x:trace.log"));
    EXPECT_FALSE(hcl::AccessLogRecording());  // x alone records nothing
    EXPECT_EQ(hcl::AccessLogFileName(), "trace.log");

    hcl::ResetAccessLog();
    EXPECT_TRUE(hcl::ParseDebugSwitch("r:"));
    EXPECT_EQ(hcl::AccessLogFileName(), "debug.log");

    // A wrong letter must reject the entire switch: "rq" starts with a valid r, yet recording has
    // to stay off.
    for (const char* bad : {"q", "rq", "rw x:file", "-w"}) {
        hcl::ResetAccessLog();
        EXPECT_FALSE(hcl::ParseDebugSwitch(bad)) << bad;
        EXPECT_FALSE(hcl::AccessLogRecording()) << bad;
    }
    hcl::ResetAccessLog();
}

class AccessLog : public hcltest::HclTest {
protected:
    // Set in the constructor because the base SetUp runs later and must find the choice already
    // made.
    AccessLog() { withBoard = true; }
    void SetUp() override {
        HclTest::SetUp();
        hcl::ResetAccessLog();
    }
    void TearDown() override {
        hcl::ResetAccessLog();
        HclTest::TearDown();
    }
    // The assertion inside this helper ends the helper alone, not the calling test.
    void Start(const std::string& letters) { ASSERT_TRUE(hcl::ParseDebugSwitch((letters + ":" + file()).c_str())); }
    std::string file() const { return dir.path() + "/debug.log"; }
    // Uses EXPECT, so the file is still read and compared when writing reports failure.
    std::string Written() {
        EXPECT_TRUE(hcl::WriteAccessLog());
        return ReadFile(file());
    }
    vorntest::TempDir dir;
};

// The letter w alone still records the read; an apostrophe before the value marks it. Equal
// accesses in a row collapse into one line plus a count of the others, so three writes give "2
// more times" and two give the singular "1 more time".
TEST_F(AccessLog, RegisterWriteThenReadAndRepeats) {
    Start("w");
    seWriteReg16(0x20, 0x1234);
    seReadReg16(0x20);
    for (int i = 0; i < 3; ++i) seWriteReg16(0x22, 5);
    seWriteReg8(0x24, 7);
    seWriteReg8(0x24, 7);
    EXPECT_EQ(Written(),
              "x16 0020 1234\n"
              "x16 0020 ' 1234\n"
              "x16 0022 05\n"
              "Last command repeated 2 more times.\n"
              "x8  0024 7\n"
              "Last command repeated 1 more time.\n");
}

// The bit operations log the register's resulting value: clearing 0x10 from 0x10 shows 00, not the
// mask. Without x a burst is one line, so the equal values 1, 1 inside it cause no repeat note,
// and a block write done twice appears as two full lines.
TEST_F(AccessLog, ReadModifyWritesAndBlocks) {
    Start("r");
    seWriteReg16(0x20, 0);
    seSetBitsReg16(0x20, 0x10);
    seClearBitsReg16(0x20, 0x10);
    seModifyReg16(0x20, 0xF, 3);
    seModifyReg16(0x20, 0xF, 3);
    uint16_t regs[4] = {1, 1, 2, 3};
    seBurstWriteReg16(0x20, regs, 4);
    seBurstReadReg16(0x20, regs, 4);
    uint8_t bytes[3] = {9, 8, 7};
    seBurstWriteMemory8(0x100, bytes, 3);
    seBurstWriteMemory8(0x100, bytes, 3);
    seBurstReadMemory8(0x100, bytes, 3);
    uint16_t words[2] = {0xABCD, 1};
    seBurstWriteMemory16(0x200, words, 2);
    seBurstReadMemory16(0x200, words, 2);
    EXPECT_EQ(Written(),
              "x16 0020 00\n"
              "setbits16 0020 10\n"
              "clearbits16 0020 00\n"
              // the two modifies leave no line and no repeat note
              "Burst write 16 reg 0020, 4 times\n"
              "Burst read 16 reg 0020, 4 times\n"
              "Write data 8 start addr: 0100, end addr: 0103, 3 units, first data 9h\n"
              "Write data 8 start addr: 0100, end addr: 0103, 3 units, first data 9h\n"
              "Read data 8 start addr: 0100, end addr: 0103\n"
              "Write data 16 start addr: 0200, end addr: 0202, 2 units, first data ABCDh\n"
              "Read data 16 start addr: 0200, end addr: 0202, 2 units\n");
}

// The 16-bit read at 0x10 returns the byte 5A as its low half. Repeated memory writes change form:
// three equal ones turn the line into f32 with the count L0003h, followed by the note about the
// other two. The fill of 100 units stays a plain w16 line.
TEST_F(AccessLog, MemorySinglesAndFills) {
    Start("rw");
    seWriteMemory8(0x10, 0x5A);
    seReadMemory16(0x10);
    seWriteMemory32(0x20, 0x12345678);
    seWriteMemory32(0x20, 0x12345678);
    seWriteMemory32(0x20, 0x12345678);
    seFillMemory16(0x40, 0xBEEF, 100);  // recorded as one write of its value
    seReadMemory32(0x20);
    EXPECT_EQ(Written(),
              "w8 0010 5A\n"
              "r16 0010 ' 5A\n"
              "f32 0020 L0003h 12345678\n"
              "Last command repeated 2 more times.\n"
              "w16 0040 BEEF\n"
              "r32 0020 ' 12345678\n");
}

// With x each element becomes its own access and can collapse with its neighbours: 1, 1, 1, 2
// gives one line, a note of 2 more, and a second line. Memory elements all carry the block's start
// address, so 0300 appears for each. The byte read returns 7 and 0, the low bytes of the 32-bit
// value 7.
TEST_F(AccessLog, ExpansionTurnsBlocksIntoSingleAccessesAtTheStart) {
    Start("wx");
    uint16_t regs[4] = {1, 1, 1, 2};
    seBurstWriteReg16(0x20, regs, 4);
    uint32_t data[2] = {7, 8};
    seBurstWriteMemory32(0x300, data, 2);
    uint8_t got[2] = {};
    seBurstReadMemory8(0x300, got, 2);
    EXPECT_EQ(Written(),
              "x16 0020 01\n"
              "Last command repeated 2 more times.\n"
              "x16 0020 02\n"
              "w32 0300 0007\n"
              "w32 0300 0008\n"
              "r8 0300 ' 7\n"
              "r8 0300 ' 0\n");
}

// Having nothing to write counts as success, and no file may be created for it.
TEST_F(AccessLog, NothingRecordedOrWrittenWithoutReadOrWrite) {
    ASSERT_TRUE(hcl::ParseDebugSwitch(("x:" + file()).c_str()));
    seWriteReg16(0x20, 1);
    EXPECT_EQ(hcl::AccessRecords().size(), 1u);  // the head only
    EXPECT_TRUE(hcl::WriteAccessLog());
    EXPECT_FALSE(std::ifstream(file()).good());
}

TEST_F(AccessLog, AFileThatCannotBeCreatedIsReported) {
    std::string bad = dir.path() + "/no/such/folder/log.txt";
    ASSERT_TRUE(hcl::ParseDebugSwitch(("w:" + bad).c_str()));
    seWriteReg16(0x20, 1);
    EXPECT_FALSE(hcl::WriteAccessLog());
    EXPECT_EQ(console.Take(), "Error opening debug logfile '" + bad + "': No such file or directory\n");
}

TEST_F(AccessLog, AnOldFileIsReplaced) {
    // The old text is longer than the new log, so a write that failed to truncate would leave a
    // visible tail.
    dir.Write("debug.log", "old contents that are longer than the new log\n");
    Start("w");
    seWriteReg16(0x20, 1);
    EXPECT_EQ(Written(), "x16 0020 01\n");
}

std::string TwoNotes() { return "' first note\n' second note\n"; }

TEST_F(AccessLog, TheNotesOfTheAdapterSideEndTheLog) {
    hcl::SetAccessLogNotes(TwoNotes);
    Start("w");
    seWriteReg16(0x20, 1);
    // Formatting does not consume the records: the same text is expected before and after writing,
    // and once the notes callback is removed the access line is still there.
    const std::string expected = "x16 0020 01\n' first note\n' second note\n";
    EXPECT_EQ(hcl::FormatAccessLog(), expected);
    EXPECT_EQ(Written(), expected);
    hcl::SetAccessLogNotes(nullptr);
    EXPECT_EQ(hcl::FormatAccessLog(), "x16 0020 01\n");
}

}  // namespace
