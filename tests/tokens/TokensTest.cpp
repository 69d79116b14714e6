// ReadToken and WriteToken against a stand-in controller: every token form,
// its echo, its errors and their columns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lang/Evaluator.h"
#include "lang/HostMemory.h"
#include "lang/ScriptLevel.h"
#include "lang/Tokens.h"
#include "support/CaptureOutput.h"
#include "support/PtySession.h"
#include "tests/tokens/FakeChip.h"

namespace {

using vorntest::Fake;

// Sends tokens through ReadToken and WriteToken and checks the value, the printed echo, and the
// message and column of errors. Read and Write below gather all of this into one Result, so most
// tests are tables of tokens and expected outcomes. The Tokens fixture supplies a controller whose
// registers the tests set and inspect through Fake(). The random seed, the current script level
// and the host memory buffer live outside the fixture, so the tests that change them put them
// back.
struct Result {
    int column = 0;
    std::string message;
    Value value;
    std::string echo;
};

// wantText goes in through value.isText before the call, because ReadToken takes its value
// argument as input too: "HDP" gives "320 pixels" when text is wanted. The message is copied only
// when the column is nonzero, so an empty message goes with success.
Result Read(const std::string& token, bool wantText = false) {
    Result r;
    r.value.isText = wantText;
    const char* message = nullptr;
    // The capture has to begin before the call and be taken right after it, so that echo holds the
    // output of this one token.
    vorntest::CaptureOutput capture;
    r.column = ReadToken(token.c_str(), token.size(), r.value, true, &message);
    r.echo = capture.Take();
    if (r.column) r.message = message ? message : "";
    return r;
}

Result Write(const std::string& token, const Value& v) {
    Result r;
    const char* message = nullptr;
    vorntest::CaptureOutput capture;
    r.column = WriteToken(token.c_str(), token.size(), v, true, &message);
    r.echo = capture.Take();
    if (r.column) r.message = message ? message : "";
    return r;
}

Value Number(uint32_t n) {
    Value v;
    v.SetNumber(n);
    return v;
}

Value Text(const char* t) {
    Value v;
    v.SetText(t);
    return v;
}

class Tokens : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each TEST_F, so each of these tests gets its own
    // FakeController.
    vorntest::FakeController controller;
};

TEST_F(Tokens, RegisterFormsRead) {
    // Bits 3:2 of F6h are 01, which is why b3:2 reads 1, b3 alone reads 0 and b2 alone reads 1.
    Fake().regs[0x12] = 0x00F6;  // ...1111 0110
    // 1E0h has bits 8 to 5 set and bit 9 clear, so b9:5 reads 01111, or Fh.
    Fake().regs[0x28] = 0x01E0;
    struct {
        const char* token;
        uint32_t value;
        const char* echo;
    } cases[] = {
        {"reg[12]", 0xF6, "REG[12h] = 00F6h (246t)\n"},
        {"REG[12h]", 0xF6, "REG[12h] = 00F6h (246t)\n"},
        {"register[12]", 0xF6, "REG[12h] = 00F6h (246t)\n"},
        {"reg16[12]", 0xF6, "REG[12h] = 00F6h (246t)\n"},
        {"reg8[12]", 0xF6, "REG[12h] = F6h (246t)\n"},
        {"reg8[13]", 0x00, "REG[13h] = 00h (0t)\n"},
        {"reg32[12]", 0, "REG[12h] = 00000000h (0t)\n"},
        {"reg[10+2]", 0xF6, "REG[12h] = 00F6h (246t)\n"},
        {"reg[12h-b3:2]", 1, "REG[12h-b3:2] = 0001h (1t)\n"},
        {"reg[12h-b3]", 0, "REG[12h-b3] = 0000h (0t)\n"},
        {"reg[12-B2]", 1, "REG[12h-b2] = 0001h (1t)\n"},
        {"reg[12h-b2:2]", 1, "REG[12h-b2] = 0001h (1t)\n"},
        {"reg[12h-b15:0]", 0xF6, "REG[12h-b15:0] = 00F6h (246t)\n"},
        {"reg[28-b9:5]", 0xF, "REG[28h-b9:5] = 000Fh (15t)\n"},
        // Upper-case H makes the contents an expression: 12h minus B3h.
        {"reg[12H-b3]", 0, "REG[FFFFFF5Fh] = 0000h (0t)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        Result r = Read(c.token);
        ASSERT_EQ(r.column, 0) << r.message;
        EXPECT_FALSE(r.value.isText);
        EXPECT_EQ(r.value.number, c.value);
        EXPECT_EQ(r.echo, c.echo);
    }
}

TEST_F(Tokens, BitNumbersInTheWrongOrderAreAnExpression) {
    Result r = Read("reg[12-b2:3]");
    EXPECT_EQ(r.message, "Invalid syntax.");
    // The contents of the brackets begin at column 5, counting from 1, so the error must point
    // into them or beyond.
    EXPECT_GE(r.column, 5);
    EXPECT_EQ(r.echo, "");
}

TEST_F(Tokens, BitFieldWritesKeepTheOtherBits) {
    // A value is cut to the field, shifted into place and merged: 3 in b3:2 is 0Ch, and F0h
    // becomes FCh. Writing 7 to the single bit b0 stores 1, and the echo shows the cut value.
    struct {
        const char* token;
        uint32_t index, before, value, after;
        const char* echo;
    } cases[] = {
        {"reg[12h-b3:2]", 0x12, 0xF0, 3, 0xFC, "REG[12h-b3:2] <- 0003h (3t)\n"},
        {"reg[12h-b3:2]", 0x12, 0xFF, 0, 0xF3, "REG[12h-b3:2] <- 0000h (0t)\n"},
        {"reg[12h-b0]", 0x12, 0x10, 7, 0x11, "REG[12h-b0] <- 0001h (1t)\n"},
        // A write-only register is not read first: its other bits are 0.
        {"reg[80h-b3:2]", 0x80, 0xF0, 3, 0x0C, "REG[80h-b3:2] [WO] <- 0003h (3t)\n"},
        // A read-only register shows its access bracket.
        {"reg[02h-b1]", 0x02, 0x50, 1, 0x52, "REG[02h-b1] [RO] <- 0001h (1t)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        // Several cases share register 12h, so each one sets its starting value again.
        Fake().regs[c.index] = static_cast<uint16_t>(c.before);
        Result r = Write(c.token, Number(c.value));
        ASSERT_EQ(r.column, 0) << r.message;
        EXPECT_EQ(Fake().regs[c.index], c.after);
        EXPECT_EQ(r.echo, c.echo);
    }
}

TEST_F(Tokens, WholeRegisterWrites) {
    Result r = Write("reg[28]", Number(0x14));
    ASSERT_EQ(r.column, 0) << r.message;
    EXPECT_EQ(Fake().regs[0x28], 0x14);
    EXPECT_EQ(r.echo, "REG[28h] <- 0014h (20t)\n");

    // The value is cut to the width.
    r = Write("reg8[28]", Number(0x1234));
    EXPECT_EQ(Fake().regs[0x28], 0x0034);
    EXPECT_EQ(r.echo, "REG[28h] <- 34h (52t)\n");
    // A register the chip definition does not name.
    EXPECT_EQ(Write("reg8[29]", Number(0x12)).echo, "UNKNOWN <- 12h (18t)\n");
    // 29h is the upper byte of the 16-bit register at 28h. The 12h lands above the 34h left by the
    // write before, so these two writes must stay in this order.
    EXPECT_EQ(Fake().regs[0x28], 0x1234);

    // 32-bit register accesses do nothing.
    Fake().writes.clear();
    r = Write("reg32[28]", Number(5));
    EXPECT_EQ(r.column, 0);
    // The access reports success, so only the list of writes, emptied just before, shows that
    // nothing reached the chip.
    EXPECT_TRUE(Fake().writes.empty());

    r = Write("reg[28]", Text("x"));
    EXPECT_EQ(r.message, "Cannot use string value.");
    // The token has seven characters. Column 9 is where the value would start after a
    // one-character separator.
    EXPECT_EQ(r.column, 9);
}

TEST_F(Tokens, RandFollowsTheMinimalStandardGenerator) {
    // Writing RAND sets the seed. Each read then multiplies the state by 16807 modulo 2^31-1 and
    // keeps the result, so the three reads below depend on their order.
    ASSERT_EQ(Write("rand", Number(1)).echo, "RAND = 1h (1t)\n");
    EXPECT_EQ(Read("rand").value.number, 16807u);
    EXPECT_EQ(Read("ra").value.number, 282475249u);
    Result third = Read("RAND");
    EXPECT_EQ(third.value.number, 1622650073u);
    EXPECT_EQ(third.echo, "RAND = 60B7ACD9h (1622650073t)\n");

    // Zero times 16807 is zero, so a zero seed never leaves zero. The seed is set back to 1
    // afterwards because it outlasts this test.
    Write("rand", Number(0));
    EXPECT_EQ(Read("rand").value.number, 0u);
    lang::SetRandomSeed(1);
}

TEST_F(Tokens, ScriptTokensAtThePrompt) {
    ASSERT_EQ(lang::CurrentScriptLevel(), nullptr);
    // Short forms resolve too: "a" and "ar" mean ARGN and "r" means RETVAL, while "ra" in the test
    // above means RAND.
    struct {
        const char* token;
        const char* message;
    } reads[] = {
        {"argn", "ARGN does not exist (only in script files)."},
        {"a", "ARGN does not exist (only in script files)."},
        {"ar", "ARGN does not exist (only in script files)."},
        {"arg[0]", "ARG does not exist (only in script files)."},
        {"retval", "RETVAL does not exist (only in script files)."},
        {"r", "RETVAL does not exist (only in script files)."},
        {"cscl[0]", "Unknown array."},
        {"nosuchthing", "Unknown feature or token."},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.token);
        Result r = Read(c.token);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.column, 1);
    }
    // The read-only check comes before the script check: writing ARGN at the prompt says
    // read-only, where reading it says it does not exist. RETVAL can be written, so it gets the
    // second message.
    EXPECT_EQ(Write("argn", Number(1)).message, "ARGN is read-only and cannot be set.");
    EXPECT_EQ(Write("arg[0]", Number(1)).message, "ARG[] is read-only and cannot be set.");
    EXPECT_EQ(Write("fexist[\"x\"]", Number(1)).message, "fexist[] is read-only and cannot be set.");
    EXPECT_EQ(Write("retval", Number(1)).message, "RETVAL does not exist (only in script files).");
    EXPECT_EQ(Write("cscl[0]", Number(1)).message, "Unknown array.");
}

TEST_F(Tokens, ScriptTokensInAScript) {
    lang::ScriptLevel level;
    // The script's own name is ARG[0] and counts towards ARGN, hence 3 here and a last valid index
    // of 2.
    level.args = {"foo.txt", "first", "second"};
    level.scope = "foo.txt1";
    SetCurrentScriptLevel(&level);

    Result r = Read("argn");
    EXPECT_EQ(r.value.number, 3u);
    EXPECT_EQ(r.echo, "ARGN = 3h (3t)\n");
    r = Read("arg[1]");
    EXPECT_TRUE(r.value.isText);
    EXPECT_STREQ(r.value.text, "first");
    EXPECT_EQ(r.echo, "ARG[1] = \"first\"\n");
    EXPECT_STREQ(Read("arg[0]").value.text, "foo.txt");
    r = Read("arg[3]");
    EXPECT_EQ(r.message, "Trying to access an ARG[] that exceeds ARGN.");
    EXPECT_EQ(r.column, 5);
    EXPECT_EQ(Read("arg[\"1\"]").message, "Value cannot be a string.");

    // RETVAL starts as the number 0 and takes on the type of what is written to it.
    EXPECT_EQ(Read("retval").echo, "RETVAL = 0h (0t)\n");
    EXPECT_EQ(Write("retval", Text("done")).echo, "RETVAL = \"done\"\n");
    EXPECT_STREQ(level.retval.text, "done");
    EXPECT_STREQ(Read("ret").value.text, "done");

    // The current level is a pointer to a local variable, so it must be cleared before the test
    // returns. The checks above are all EXPECT, since a failing ASSERT would leave early and skip
    // this line.
    lang::SetCurrentScriptLevel(nullptr);
}

TEST_F(Tokens, BracketErrors) {
    // Columns count from 1 and point at the spot of the error: the opening bracket when the
    // closing one is absent, the closing bracket when something is needed before it, or the first
    // stray character.
    struct {
        const char* token;
        const char* message;
        int column;
    } cases[] = {
        {"reg[5", "Missing closing bracket.", 4},
        {"disp8[]", "Missing contents in brackets.", 7},
        {"reg[5]x", "Invalid syntax.", 7},
        {"disp[\"a\"]", "Value cannot be a string.", 6},
        {"sys[1+]", "Expected an expression here.", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        Result r = Read(c.token);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.column, c.column);
        r = Write(c.token, Number(1));
        EXPECT_EQ(r.message, c.message);
    }
}

TEST_F(Tokens, FileExistence) {
    vorntest::TempDir dir;
    const std::string present = dir.Write("here.txt", "x");
    Result r = Read("fexist[\"" + present + "\"]");
    EXPECT_EQ(r.value.number, 1u);
    EXPECT_EQ(r.echo, "fexist[\"" + present + "\"] = 1\n");
    // A missing file is an answer of 0, not an error.
    EXPECT_EQ(Read("fexist[\"" + dir.path() + "/missing.txt\"]").value.number, 0u);
    r = Read("fexist[5]");
    EXPECT_EQ(r.message, "Value must be a string.");
    EXPECT_EQ(r.column, 1);
}

TEST_F(Tokens, HostMemoryStaysInsideTheScratchBuffer) {
    lang::HostMemoryClear();
    EXPECT_EQ(Write("sys32[10]", Number(0x12345678)).echo, "SYS[00000010h] = 12345678h (305419896t)\n");
    // Bytes are stored low end first: 12345678h at 10h puts 78h at 10h, 56h at 11h and the word
    // 1234h at 12h.
    EXPECT_EQ(Read("sys8[10]").value.number, 0x78u);
    EXPECT_EQ(Read("sys[11]").value.number, 0x56u);
    EXPECT_EQ(Read("sys16[12]").echo, "SYS[00000012h] = 1234h (4660t)\n");

    // FFFFFh is the last address in the buffer. Without a width SYS moves one byte, so 1ABh is
    // stored as ABh.
    EXPECT_EQ(Write("sys[FFFFF]", Number(0x1AB)).column, 0);
    EXPECT_EQ(Read("sys8[FFFFF]").value.number, 0xABu);
    // The first two start inside the buffer but would reach 100000h. With FFFFFFFFh, adding the
    // width in 32 bits would wrap round to 0, so the range check has to withstand that.
    for (const char* token : {"sys16[FFFFF]", "sys32[FFFFD]", "sys[100000]", "sys[FFFFFFFF]"}) {
        SCOPED_TRACE(token);
        Result r = Read(token);
        EXPECT_EQ(r.message, lang::kHostMemoryRangeMessage);
        EXPECT_EQ(r.echo, "");
        r = Write(token, Number(1));
        EXPECT_EQ(r.message, lang::kHostMemoryRangeMessage);
        // strchr gives an offset from 0; one is added to count from 1 and one more to step past
        // the bracket. For "sys[100000]" that is 3 + 2 = 5.
        EXPECT_EQ(r.column, static_cast<int>(std::strchr(token, '[') - token) + 2);
    }
    EXPECT_EQ(Write("sys[0]", Text("a")).message, "Cannot use string value.");
    lang::HostMemoryClear();
}

TEST_F(Tokens, DisplayMemoryUnits) {
    Result r = Write("disp16[20]", Number(0xABCD));
    EXPECT_EQ(r.echo, "DISP[00000020h] = ABCDh (43981t)\n");
    EXPECT_EQ(Read("disp8[20]").value.number, 0xCDu);
    EXPECT_EQ(Read("disp[21]").echo, "DISP[00000021h] = ABh (171t)\n");
    EXPECT_EQ(Read("disp32[20]").value.number, 0xABCDu);
    r = Write("disp8[0]", Text("x"));
    EXPECT_EQ(r.message, "Cannot use string value");
}

TEST_F(Tokens, RawWindowsAndBridgeConfiguration) {
    Fake().rawValue = 0x1234;
    Result r = Read("bar16[2,10]");
    EXPECT_EQ(r.value.number, 0x1234u);
    EXPECT_EQ(r.echo, "BAR2[00000010h] = 1234h (4660t)\n");
    EXPECT_EQ(Read("bar[8]").value.number, 0x34u);  // 8 bits by default, window 0
    Write("bar32[1,4+4]", Number(5));
    // Each entry holds the direction, window, hex offset and width in bytes, then the value for a
    // write. 4+4 arrives already evaluated as 8.
    EXPECT_EQ(Fake().rawCalls,
              (std::vector<std::string>{"read 2 10 2", "read 0 8 1", "write 1 8 4 5"}));
    r = Read("bar16[2,]");
    EXPECT_EQ(r.message, "Expected an expression here.");
    EXPECT_EQ(r.column, 9);
    // The blank after the bracket is column 7: an empty first part is reported where it starts,
    // not at the comma.
    EXPECT_EQ(Read("bar16[ ,2]").column, 7);

    r = Read("usbcfg16[0]");
    EXPECT_EQ(r.message, "USB Config regs are only 8 bits.");
    EXPECT_EQ(Write("usbcfg[0]", Text("a")).message, "Cannot use string value.");
}

TEST_F(Tokens, FeaturesByName) {
    Result r = Read("hdp");  // the register image of the built-in configuration
    ASSERT_EQ(r.column, 0) << r.message;
    // The number is the converted value, not the raw field: 28h is 40, and 40 times 8 pixels is
    // 320.
    EXPECT_EQ(r.value.number, 320u);
    EXPECT_EQ(r.echo, "hdp (REG[24h-b6:0]) = 28h (320 pixels)\n");
    EXPECT_STREQ(Read("HDP", true).value.text, "320 pixels");
    r = Read("chipid");
    EXPECT_STREQ(r.value.text, "52640");
    EXPECT_EQ(r.echo, "chipid (CODE) = \"52640\"\n");
    r = Read("tft");
    EXPECT_EQ(r.echo, "tft (REG[20h-b0]) = 1h (TFT)\n");
    r = Read("prodcode");
    EXPECT_EQ(r.echo, "prodcode (REG[02h]) = 50h (0050h)\n");
    r = Read("swreset");
    EXPECT_EQ(r.message, "Cannot show value as this feature is write-only.");
    EXPECT_EQ(r.column, 1);
}

TEST_F(Tokens, ExpressionsReachTheChip) {
    Fake().regs[0x24] = 0x28;
    Value v;
    const char* message = nullptr;
    ASSERT_EQ(Evaluate("reg[24]*2+reg[24h-b5]", v, nullptr, &message), 0) << message;
    // 28h doubled is 50h, and bit 5 of 28h is set, which adds 1.
    EXPECT_EQ(v.number, 0x51u);
}

TEST(TokensWithoutController, HardwareTokensRefuse) {
    // A plain TEST has no fixture and so no FakeController, which leaves the tokens to be
    // installed here.
    lang::InstallTokens();
    for (const char* token : {"reg[28]", "disp[0]", "bar[0]", "usbcfg[0]"}) {
        SCOPED_TRACE(token);
        Result r = Read(token);
        EXPECT_EQ(r.message, "The controller has not been acquired.");
        EXPECT_EQ(r.echo, "");
        EXPECT_EQ(Write(token, Number(1)).message, "The controller has not been acquired.");
    }
    EXPECT_EQ(Read("hdp").value.number, 320u);  // the model still answers from its image
}

}  // namespace
