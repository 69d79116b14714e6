// SET in process against a stand-in controller with the chip model live on
// it: the register shorthand, feature writes with limits and steps, the
// period form with its prompts, and their errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "chipdef/ChipDef.h"
#include "console/Keyboard.h"
#include "console/LineEditor.h"
#include "console/Log.h"
#include "console/OutputState.h"
#include "lang/SetCommand.h"
#include "lang/Variables.h"
#include "shell/Dispatcher.h"
#include "shell/ScriptCommands.h"
#include "shell/ShellState.h"
#include "support/CaptureOutput.h"
#include "tests/tokens/FakeChip.h"

namespace {

using vorntest::Fake;

// Answers for the prompts: typed keys, echoed to standard output as a
// console without a terminal would.
class Answers {
public:
    Answers() {
        io_.readKey = [this] {
            if (keys_.empty()) return console::KEY_INPUT_ENDED;
            const int k = keys_.front();
            keys_.pop_front();
            return k;
        };
        io_.write = [](std::string_view s) {
            std::fwrite(s.data(), 1, s.size(), stdout);
            std::fflush(stdout);
        };
        io_.columns = [] { return 80; };
        io_.cursorColumn = [] { return 0; };
        io_.terminal = false;
        SetEditorIo(&io_);
    }
    ~Answers() { console::SetEditorIo(nullptr); }
    Answers& Line(const std::string& text) {
        for (char c : text) keys_.push_back(static_cast<unsigned char>(c));
        keys_.push_back(13);
        return *this;
    }

private:
    console::EditorIo io_;
    std::deque<int> keys_;
};

class Set : public ::testing::Test {
protected:
    vorntest::FakeController controller{true};
    // The fixture owns the words; Shell() only holds a raw pointer to them, which TearDown clears
    // before this member is destroyed.
    std::unique_ptr<ArgVector> argv = std::make_unique<ArgVector>();

    void SetUp() override {
        shell::Shell().argv = argv.get();
        shell::Shell().controllerPresent = true;
        console::Output().promptLength = 1;
        lang::SetWordColumnSource(shell::WordColumn);  // as the shell installs it at start
        lang::DeleteAllVariables();
    }
    void TearDown() override {
        lang::DeleteAllVariables();
        lang::SetWordColumnSource(nullptr);
        shell::Shell().argv = nullptr;
    }
    std::string Line(const std::string& line, bool* ok = nullptr) {
        vorntest::CaptureOutput capture;
        const bool result = shell::ExecuteLine(line.c_str(), line.size());
        if (ok) *ok = result;
        return capture.Take();
    }
    static uint16_t Reg(uint32_t i) { return Fake().regs[i]; }
};

TEST_F(Set, NumberNamesARegister) {
    bool ok = false;
    EXPECT_EQ(Line("set 28 14", &ok), "REG[28h] <- 0014h (20t)\n");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Reg(0x28), 0x14);
    EXPECT_EQ(Line("set 28"), "REG[28h] = 0014h (20t)\n");
    EXPECT_EQ(Line("SET reg[28] 35"), "REG[28h] <- 0035h (53t)\n");
    EXPECT_EQ(Reg(0x28), 0x35);
    EXPECT_EQ(Line("set 28 1+2*3"), "REG[28h] <- 0007h (7t)\n");

    // Without class SET on the console the write happens silently.
    console::Output().consoleMask = 15 & ~MSG_SET;
    EXPECT_EQ(Line("set 28 9", &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Reg(0x28), 9);
    console::Output().consoleMask = 15;
}

TEST_F(Set, ErrorsOfTheShorthandPointIntoTheWord) {
    bool ok = true;
    // The expected indent is 8: 1 for the prompt, 4 for "set " and 3 for "28 ". Calling rfind with
    // position 0 matches only at the very start of the output, so nothing may be printed ahead of
    // the caret.
    const std::string out = Line("set 28 \"x\"", &ok);
    EXPECT_FALSE(ok);
    // The column after "REG[28h]" moves back by the change of length: the
    // caret stands under the value that was refused, as for "set reg[28] "x"".
    EXPECT_EQ(out.rfind(std::string(1 + 4 + 3, ' ') + "^\n", 0), 0u) << out;
    EXPECT_NE(out.find("ERROR: Cannot use string value.\n"), std::string::npos) << out;
    EXPECT_NE(Line("set 28 1 2", &ok).find("ERROR: Too many arguments.\n"), std::string::npos);
    EXPECT_FALSE(ok);
}

// The rows run in order on the same registers, so a row can rely on what an earlier one stored.
// Features are given in their own units and converted: hdp 320 is stored as 320 / 8 = 40 = 28h,
// and lcounter 42 is stored as 41, one less.
TEST_F(Set, FeatureWritesCheckLimitsAndSteps) {
    struct {
        const char* line;
        const char* output;  // the error line, or the echo
        uint32_t reg;
        uint16_t value;      // register contents after the line
    } cases[] = {
        {"set hdp 320t", "hdp (REG[24h-b6:0]) <- 320\n", 0x24, 0x28},
        {"set lcounter 42t", "lcounter (REG[14h-b9:0]) <- 42\n", 0x14, 41},
        {"set lcounter 10t", "ERROR: Must be between 17 and 66!\n", 0x14, 41},
        {"set lcounter 67t", "ERROR: Must be between 17 and 66!\n", 0x14, 41},
        {"set lcounter 66t", "lcounter (REG[14h-b9:0]) <- 66\n", 0x14, 65},
        {"set format 1", "format (REG[40h-b2:0]) <- \"1\"\n", 0x40, 1},
        {"set format 3", "ERROR: Failed to set feature. (Invalid value?)\n", 0x40, 1},
        {"set tft 1", "tft (REG[20h-b0]) <- \"1\"\n", 0x20, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string out = Line(c.line);
        EXPECT_NE(out.find(c.output), std::string::npos) << out;
        // Checked for refused lines too: after 10t and 67t register 14h must still hold the 41
        // written by the row before them, and format 3 must leave the 1.
        EXPECT_EQ(Reg(c.reg), c.value);
    }
}

TEST_F(Set, LimitErrorsPointAtTheValue) {
    const std::string out = Line("set lcounter 10t");
    // "=" prompt, then "set lcounter " is 13 characters: the caret is under the value.
    EXPECT_EQ(out, std::string(1 + 13, ' ') + "^\nERROR: Must be between 17 and 66!\n");
}

// Columns are counted in the line as typed, with repeated blanks and earlier statements included.
// For "calc 1;  set lcounter 10t" that is 7 for the first statement, 2 blanks and 13 for "set
// lcounter ", giving 22. An empty index is marked at its closing bracket (6 + 3 = 9), and an
// unfinished expression just past its end (11).
TEST_F(Set, CaretsFollowTheWordsAsTyped) {
    struct {
        const char* line;
        int column;  // of the caret, after the "=" prompt
        const char* error;
    } cases[] = {
        {"set   lcounter   10t", 17, "ERROR: Must be between 17 and 66!\n"},
        {"calc 1;  set lcounter 10t", 22, "ERROR: Must be between 17 and 66!\n"},
        {"set  nosuch 1", 5, "ERROR: Unknown feature or token.\n"},
        {"set   $a[] 5", 9, "ERROR: Missing contents in brackets.\n"},
        {"set  $x  1+", 11, "ERROR: Expected an expression here.\n"},
        {"set  28 \"x\"", 8, "ERROR: Cannot use string value.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string out = Line(c.line);
        const std::string caret = std::string(static_cast<std::size_t>(1 + c.column), ' ') + "^\n" + c.error;
        // A search rather than an exact comparison, because the row that starts with calc prints
        // its result ahead of the caret.
        EXPECT_NE(out.find(caret), std::string::npos) << out;
    }
}

TEST_F(Set, FeatureSetterDirectly) {
    const char* message = nullptr;
    Value v;
    // Hexadecimal feature with a step of 2: numbers are read and written in its radix.
    v.SetText("3");
    EXPECT_EQ(lang::SetFeature("cm1i2cdevid", v, false, &message), 13);
    EXPECT_STREQ(message, "Must be aligned by 2!");
    v.SetText("100");
    EXPECT_EQ(lang::SetFeature("cm1i2cdevid", v, false, &message), 13);
    EXPECT_STREQ(message, "Must be between 0 and FF!");

    // Texts typed at a prompt must be numbers of the feature's radix.
    for (const char* text : {"", "12x", "0x20", "A"}) {
        SCOPED_TRACE(text);
        v.SetText(text);
        EXPECT_EQ(lang::SetFeature("vdp", v, false, &message), 5);
        EXPECT_STREQ(message, "Not a number.");
    }
    v.SetText("140");
    EXPECT_EQ(lang::SetFeature("vdp", v, false, &message), 0);
    EXPECT_EQ(Reg(0x28), 140);
}

// These lines fail before they prompt, so no Answers object is needed, and the comparison covers
// the complete output.
TEST_F(Set, PeriodFormErrors) {
    struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"set bar[0] .", "ERROR: Unknown array.\n"},
        {"set disp8[0] .", "ERROR: Not supported.\n"},
        {"set sys[0] .", "ERROR: Not supported.\n"},
        {"set arg[1] .", "ERROR: ARG[] is read-only and cannot be set.\n"},
        {"set argn .", "ERROR: ARGN is read-only and cannot be set.\n"},
        {"set reg[7] .", "ERROR: Not a valid register.\n"},
        {"set reg[] .", "ERROR: Missing contents in brackets.\n"},
        {"set nosuch .", "ERROR: Unknown feature or token.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        bool ok = true;
        EXPECT_EQ(Line(c.line, &ok), c.error);  // no caret
        EXPECT_FALSE(ok);
    }
}

TEST_F(Set, RegisterPromptWithAnEmptyAnswerChangesNothing) {
    // F0h is the 240 lines that the register listing shows.
    Fake().regs[0x28] = 0xF0;
    Answers answers;
    answers.Line("");
    bool ok = false;
    EXPECT_EQ(Line("set reg[28] .", &ok),
              "REG[28h] Vertical Display Height Register\n"
              "      b9:0 Vertical Display Period = 240 lines\n"
              "Select bit location>\n");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Reg(0x28), 0xF0);
}

TEST_F(Set, RegisterPromptLeadsToTheFeatureOfTheBit) {
    Fake().regs[0x28] = 0xF0;
    Answers answers;
    // The first answer goes to the bit prompt, the second to the value prompt that follows. Bit 3
    // lies within b9:0, which belongs to vdp, so the session goes on as if "set vdp ." had been
    // typed.
    answers.Line("3").Line("140");
    bool ok = false;
    const std::string out = Line("set 28 .", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Reg(0x28), 140);  // decimal feature: 140 is one hundred and forty
    EXPECT_NE(out.find("Select bit location>3\n\n=set vdp .\nVertical Display Period\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  vdp = MIN:0, MAX:1023\nNew NUMB lines in decimal>140\nvdp (REG[28h-b9:0]) <- 140\n"),
              std::string::npos)
        << out;
}

// x and 3x do not parse as a bit number. The other answers do, but lie above b9, the top bit of
// the one feature listed for this register, and so get the second message.
TEST_F(Set, BadBitAnswersAreMessagesOnly) {
    struct {
        const char* answer;
        const char* error;
    } cases[] = {
        {"x", "ERROR: Not a valid bit location.\n"},
        {"3x", "ERROR: Not a valid bit location.\n"},
        {"1Ah", "ERROR: No feature exists at that bit location.\n"},
        {"12", "ERROR: No feature exists at that bit location.\n"},
        {"99", "ERROR: No feature exists at that bit location.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Fake().regs[0x28] = 0xF0;
        // A new object for each case, so that keys left over from one cannot answer the prompt of
        // the next.
        Answers answers;
        answers.Line(c.answer);
        bool ok = false;
        const std::string out = Line("set reg[28] .", &ok);
        // Once the prompt has been reached the line counts as successful, even though an error is
        // printed; the period form fails only for errors found before it asks.
        EXPECT_TRUE(ok);
        EXPECT_NE(out.find(c.error), std::string::npos) << out;
        EXPECT_EQ(Reg(0x28), 0xF0);
    }
}

TEST_F(Set, FeaturePromptsByType) {
    struct {
        const char* line;
        const char* prompt;
    } cases[] = {
        {"set vdp .", "New NUMB lines in decimal>"},
        {"set cm1i2cdevid .", "New NUMB in hexidecimal>"},
        {"set baseaddr .", "New ADDR in hexidecimal>"},
        {"set clki .", "New FREQ in NN.NNN XHz>"},
        {"set cfgdesc .", "New TEXT>"},
        {"set format .", "New LIST in hexidecimal>"},
        {"set tft .", "New LIST in hexidecimal>"},
        {"set pll .", "New BOOL in hexidecimal>"},
        {"set lcdseq .", "New SEQU>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Answers answers;
        answers.Line("");
        bool ok = false;
        const std::string out = Line(c.line, &ok);
        EXPECT_TRUE(ok);
        // With an empty answer the line end comes directly after the prompt, so the newline shows
        // that the prompt ends where expected.
        EXPECT_NE(out.find(std::string(c.prompt) + "\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("<-"), std::string::npos) << out;  // an empty answer writes nothing
    }
}

TEST_F(Set, ReadOnlyThingsWarnAtTheirPrompt) {
    Answers answers;
    // One empty answer for each of the two lines below. The warning does not stop the command: it
    // still asks, and the empty answer then leaves things as they are.
    answers.Line("").Line("");
    std::string out = Line("set prodcode .");
    EXPECT_NE(out.find("WARNING: This feature is read-only and should not be set.\nNew NUMB in hexidecimal>"),
              std::string::npos)
        << out;
    out = Line("set reg[02] .");
    EXPECT_NE(out.find("WARNING: This register is read-only and should not be set.\nSelect bit location>"),
              std::string::npos)
        << out;
}

TEST_F(Set, FeatureInformationWithLimits) {
    vorntest::CaptureOutput capture;
    EXPECT_EQ(lang::ShowFeatureInfo("LCounter", " "), 0);
    EXPECT_EQ(lang::ShowFeatureInfo("cm1i2cdevid", nullptr), 0);
    const char* message = nullptr;
    EXPECT_EQ(lang::ShowFeatureInfo("nosuch", " ", &message), 1);
    EXPECT_STREQ(message, "Unknown feature or token.");
    const std::string out = capture.Take();
    EXPECT_NE(out.find("\n   lcounter = MIN:17, MAX:66\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n  cm1i2cdevid = MIN:0, MAX:FF, STEP:2\n"), std::string::npos) << out;
}

TEST_F(Set, UserVariablesTakeTokens) {
    Fake().regs[0x10] = 0x0001;
    Fake().regs[0x24] = 0x0028;
    EXPECT_EQ(Line("set $x reg[10]"), "$x = 1h (1t)\n");
    // A feature in an expression yields its converted value, not the raw field: 28h * 8 = 320,
    // plus the 1 from register 10h, makes 321.
    EXPECT_EQ(Line("set $y hdp+reg[10]"), "$y = 141h (321t)\n");
}

}  // namespace
