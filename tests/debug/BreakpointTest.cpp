// Breakpoint list parsing and the stop prompt, driven through the public HCL
// operations over a simulated board.
#include <string>

#include "hcl/Acquire.h"
#include "hcl/Breakpoints.h"
#include "hcl/Hcl.h"
#include "platform/Console.h"
#include "tests/hcl/FakeBridge.h"

namespace {

using hcl::AccessKind;
using hcl::AccessPhase;

// Checks how breakpoint lists are parsed into slots and when those slots stop a register access.
// The parsing tests feed lists to ParseBreakpointList and inspect the slots or the last error
// code. The stop tests arm a list, perform accesses on a simulated board with scripted keys as the
// operator's answers, and compare the console text. Slots, step mode and the key source are shared
// state outside the fixtures, so they are reset around each test. An entry such as "bw:reg16[20]"
// names the timing, the access, the width and a hexadecimal register.
struct ParseError {
    const char* list;
    int code;
};

class BreakpointList : public ::testing::Test {
protected:
    void SetUp() override {
        hcl::ResetBreakpoints();
        // Clears the last error so that a code left by an earlier test cannot satisfy a check.
        seSetLastError(0);
    }
    void TearDown() override { hcl::ResetBreakpoints(); }
};

TEST_F(BreakpointList, RejectsWithTheCodeOfTheFirstFault) {
    // Alignment follows the width, and both ends of a range are checked: 21h is odd, and 22h is
    // not a multiple of four. Bit numbers must fit the width too, so b8 is out of reach for reg8,
    // whose highest bit is 7.
    const ParseError cases[] = {
        {"ar:reg16[21]", HCL_ERR_BP_ALIGNMENT},
        {"bw:reg16[20--23]", HCL_ERR_BP_ALIGNMENT},
        {"bw:reg32[22]", HCL_ERR_BP_ALIGNMENT},
        {"bw:reg32[20--22]", HCL_ERR_BP_ALIGNMENT},
        {"bw:reg8[20-b8]", HCL_ERR_BP_MASK},
        {"bw:reg16[20-b16]", HCL_ERR_BP_MASK},
        {"bw:reg[20-b3:5]", HCL_ERR_BP_MASK},   // bits given low to high
        {"bw:reg32[20-b40]", HCL_ERR_BP_MASK},
        {"xw:reg[20]", HCL_ERR_BP_TIMING},
        {"b", HCL_ERR_BP_ACCESS},
        {"bx:reg[20]", HCL_ERR_BP_ACCESS},
        {"bwreg[20]", HCL_ERR_BP_FORMAT},       // the character after the access is skipped
        {"bw:", HCL_ERR_BP_FORMAT},
        {"bw:reg64[20]", HCL_ERR_BP_FORMAT},
        {"bw:reg[20", HCL_ERR_BP_BRACE},
        {"bw:reg[20;aw:reg[30]", HCL_ERR_BP_BRACE},  // the brace belongs to the next entry
        {"bw:reg[20]=5", HCL_ERR_BP_MATCH},
        {"bw:reg[20]==", HCL_ERR_BP_MATCH},
        {"bw:reg[20]x", HCL_ERR_BP_MATCH},
        {"bw:reg[20];qw:reg[22]", HCL_ERR_BP_TIMING},
    };
    for (const ParseError& c : cases) {
        // Starts every case from an empty table, so the slot checks below concern this list alone.
        hcl::ResetBreakpoints();
        EXPECT_FALSE(hcl::ParseBreakpointList(c.list)) << c.list;
        EXPECT_EQ(seGetLastError(), c.code) << c.list;
        // A rejected list stores nothing, not even its good entries.
        EXPECT_FALSE(hcl::Breakpoint(0).used) << c.list;
        EXPECT_FALSE(hcl::BreakpointTableArmed()) << c.list;
    }
}

TEST_F(BreakpointList, ErrorTextOfTheAlignmentError) {
    ASSERT_FALSE(hcl::ParseBreakpointList("ar:reg16[21]"));
    char text[257];
    // The value returned here is 9, which is not the length of the text.
    EXPECT_EQ(seGetLastErrorText(text, sizeof text), 9);
    EXPECT_STREQ(text, "ERROR: Breakpoint: Register alignment error");
}

// The expected slot after parsing. The mask and lowBit are positions within a 32-bit lane, and
// rangeEnd is compared only for ranges.
struct Normalised {
    const char* list;
    uint32_t index, mask, lowBit;
    bool isRange;
    uint32_t rangeEnd;
};

TEST_F(BreakpointList, EntriesAreNormalisedToTheirLane) {
    // A single register is moved to its 4-byte lane and the mask shifts by 8 bits per byte of
    // offset: 22h becomes 20h with a shift of 16, so bits 7:4 give 0xF00000 and lowBit 20. Ranges
    // keep their start and an unshifted mask, and end on the last byte covered: 2Eh at 16 bits
    // ends at 2Fh, as does 2Ch at 32 bits. A plain "reg" is treated as 16 bits wide.
    const Normalised cases[] = {
        {"bw:reg[20]", 0x20, 0xFFFF, 0, false, 0},
        {"bw:reg16[22h]", 0x20, 0xFFFF0000, 16, false, 0},
        {"bw:reg8[20]", 0x20, 0xFF, 0, false, 0},
        {"bw:reg8[21]", 0x20, 0xFF00, 8, false, 0},
        {"bw:reg8[23]", 0x20, 0xFF000000, 24, false, 0},
        {"bw:reg32[24]", 0x24, 0xFFFFFFFF, 0, false, 0},
        {"bw:reg[20-b5]", 0x20, 0x20, 5, false, 0},
        {"bw:reg[20-b7:4]", 0x20, 0xF0, 4, false, 0},
        {"bw:reg[22-b7:4]", 0x20, 0xF00000, 20, false, 0},
        {"bw:reg[20--2e]", 0x20, 0xFFFF, 0, true, 0x2F},
        {"bw:reg32[20--2c]", 0x20, 0xFFFFFFFF, 0, true, 0x2F},
        {"bw:reg8[21--25]", 0x21, 0xFF, 0, true, 0x25},
        {"bw:reg[20zz]", 0x20, 0xFFFF, 0, false, 0},  // anything else is a plain index
    };
    for (const Normalised& c : cases) {
        hcl::ResetBreakpoints();
        ASSERT_TRUE(hcl::ParseBreakpointList(c.list)) << c.list;
        const hcl::BreakpointSlot& s = hcl::Breakpoint(0);
        EXPECT_EQ(s.index, c.index) << c.list;
        EXPECT_EQ(s.mask, c.mask) << c.list;
        EXPECT_EQ(s.lowBit, c.lowBit) << c.list;
        EXPECT_EQ(s.isRange, c.isRange) << c.list;
        if (c.isRange) {
            EXPECT_EQ(s.rangeEnd, c.rangeEnd) << c.list;
        }
        EXPECT_FALSE(hcl::Breakpoint(1).used) << c.list;
    }
}

TEST_F(BreakpointList, SeveralEntriesFillSlotsInOrderAndSkipEmptyOnes) {
    // The empty entries take no slot, so the second real entry lands in slot 1, and the text after
    // the match value is ignored.
    ASSERT_TRUE(hcl::ParseBreakpointList(";bw:reg[20];;ar:reg8[31]==7 trailing;"));
    EXPECT_TRUE(hcl::BreakpointTableArmed());
    const hcl::BreakpointSlot& first = hcl::Breakpoint(0);
    EXPECT_EQ(first.timing, AccessPhase::Before);
    EXPECT_EQ(first.access, AccessKind::Write);
    EXPECT_FALSE(first.hasMatch);
    const hcl::BreakpointSlot& second = hcl::Breakpoint(1);
    EXPECT_EQ(second.timing, AccessPhase::After);
    EXPECT_EQ(second.access, AccessKind::Read);
    EXPECT_EQ(second.index, 0x30u);
    EXPECT_TRUE(second.hasMatch);
    // The match value is kept as written and not shifted to the byte's place in the lane.
    EXPECT_EQ(second.matchValue, 7u);
    EXPECT_FALSE(hcl::Breakpoint(2).used);
}

TEST_F(BreakpointList, ThirtyThreeEntriesOverflowTheTable) {
    std::string list;
    for (int i = 0; i < 32; ++i) list += "bw:reg[20];";
    ASSERT_TRUE(hcl::ParseBreakpointList(list.c_str()));
    EXPECT_TRUE(hcl::Breakpoint(31).used);
    // A second call adds to the existing table instead of replacing it, so one more entry finds no
    // free slot.
    EXPECT_FALSE(hcl::ParseBreakpointList("bw:reg[20]"));
    EXPECT_EQ(seGetLastError(), HCL_ERR_BP_FULL);
    char text[257];
    seGetLastErrorText(text, sizeof text);
    EXPECT_STREQ(text, "ERROR: Breakpoint: Maximum breakpoints used");

    hcl::ResetBreakpoints();
    // The same limit applies when all 33 entries come in a single list.
    EXPECT_FALSE(hcl::ParseBreakpointList((list + "bw:reg[20]").c_str()));
    EXPECT_EQ(seGetLastError(), HCL_ERR_BP_FULL);
}

// ---- the hook through the public operations --------------------------------

class BreakpointStops : public hcltest::HclTest {
protected:
    BreakpointStops() { withBoard = true; }
    void SetUp() override {
        HclTest::SetUp();
        hcl::ResetBreakpoints();
        // Plays the operator: every request takes one character from keys. Once they run out it
        // reports the end of input, so an unexpected stop cannot hang the test. Requests are
        // counted even then.
        hcl::SetBreakpointKeySource([this]() -> int {
            ++prompts;
            if (keys.empty()) return platform::kKeyEnd;
            int k = keys.front();
            keys.erase(keys.begin());
            return k;
        });
    }
    void TearDown() override {
        // The key source captures this fixture, so it is removed before the fixture goes away.
        hcl::SetBreakpointKeySource(nullptr);
        hcl::ResetBreakpoints();
        HclTest::TearDown();
    }
    // How many stops the prompt text shows.
    static int Stops(const std::string& out) {
        int n = 0;
        for (std::size_t p = out.find("Current Register"); p != std::string::npos;
             p = out.find("Current Register", p + 1))
            ++n;
        return n;
    }
    // Answers for the coming prompts, used up from the front.
    std::string keys;
    int prompts = 0;
};

TEST_F(BreakpointStops, BeforeWriteStopsOn16And8BitWritesOfTheRegister) {
    // The slot covers the lower half of lane 20h, mask FFFF. A byte write to 21h falls inside it,
    // while 22h shares the lane but lies in the upper half and passes.
    ASSERT_TRUE(hcl::ParseBreakpointList("bw:reg16[20]"));
    keys = "r";
    seWriteReg16(0x20, 0x1234);
    EXPECT_EQ(console.Take(),
              "\nCurrent Register: 0020\nBefore write break: Reg: 0020 Mask: FFFF\nCommand: r\n\n");
    keys = "rr";
    seWriteReg8(0x20, 1);
    seWriteReg8(0x21, 2);
    std::string out = console.Take();
    EXPECT_EQ(Stops(out), 2);
    EXPECT_NE(out.find("Current Register: 0021\n"), std::string::npos);
    // Reads, other registers and the other half of the lane do not stop.
    seReadReg16(0x20);
    seWriteReg16(0x22, 5);
    seWriteReg8(0x22, 5);
    seWriteReg16(0x24, 5);
    EXPECT_EQ(console.Take(), "");
    // A read-modify-write counts as a write (and as a read).
    keys = "r";
    seSetBitsReg16(0x20, 1);
    EXPECT_EQ(Stops(console.Take()), 1);
}

TEST_F(BreakpointStops, AfterReadAndMatchValue) {
    // Match values are hexadecimal and compared after masking and shifting down. Register 22h sits
    // in the upper half of lane 20h, so the prompt names 0020 with mask FFFF0000 yet shows 1234.
    // For bits 3:0, 0015h gives 5 and stops, while 0016h gives 6 and does not.
    ASSERT_TRUE(hcl::ParseBreakpointList("ar:reg[22]==1234;ar:reg[20-b3:0]==5"));
    seWriteReg16(0x22, 0x1234);
    seWriteReg16(0x20, 0x0015);
    EXPECT_EQ(console.Take(), "");  // writes are not watched
    keys = "rr";
    seReadReg16(0x22);
    EXPECT_EQ(console.Take(), "\nCurrent Register: 0022\nAfter read break: Reg: 0020 Mask: FFFF0000 Value: 1234\n"
                              "Command: r\n\n");
    seReadReg16(0x20);
    EXPECT_EQ(console.Take(), "\nCurrent Register: 0020\nAfter read break: Reg: 0020 Mask: 000F Value: 0005\n"
                              "Command: r\n\n");
    seWriteReg16(0x20, 0x0016);
    seReadReg16(0x20);
    seWriteReg16(0x22, 0x1235);
    seReadReg16(0x22);
    EXPECT_EQ(console.Take(), "");
}

TEST_F(BreakpointStops, RangeStopsOnAnyRegisterItCovers) {
    // The 16-bit end register 24h reaches to byte 25h, so the byte write there still stops, while
    // 26h lies just beyond.
    ASSERT_TRUE(hcl::ParseBreakpointList("bw:reg[20--24]"));
    keys = "rrrr";
    seWriteReg16(0x20, 1);
    seWriteReg16(0x24, 1);
    seWriteReg8(0x25, 1);
    seWriteReg16(0x1e, 1);  // last byte 1Fh does not reach 20h
    seWriteReg16(0x26, 1);
    std::string out = console.Take();
    EXPECT_EQ(Stops(out), 3) << out;
    EXPECT_NE(out.find("Before write break: Reg: 0020 - 0025\n"), std::string::npos) << out;
}

TEST_F(BreakpointStops, StepModePromptsBeforeAndAfterEveryAccessUntilRun) {
    ASSERT_TRUE(hcl::ParseBreakpointList("bw:reg[20]"));
    // The first stop uses three keys: ? prints the help, x is unknown and only rings the bell, and
    // s starts step mode. The second s answers the after-phase.
    keys = "?xss";
    seWriteReg16(0x20, 1);
    std::string out = console.Take();
    EXPECT_NE(out.find("Command: \nS - step mode\nR - run until next breakpoint\n\nCommand: \as\n\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(hcl::StepMode());
    // The after-phase of the same write already prompts, without a slot.
    EXPECT_EQ(Stops(out), 2);
    EXPECT_NE(out.find("\nCurrent Register: 0020\nCommand: s\n\n"), std::string::npos) << out;

    // The first read uses both s keys, before and after. The r at the second read's before-phase
    // ends step mode, which makes three stops and not four. No slot covers 30h, so these stops
    // come from step mode alone.
    keys = "ssr";
    seReadReg16(0x30);
    seReadReg16(0x30);
    out = console.Take();
    EXPECT_EQ(Stops(out), 3);
    EXPECT_NE(out.find("Current Register: 0030\nCommand: "), std::string::npos);
    EXPECT_FALSE(hcl::StepMode());
    EXPECT_EQ(console.Take(), "");  // the after-phase of the second read ran on
}

TEST_F(BreakpointStops, EndedInputRunsOnWithoutWaiting) {
    ASSERT_TRUE(hcl::ParseBreakpointList("bw:reg[20]"));
    hcl::SetStepMode(true);
    // The first write stops because of step mode, and the end of input switches that off, so its
    // after-phase is silent. The other two writes stop at the slot.
    for (int i = 0; i < 3; ++i) seWriteReg16(0x20, 1);
    std::string out = console.Take();
    EXPECT_FALSE(hcl::StepMode());
    EXPECT_EQ(Stops(out), 3);  // step, then the two later before-write stops
    // One key request for each stop: the prompt does not ask again once input has ended.
    EXPECT_EQ(prompts, 3);
    // Read straight from the simulated chip, which shows that the write was carried out despite
    // the unanswered prompts.
    EXPECT_EQ(driver->board->chip().ReadRegister(0x20), 1);
}

}  // namespace
