// The line editor through a pseudo-terminal: the keys an xterm sends, and the
// screen a user sees after each of them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "support/PtySession.h"

namespace {

using vorntest::PtySession;
using vorntest::SessionOptions;

// What an xterm sends.
constexpr const char* UP = "\x1b[A";
constexpr const char* DOWN = "\x1b[B";
constexpr const char* RIGHT = "\x1b[C";
constexpr const char* LEFT = "\x1b[D";
constexpr const char* HOME = "\x1b[H";
constexpr const char* END = "\x1b[F";
constexpr const char* INS = "\x1b[2~";
constexpr const char* DEL = "\x1b[3~";
constexpr const char* PGUP = "\x1b[5~";
constexpr const char* PGDN = "\x1b[6~";
constexpr const char* F1 = "\x1bOP";
constexpr const char* F3 = "\x1bOR";
constexpr const char* F7 = "\x1b[18~";
constexpr const char* F8 = "\x1b[19~";
constexpr const char* F9 = "\x1b[20~";
constexpr const char* ALT_F7 = "\x1b[18;3~";
constexpr const char* BACKSPACE = "\x7f";    // the Backspace key
constexpr const char* CTRL_BACKSPACE = "\b";  // Ctrl-Backspace
constexpr const char* ESC = "\x1b";
constexpr const char* CTRL_R = "\x12";
constexpr const char* TAB = "\t";
constexpr const char* ENTER = "\r";

class EditorSession : public ::testing::Test {
protected:
    void Start(int columns = 80, const std::map<std::string, std::string>& env = {}) {
        SessionOptions options;
        options.args = {"/nocard"};
        options.env["VORN_ADAPTER"] = "sim";
        for (const auto& [name, value] : env) options.env[name] = value;
        options.columns = columns;
        ASSERT_TRUE(session.Start(options));
        ASSERT_TRUE(Until([&] { return Row() == "="; })) << Screen();
    }
    void TearDown() override {
        if (session.Running()) {
            session.Type("\x1b");
            session.Settle(80);
            session.Type("q\r");
            session.WaitExit();
        }
    }

    // Polls the screen until `done` holds (up to 20 s: a loaded machine may be slow).
    bool Until(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            session.Settle(30, 100);
        }
        return done();
    }
    std::string Row() { return session.screen().CursorRow(); }
    std::string Screen() { return "screen:\n" + session.screen().Text(); }
    int Column() { return session.screen().cursorColumn(); }

    // Types keys and waits until the cursor's row shows `row`.
    // With `column`, also until the cursor is in that column.
    // The screen model drops trailing blanks: a row that ends in blanks is
    // checked by its text and the cursor behind them.
    void Step(const std::string& keys, std::string row, int column = -1) {
        if (!row.empty() && row.back() == ' ' && column < 0) column = static_cast<int>(row.size());
        row.erase(row.find_last_not_of(' ') + 1);
        session.Type(keys);
        EXPECT_TRUE(Until([&] { return Row() == row && (column < 0 || Column() == column); }))
            << "after typing " << Printable(keys) << "\nwanted row \"" << row << "\" column " << column
            << ", the cursor is in column " << Column() << "\n" << Screen();
    }
    // Enters a line and waits for `output` and a fresh prompt.
    void Run(const std::string& line, const std::string& output) {
        session.Type(line + ENTER);
        EXPECT_TRUE(session.Expect(output)) << "after " << line << "\n" << Screen();
        EXPECT_TRUE(Until([&] { return Row() == "="; })) << Screen();
    }
    // Enters a line that waits for more keys (INPUT KEY).
    void EnterWaiting(const std::string& line) {
        session.Type(line + ENTER);
        session.Settle(100);
    }
    static std::string Printable(const std::string& keys) {
        std::string out;
        for (char c : keys) out += (c >= 32 && c < 127) ? std::string(1, c) : "\\x" + std::to_string(c & 0xFF);
        return out;
    }

    PtySession session;
};

TEST_F(EditorSession, EditingKeys) {
    Start();
    Step("hx 5", "=hx 5");
    Step(std::string(HOME) + RIGHT + RIGHT, "=hx 5", 3);
    Step(BACKSPACE, "=h 5", 2);  // the Backspace key deletes the character before the cursor
    Step(std::string(END) + "0", "=h 50");
    Step(std::string(LEFT) + LEFT + DEL, "=h 0");
    Step("7", "=h 70");
    Run("", "Current Halt setting: 70 lines");

    Step("h 51  22", "=h 51  22");
    Step(CTRL_BACKSPACE, "=h 51");  // the word and both blanks before it
    Run("", "Current Halt setting: 51 lines");

    Step("garbage", "=garbage");
    Step(ESC, "=");  // a lone ESC clears the line
    Step(std::string("h") + LEFT + "   " + HOME, "=   h");
    Step(std::string(DEL) + DEL + DEL + END + " 33", "=h 33");
    Run("", "Current Halt setting: 33 lines");
}

TEST_F(EditorSession, UnknownKeysRingTheBell) {
    Start();
    int before = session.screen().bells();
    Step("ab", "=ab");
    session.Type("\x01");  // Ctrl-A
    session.Type(INS);
    session.Type("\x1b[17~");  // F6
    ASSERT_TRUE(Until([&] { return session.screen().bells() == before + 3; })) << session.screen().bells();
    Step("c", "=abc");
}

TEST_F(EditorSession, BlockCursorIsShownInInverseVideoAndRestored) {
    Start();
    Step(std::string("abc") + LEFT, "=abc");
    int row = session.screen().cursorRow();
    EXPECT_TRUE(Until([&] { return session.screen().Inverse(row, 3); })) << "the cell under the cursor";
    EXPECT_FALSE(session.screen().Inverse(row, 2));
    EXPECT_FALSE(session.screen().Inverse(row, 4));
    Step(END, "=abc");
    EXPECT_TRUE(Until([&] { return session.screen().Inverse(row, 4) && !session.screen().Inverse(row, 3); }));
    session.Type(ENTER);
    EXPECT_TRUE(session.Expect("not a valid command"));
    for (int c = 0; c < 10; ++c) EXPECT_FALSE(session.screen().Inverse(row, c)) << "column " << c;
}

TEST_F(EditorSession, HistoryRecallKeys) {
    Start();
    Run("h 41", "Current Halt setting: 41 lines");
    Run("h 42", "Current Halt setting: 42 lines");
    Run("h 43", "Current Halt setting: 43 lines");

    Step(UP, "=h 43");
    Step(UP, "=h 42");
    Step(DOWN, "=h 43");
    Step(DOWN, "=");  // past the newest entry
    Step(UP, "=h 43");
    Step(PGUP, "=h 41");
    Step(PGDN, "=h 43");
    Step(std::string(PGUP) + ESC, "=");
    Step(F3, "=h 41");  // the current entry
    Step(ESC, "=");
    Step(CTRL_R, "=h 43");  // the entry added last
    Step(ESC, "=");
    Step(std::string(PGUP) + UP + ESC, "=");
    Step(F1, "=h");
    Step(F1, "=h ");
    Step(F1, "=h 4");
    Step(F1, "=h 41");
    Step(F1, "=h 41");
    Step(ESC, "=");
    Step("h", "=h");
    Step(F8, "=h 41", 2);  // F8 leaves the cursor where it was
    Step(F8, "=h 42");
    Step(F8, "=h 43");
    Step(F8, "=h 41");
    Step(ESC, "=");
    Step(F9, "=Enter Command Number: ");
    Step("1", "=Enter Command Number: 1");
    Step("2", "=Enter Command Number: 12");
    Step(BACKSPACE, "=Enter Command Number: 1");
    Step(ENTER, "=h 42");
    Step("0", "=h 420");
    Run("", "Current Halt setting: 420 lines");
    Step(std::string(F9) + "99" + ENTER, "=");
}

TEST_F(EditorSession, F7ListsAndAltF7Clears) {
    Start();
    Run("h 41", "Current Halt setting: 41 lines");
    Run("h 42", "Current Halt setting: 42 lines");
    Step("h 9", "=h 9");
    session.Type(F7);
    ASSERT_TRUE(Until([&] { return Row() == "="; })) << Screen();
    std::string text = session.screen().Text();
    EXPECT_NE(text.find("=h 9\n\n========================= Command Buffer List =================================\n\n"
                        " 0: h 41\n 1: h 42\n\n"
                        "==============================================================================="),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Current Halt setting: 9 lines"), std::string::npos) << "F7 gives an empty line";

    Step("x", "=x");
    Step(ALT_F7, "=x");  // the history is cleared, the line stays
    Step(std::string(ESC), "=");
    Step(UP, "=");
    Step(PGUP, "=");
    session.Type(F7);
    session.Settle();
    EXPECT_EQ(Row(), "=") << "an empty history lists nothing";
}

// The chip definition's feature names: cm1i2c is the common prefix of
// cm1i2cautoincr, cm1i2cdevid, cm1i2crepstart and cm1i2cseq.
TEST_F(EditorSession, CompletionFromTheWordTree) {
    Start();
    const std::string list = "cm1i2cautoincr\ncm1i2cdevid\ncm1i2crepstart\ncm1i2cseq\n\n\n";
    Step(std::string("hd") + TAB, "=hd");  // the command word is not completed
    Step(std::string(" cm1i2cs") + TAB, "=hd cm1i2cseq ");  // one candidate: completed with a blank
    Step(std::string("cm1i2c") + TAB, "=hd cm1i2cseq cm1i2c");  // no longer common prefix: only announced
    session.Settle();
    std::string before = session.screen().Text();
    session.Type(TAB);  // the next TAB lists them under the line and starts a fresh one
    ASSERT_TRUE(Until([&] { return session.screen().Text() != before && Row() == "=hd cm1i2cseq cm1i2c"; }))
        << Screen();
    std::string text = session.screen().Text();
    EXPECT_NE(text.find("=hd cm1i2cseq cm1i2c\n" + list + "=hd cm1i2cseq cm1i2c"), std::string::npos) << text;
    Step(std::string(ESC), "=");
    Step(std::string("hd cm1i") + TAB, "=hd cm1i2c");  // a longer common prefix: extended and listed at once
    text = session.screen().Text();
    EXPECT_NE(text.find("=hd cm1i2c\n" + list + "=hd cm1i2c"), std::string::npos) << text;
    Step("seq", "=hd cm1i2cseq");
    Step(std::string(ESC), "=");
    Step(std::string("hd zzq") + TAB, "=hd zzq");  // nothing begins with zzq
    EXPECT_TRUE(Until([&] { return session.screen().bells() > 0; }));
}

TEST_F(EditorSession, TypedTextIsNeverLost) {
    Start();
    // Typed all at once, as a paste would.
    session.Type("h 31 ' the quick brown fox jumps over the lazy dog");
    ASSERT_TRUE(Until([&] { return Row() == "=h 31 ' the quick brown fox jumps over the lazy dog"; })) << Screen();
    Run("", "Current Halt setting: 31 lines");
}

// A 200-character line on an 80-column terminal: edited in the middle,
// recalled with UP, edited again, and entered.
TEST_F(EditorSession, LongLineOnANarrowTerminal) {
    Start(80);
    std::string line = "h 44 '";
    while (line.size() < 200) line += static_cast<char>('a' + line.size() % 26);
    int top = session.screen().cursorRow();

    auto rows = [&](const std::string& text) {
        std::string all = "=" + text, out;
        for (std::size_t i = 0; i < all.size(); i += 80) {
            if (i) out += '\n';
            out += all.substr(i, 80);
        }
        return out;
    };
    auto shown = [&] {
        std::string out;
        for (int r = top; r < top + 3; ++r) {
            if (r > top) out += '\n';
            out += session.screen().Row(r);
        }
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    };

    session.Type(line);
    ASSERT_TRUE(Until([&] { return shown() == rows(line); })) << Screen();
    // Into the first row from the third: 150 to the left.
    std::string keys;
    for (int i = 0; i < 150; ++i) keys += LEFT;
    session.Type(keys);
    session.Type(std::string(BACKSPACE) + BACKSPACE + "XYZ" + DEL);
    std::string edited = line;
    edited.erase(48, 2);
    edited.insert(48, "XYZ");
    edited.erase(51, 1);
    ASSERT_TRUE(Until([&] { return shown() == rows(edited); })) << "wanted\n" << rows(edited) << "\n" << Screen();
    EXPECT_EQ(session.screen().cursorRow(), top);
    EXPECT_EQ(session.screen().cursorColumn(), 52);
    Run("", "Current Halt setting: 44 lines");

    top = session.screen().cursorRow();
    session.Type(UP);
    ASSERT_TRUE(Until([&] { return shown() == rows(edited); })) << Screen();
    EXPECT_EQ(session.screen().cursorRow(), top + 2);
    EXPECT_EQ(session.screen().cursorColumn(), static_cast<int>((1 + edited.size()) % 80));
    // Change the number at the start, cut the end with backspaces across a row.
    session.Type(std::string(HOME) + RIGHT + RIGHT + DEL + "6" + END);  // h 64
    keys.clear();
    for (int i = 0; i < 50; ++i) keys += BACKSPACE;
    session.Type(keys);
    edited[2] = '6';
    edited.resize(edited.size() - 50);
    ASSERT_TRUE(Until([&] { return shown() == rows(edited); })) << "wanted\n" << rows(edited) << "\n" << Screen();
    EXPECT_EQ(session.screen().cursorRow(), top + 1);
    EXPECT_EQ(session.screen().cursorColumn(), static_cast<int>((1 + edited.size()) % 80));
    Run("", "Current Halt setting: 64 lines");
}

// Characters beyond ASCII typed at the terminal stay whole, and the cursor
// moves over them by character. (The screen model counts bytes, so the
// transcript is what is checked: the echo and what PRINT printed.)
TEST_F(EditorSession, CharactersBeyondAsciiStayWhole) {
    Start();
    Run("print \"h\xc3\xa9llo \xe0\xa4\x85\"", "\r\nh\xc3\xa9llo \xe0\xa4\x85\r\n=");
    // Three characters to the left is before the first of the two: one step per character.
    session.Type(std::string("print \"\xc3\xa9\xc3\xa9\"") + LEFT + LEFT + LEFT + "x");
    Run("", "\r\nx\xc3\xa9\xc3\xa9\r\n=");
    // Backspace and DEL take the whole character: the "a" and the first character go.
    std::string keys = std::string("print \"\xc3\xa9\xc3\xbc" "a\xc3\xa4\"") + LEFT + LEFT + BACKSPACE + HOME;
    for (int i = 0; i < 7; ++i) keys += RIGHT;  // past print and the quote
    session.Type(keys + DEL);
    Run("", "\r\n\xc3\xbc\xc3\xa4\r\n=");
}

// A terminal that is not known to take escape sequences gets the line drawn
// with characters, backspaces and blanks only.
TEST(PlainTerminal, EditsWithoutEscapeSequences) {
    for (const char* term : {"dumb", "", "no-such-terminal"}) {
        SCOPED_TRACE(std::string("TERM=") + term);
        PtySession session;
        SessionOptions options;
        options.args = {"/nocard"};
        options.env["VORN_ADAPTER"] = "sim";
        options.env["TERM"] = term;
        ASSERT_TRUE(session.Start(options));
        ASSERT_TRUE(session.Expect("\n=")) << session.Output();
        session.Type(std::string("hx 5") + HOME + RIGHT + RIGHT + BACKSPACE + END + "0" + LEFT + LEFT + DEL + "7\r");
        ASSERT_TRUE(session.Expect("Current Halt setting: 70 lines")) << session.Output();
        ASSERT_TRUE(session.Expect("\n="));
        session.Type(std::string(UP) + BACKSPACE + "1\r");  // the history still works
        ASSERT_TRUE(session.Expect("Current Halt setting: 71 lines")) << session.Output();
        ASSERT_TRUE(session.Expect("\n="));
        // What the user sees: the lines as they were entered.
        EXPECT_NE(session.screen().Text().find("=h 70\nCurrent Halt setting: 70 lines\n\n=h 71\nCurrent Halt"),
                  std::string::npos)
            << session.screen().Text();
        session.Type("q\r");
        EXPECT_EQ(session.WaitExit(), 0);
        EXPECT_EQ(session.Output().find('\x1b'), std::string::npos) << session.Output();
    }
}

TEST_F(EditorSession, KeyNamesOfInputKey) {
    Start();
    struct Case {
        const char* keys;
        const char* name;
    };
    const Case cases[] = {
        {UP, "UP"},       {DOWN, "DOWN"},   {LEFT, "LEFT"},     {RIGHT, "RIGHT"}, {HOME, "HOME"},
        {"\x1bOF", "END"}, {PGUP, "PGUP"},  {PGDN, "PGDN"},     {INS, "INS"},     {DEL, "DEL"},
        {"\r", "RETURN"}, {" ", "SPACE"},   {"\t", "TAB"},      {BACKSPACE, "BS"}, {"a", "a"},
        {"\x1b[23~", "UNKNOWN"},  // F11 has the prefix 224 and no name
    };
    for (const Case& c : cases) {
        EnterWaiting("$k = input key");
        session.Type(c.keys);
        session.Settle(100);
        Run("print \"[\" $k \"]\"", std::string("[") + c.name + "]");
    }
    // ESC alone, after a pause.
    EnterWaiting("$k = input key");
    session.Type(ESC);
    session.Settle(150);
    Run("print \"[\" $k \"]\"", "[ESC]");
}

}  // namespace
