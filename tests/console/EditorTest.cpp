// The line editor against a fake console: keys from a list, echo into a
// terminal screen model.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/History.h"
#include "console/Keyboard.h"
#include "console/LineEditor.h"
#include "console/tree.h"
#include "support/Screen.h"

namespace {

// These are the codes the editor reads, not raw terminal bytes: 8 removes one character and 127
// removes a word, so swapping the two changes what nearly every deletion test means.
constexpr int kBs = 8, kCtrlBs = 127, kTab = 9, kEnter = 13, kCtrlR = 18;

class FakeConsole {
public:
    explicit FakeConsole(int columns = 80, bool terminal = true) : screen(columns, 24), columns_(columns) {
        io_.readKey = [this] {
            if (keys.empty()) {
                if (atEnd) atEnd();
                return console::KEY_INPUT_ENDED;
            }
            int k = keys.front();
            keys.pop_front();
            return k;
        };
        io_.write = [this](std::string_view s) {
            out += s;
            std::string crlf;  // the terminal's output processing turns LF into CR LF
            for (char c : s) {
                if (c == '\n') crlf += '\r';
                crlf += c;
            }
            screen.Feed(crlf);
        };
        io_.columns = [this] { return columns_; };
        io_.cursorColumn = [this] { return screen.cursorColumn() + (screen.pendingWrap() ? 1 : 0); };
        io_.terminal = terminal;
        SetEditorIo(&io_);
    }
    ~FakeConsole() { console::SetEditorIo(nullptr); }

    FakeConsole& Type(std::string_view text) {
        for (char c : text) keys.push_back(static_cast<unsigned char>(c));
        return *this;
    }
    FakeConsole& Key(int k) {
        keys.push_back(k);
        return *this;
    }
    // Prints the prompt and reads one line; returns it ("<null>" for nothing).
    std::string Read(bool history = true, std::size_t size = 256) {
        io_.write("=");
        std::vector<char> buffer(size + 1, 'X');
        char* r = history ? console::ReadLine(buffer.data(), size, &ended) : console::ReadLineNoHistory(buffer.data(), size, &ended);
        if (r) {
            EXPECT_EQ(r, buffer.data());
        }
        return r ? std::string(r) : std::string("<null>");
    }
    // A line that is typed and entered.
    void Enter(const std::string& line) {
        Type(line).Key(kEnter);
        Read();
    }

    std::deque<int> keys;
    std::function<void()> atEnd;  // called when the keys have run out
    std::string out;
    vorntest::Screen screen;
    bool ended = false;

private:
    console::EditorIo io_;
    int columns_;
};

class Editor : public ::testing::Test {
protected:
    void SetUp() override { console::CommandHistory().Clear(); }
    void TearDown() override {
        console::SetCompletionTree(nullptr);
        console::CommandHistory().Clear();
    }
};

struct EditCase {
    const char* what;
    std::vector<int> keys;  // typed before Enter
    const char* line;       // what the editor returns
};

// Turns text into key codes and appends special keys, so K("ac", {KEY_LEFT}) is a, c, LEFT.
std::vector<int> K(std::string_view text, std::vector<int> more = {}) {
    std::vector<int> keys(text.begin(), text.end());
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}
// Joins key lists so that typing can go on after a special key: K("ac", {KEY_LEFT}) + K("b") puts
// b between a and c.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Editor, EditingKeys) {
    const EditCase cases[] = {
        {"plain text", K("set hdp 320t"), "set hdp 320t"},
        {"backspace", K("abc", {kBs}), "ab"},
        {"backspace at the start does nothing", K("a", {console::KEY_HOME, kBs}), "a"},
        {"insert in the middle", K("ac", {console::KEY_LEFT}) + K("b"), "abc"},
        {"DEL at the cursor", K("abc", {console::KEY_HOME, console::KEY_DEL}), "bc"},
        {"DEL at the end does nothing", K("abc", {console::KEY_DEL}), "abc"},
        {"LEFT stops at 0, RIGHT at the end", K("ab", {console::KEY_LEFT, console::KEY_LEFT, console::KEY_LEFT, console::KEY_RIGHT, console::KEY_RIGHT,
                                                       console::KEY_RIGHT}) + K("c"), "abc"},
        {"HOME and END", K("bc", {console::KEY_HOME}) + K("a", {console::KEY_END}) + K("d"), "abcd"},
        {"ESC clears the whole line", K("abc", {console::KEY_LEFT, 27}) + K("x"), "x"},
        {"Ctrl-Backspace: word, then the blanks before it", K("d 0  10", {kCtrlBs}), "d 0"},
        {"Ctrl-Backspace in a word takes its start and the blank before", K("set hdp", {console::KEY_LEFT, kCtrlBs}), "setp"},
        {"Ctrl-Backspace right after blanks takes only the blanks", K("ab cd  ", {kCtrlBs}), "ab cd"},
        {"Ctrl-Backspace at the start does nothing", K("ab", {console::KEY_HOME, kCtrlBs}), "ab"},
        {"line feed finishes like Enter", K("q"), "q"},
        {"unknown keys ring and change nothing", K("a", {1, 0x3C00, console::KEY_INS, 200}) + K("b"), "ab"},
    };
    for (const EditCase& c : cases) {
        FakeConsole console;
        for (int k : c.keys) console.Key(k);
        console.Key(c.what == std::string("line feed finishes like Enter") ? 10 : kEnter);
        EXPECT_EQ(console.Read(), c.line) << c.what;
        EXPECT_EQ(console.screen.Row(0), std::string("=") + c.line) << c.what;
        EXPECT_FALSE(console.ended) << c.what;
    }
}

TEST_F(Editor, BellOnlyForUnknownKeysOnANonFullLine) {
    FakeConsole console;
    console.Type("abcd").Key(1).Type("e").Key(console::KEY_LEFT).Key(kEnter);
    EXPECT_EQ(console.Read(true, 5), "abcd");  // room for 4: "e" is ignored silently
    EXPECT_EQ(console.screen.bells(), 0);

    FakeConsole other;
    other.Type("ab").Key(1).Key(0x3C00).Key(kEnter);
    EXPECT_EQ(other.Read(true, 5), "ab");
    EXPECT_EQ(other.screen.bells(), 2);
}

TEST_F(Editor, EmptyLineReturnsNothingAndIsNotKept) {
    FakeConsole console;
    console.Key(kEnter);
    EXPECT_EQ(console.Read(), "<null>");
    console.Type(" ").Key(kEnter);
    EXPECT_EQ(console.Read(), " ");
    EXPECT_EQ(console::CommandHistory().Count(), 1u);
}

TEST_F(Editor, EndOfInputFinishesThePartialLine) {
    FakeConsole console(80, false);
    console.Type("h 5");
    EXPECT_EQ(console.Read(), "h 5");
    EXPECT_TRUE(console.ended);
    EXPECT_EQ(console.Read(), "<null>");
    EXPECT_TRUE(console.ended);
    // The second read finds no keys, returns nothing and still ends its prompt line with a line
    // feed.
    EXPECT_EQ(console.out, "=h 5\n=\n");
}

TEST_F(Editor, BlockCursorIsInverseWhileWaitingAndRestored) {
    FakeConsole console;
    console.Type("abc").Key(console::KEY_LEFT);
    // Stop before the end to look at the screen while the editor waits.
    bool sawInverse = false;
    int seen = 0;
    console::EditorIo io;
    io.readKey = [&]() -> int {
        ++seen;
        if (seen == 5) {  // after "abc" and LEFT: the cursor is on "c"
            sawInverse = console.screen.Inverse(0, 3) && !console.screen.Inverse(0, 2) &&
                         console.screen.Row(0) == "=abc" && console.screen.cursorColumn() == 3;
            return kEnter;
        }
        int k = console.keys.front();
        console.keys.pop_front();
        return k;
    };
    io.write = [&](std::string_view s) { console.screen.Feed(std::string(s)); };
    io.columns = [] { return 80; };
    io.cursorColumn = [&] { return console.screen.cursorColumn(); };
    SetEditorIo(&io);
    console.screen.Feed("=");
    char buffer[64];
    ASSERT_NE(console::ReadLine(buffer, sizeof buffer), nullptr);
    EXPECT_TRUE(sawInverse);
    for (int c = 0; c < 10; ++c) EXPECT_FALSE(console.screen.Inverse(0, c)) << c;
    EXPECT_EQ(console.screen.Row(0), "=abc");
}

TEST_F(Editor, NoHistoryKeysInLineInput) {
    FakeConsole console;
    console.Enter("first");
    for (int k : std::initializer_list<int>{kCtrlR, console::KEY_UP, console::KEY_DOWN, console::KEY_PGUP, console::KEY_PGDN, console::KEY_F1, console::KEY_F3, console::KEY_F7, console::KEY_F8, console::KEY_F9, console::KEY_ALT_F7})
        console.Key(k);
    console.Type("x").Key(kEnter);
    EXPECT_EQ(console.Read(false), "x");
    EXPECT_EQ(console.screen.bells(), 0);
    EXPECT_EQ(console::CommandHistory().Count(), 1u);  // line input adds nothing, Alt-F7 cleared nothing
}

TEST_F(Editor, UpAndDownWalkTheHistory) {
    FakeConsole console;
    console.Enter("a");
    console.Enter("b");
    console.Enter("c");
    console.Key(console::KEY_UP);
    console.Key(kEnter);
    EXPECT_EQ(console.Read(), "c");
    // After entering c again: UP c, UP b, DOWN c, DOWN clears.
    console.Key(console::KEY_UP).Key(console::KEY_UP).Key(console::KEY_DOWN).Key(kEnter);
    EXPECT_EQ(console.Read(), "c");
    console.Key(console::KEY_UP).Key(console::KEY_UP).Key(console::KEY_DOWN).Key(console::KEY_DOWN).Key(kEnter);
    EXPECT_EQ(console.Read(), "<null>");
}

TEST_F(Editor, RecallReplacesTheLineOnScreen) {
    FakeConsole console;
    console.Enter("d");
    console.Type("a long line here").Key(console::KEY_UP).Key(kEnter);
    EXPECT_EQ(console.Read(), "d");
    EXPECT_EQ(console.screen.Row(1), "=d");
}

TEST_F(Editor, RecallKeys) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        const char* line;
    };
    const Case cases[] = {
        {"Ctrl-R gives the line added last", {console::KEY_PGUP, kCtrlR}, "set hdp 10"},
        {"PGUP the oldest", {console::KEY_PGUP}, "d 0"},
        {"PGDN the newest", {console::KEY_PGUP, console::KEY_PGDN}, "set hdp 10"},
        {"F3 the current entry", {console::KEY_PGUP, 27, console::KEY_F3}, "d 0"},
        {"F1 copies one character", {console::KEY_F1}, "s"},
        {"F1 again one more", {console::KEY_F1, console::KEY_F1, console::KEY_F1}, "set"},
        {"F1 after other text starts over", K("x", {console::KEY_F1}), "s"},
        {"F1 on a leading part extends it", K("set h", {console::KEY_F1}), "set hd"},
        {"F8 searches by the text before the cursor", K("d", {console::KEY_F8}), "d 0"},
        {"F8 again finds the next", K("d", {console::KEY_F8, console::KEY_F8}), "d 100"},
        {"F8 with no match leaves the line", K("zz", {console::KEY_F8}), "zz"},
        {"F8 keeps the cursor", K("d", {console::KEY_F8}) + K("b"), "db 0"},
        {"F9 and a number", {console::KEY_F9, '1', kEnter}, "d 100"},
        {"F9 backspace removes a digit", {console::KEY_F9, '1', '2', kBs, kEnter}, "d 100"},
        {"F9 takes three digits at most", {console::KEY_F9, '0', '0', '0', '1', kEnter}, "d 0"},
        {"F9 ignores other keys", {console::KEY_F9, 'x', '2', console::KEY_UP, kEnter}, "set hdp 10"},
        {"F9 with no such entry", {console::KEY_F9, '9', '9', kEnter}, "<null>"},
        {"F9 without digits", {console::KEY_F9, kEnter}, "<null>"},
        {"F9 line is ready for editing", {console::KEY_F9, '0', kEnter, kBs, '5'}, "d 5"},
        {"Alt-F7 clears the history, the line stays", K("x", {console::KEY_ALT_F7, console::KEY_UP, console::KEY_PGUP}), "x"},
    };
    for (const Case& c : cases) {
        console::CommandHistory().Clear();
        FakeConsole console;
        console.Enter("d 0");
        console.Enter("d 100");
        console.Enter("set hdp 10");
        for (int k : c.keys) console.Key(k);
        console.Key(kEnter);
        EXPECT_EQ(console.Read(), c.line) << c.what;
        std::string shown = c.line == std::string("<null>") ? "=" : std::string("=") + c.line;
        EXPECT_EQ(console.screen.CursorRow(), "") << c.what;  // the line was finished
        EXPECT_EQ(console.screen.Row(console.screen.cursorRow() - 1), shown) << c.what;
    }
}

TEST_F(Editor, NumberModeShowsItsPrompt) {
    FakeConsole console;
    console.Enter("d 0");
    console.Type("abc").Key(console::KEY_F9).Key('4').Key('2');
    std::string row;
    console.atEnd = [&] { row = console.screen.CursorRow(); };
    EXPECT_EQ(console.Read(), "<null>");  // the end of input leaves number mode with nothing
    EXPECT_EQ(row, "=Enter Command Number: 42");
}

TEST_F(Editor, RecallCopiesAtMostSizeMinusOne) {
    FakeConsole console;
    console.Enter("0123456789");
    console.Key(console::KEY_UP).Key(kEnter);
    EXPECT_EQ(console.Read(true, 5), "0123");
}

TEST_F(Editor, F7ListsTheHistoryAndGivesAnEmptyLine) {
    FakeConsole console;
    for (int i = 0; i < 33; ++i) console.Enter("line " + std::to_string(i));
    console.out.clear();
    console.Type("typed").Key(console::KEY_F7);
    EXPECT_EQ(console.Read(), "<null>");
    std::string expected = "=typed\n\n========================= Command Buffer List =================================\n\n";
    for (int i = 0; i < 32; ++i) {
        char row[32];
        std::snprintf(row, sizeof row, "%2d: line %d\n", i, i + 1);
        expected += row;
    }
    expected += "\n===============================================================================\n\n\r\n";
    // The terminal view adds its block cursor sequences; compare the plain text.
    FakeConsole plain(80, false);
    console::CommandHistory().Clear();
    for (int i = 0; i < 33; ++i) plain.Enter("line " + std::to_string(i));
    plain.out.clear();
    plain.Type("typed").Key(console::KEY_F7);
    EXPECT_EQ(plain.Read(), "<null>");
    EXPECT_EQ(plain.out, expected);
}

TEST_F(Editor, F7WithEmptyHistoryDoesNothing) {
    FakeConsole console(80, false);
    console.Type("ab").Key(console::KEY_F7).Type("c").Key(kEnter);
    EXPECT_EQ(console.Read(), "abc");
    EXPECT_EQ(console.out, "=abc\n");
}

// ----- completion

class Completion : public Editor {
protected:
    void SetUp() override {
        Editor::SetUp();
        for (const char* w : {"hdp", "hdps", "hndp", "pip1x", "pip1y", "pip2x", "pip2y", "vdp"}) tree.Insert(w);
        for (int i = 0; i < 11; ++i) tree.Insert("many" + std::to_string(i + 10));
        SetCompletionTree(&tree);
        ClearAnnouncement();
    }
    // A TAB that finds nothing clears the announced flag.
    void ClearAnnouncement() {
        FakeConsole console(80, false);
        console.Type("x zzz").Key(kTab).Key(kEnter);
        console.Read(false);
    }
    console::WordTree tree;
};

TEST_F(Completion, CasesInPlainEcho) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        const char* line;
        const char* out;
    };
    const Case cases[] = {
        {"no blank: the command word is not completed", K("hd", {kTab}), "hd", "=hd\n"},
        {"nothing after the blank", K("set ", {kTab}), "set ", "=set \n"},
        {"one candidate: completed with a blank", K("set vd", {kTab}), "set vdp ", "=set vdp \n"},
        {"the common prefix is a word", K("set hd", {kTab}), "set hdp ", "=set hdp \n"},
        {"none: bell, no change", K("set q", {kTab}), "set q", "=set q\n"},
        {"longer common prefix: extended and listed",
         K("set p", {kTab}), "set pip", "=set pip\npip1x\npip1y\npip2x\npip2y\n\n\n=set pip\n"},
        {"no longer prefix: first TAB only announces", K("set pip", {kTab}), "set pip", "=set pip\n"},
        {"second TAB lists",
         K("set pip", {kTab, kTab}) + K("1x"), "set pip1x", "=set pip \npip1x\npip1y\npip2x\npip2y\n\n\n=set pip1x\n"},
        {"completes the last word of the line", K("set hdp 1 vd", {kTab}), "set hdp 1 vdp ", "=set hdp 1 vdp \n"},
        {"the whole line counts, not the text before the cursor", K("set vd", {console::KEY_HOME, kTab}), "set vdp ",
         "=set vdp \n"},
    };
    for (const Case& c : cases) {
        ClearAnnouncement();
        FakeConsole console(80, false);
        for (int k : c.keys) console.Key(k);
        console.Key(kEnter);
        EXPECT_EQ(console.Read(), c.line) << c.what;
        EXPECT_EQ(console.out, c.out) << c.what;
    }
}

TEST_F(Completion, MoreThanTenCandidatesAsksFirst) {
    FakeConsole no(80, false);
    // The n answers the question and is not typed into the line. The extension to "many" happened
    // before the question, so declining keeps it.
    no.Type("set ma").Key(kTab).Key('n').Key(kEnter);
    EXPECT_EQ(no.Read(), "set many");
    EXPECT_EQ(no.out, "=set many\n\n11 results found, display? [y/N]\n\n=set many\n");

    ClearAnnouncement();
    // The first console still exists here but is out of use: the helper call left none installed,
    // and this one takes over.
    FakeConsole yes(80, false);
    yes.Type("set ma").Key(kTab).Key('Y').Key(kEnter);
    EXPECT_EQ(yes.Read(), "set many");
    std::string list;
    for (int i = 10; i <= 20; ++i) list += "many" + std::to_string(i) + "\n";
    EXPECT_EQ(yes.out, "=set many\n\n11 results found, display? [y/N]\n\n" + list + "\n\n=set many\n");
}

TEST_F(Completion, ListingOnATerminalStartsAFreshPromptLine) {
    FakeConsole console;
    console.Type("set p").Key(kTab).Type("2y").Key(kEnter);
    EXPECT_EQ(console.Read(), "set pip2y");
    // The first prompt row stays above the list with the extended word, and typing continues on a
    // new prompt row below it.
    EXPECT_EQ(console.screen.Text(), "=set pip\npip1x\npip1y\npip2x\npip2y\n\n\n=set pip2y");
}

TEST_F(Completion, CompletedWordMustFit) {
    FakeConsole console(80, false);
    console.Type("s vd").Key(kTab).Key(kEnter);
    EXPECT_EQ(console.Read(true, 6), "s vd");  // "s vdp " needs 6 characters, there is room for 5
    EXPECT_EQ(console.out, "=s vd\n");
}

// ----- long lines on a narrow terminal

std::string Expected(const std::string& prompt, const std::string& text, int width) {
    // Builds the screen text that prompt and line should give when wrapped at width: "=" and
    // "abcdefghij" at 10 become "=abcdefghi" and "j".
    std::string all = prompt + text, rows;
    for (std::size_t i = 0; i < all.size(); i += static_cast<std::size_t>(width)) {
        if (i) rows += '\n';
        std::string row = all.substr(i, static_cast<std::size_t>(width));
        // Blanks at the end of a row are dropped. For a row of nothing but blanks the search
        // returns npos, and adding 1 wraps that to 0, so the whole row is erased.
        row.erase(row.find_last_not_of(' ') + 1);
        rows += row;
    }
    rows.erase(rows.find_last_not_of('\n') + 1);
    return rows;
}

TEST_F(Editor, LongLineEditsAcrossRows) {
    const int width = 20;
    std::string text;
    for (int i = 0; i < 70; ++i) text += static_cast<char>('a' + i % 26);
    FakeConsole console(width);
    console.Type(text);
    // Back 45 (onto an earlier row), delete three, insert two, DEL one.
    for (int i = 0; i < 45; ++i) console.Key(console::KEY_LEFT);
    console.Key(kBs).Key(kBs).Key(kBs).Type("XY").Key(console::KEY_DEL);
    std::string edited = text;
    edited.erase(22, 3);
    edited.insert(22, "XY");
    edited.erase(24, 1);
    console.Key(kCtrlBs).Key(kEnter);
    std::string result = edited;
    result.erase(0, 24);  // Ctrl-Backspace: the whole word before the cursor
    EXPECT_EQ(console.Read(), result);
    // The screen holds exactly the buffer, wrapped, and nothing else.
    EXPECT_EQ(console.screen.Text(), Expected("=", result, width));
}

TEST_F(Editor, ScreenMatchesTheBufferAfterEveryKey) {
    // Random-looking edits on a 13-column terminal, checked key by key.
    const int width = 13;
    std::vector<int> keys;
    const char* text = "the quick brown fox jumps over the lazy dog and on";
    for (const char* p = text; *p; ++p) keys.push_back(*p);
    const int edits[] = {console::KEY_HOME, console::KEY_RIGHT, console::KEY_RIGHT, 'Z', console::KEY_END, kBs, console::KEY_LEFT, console::KEY_LEFT, kCtrlBs,
                         console::KEY_HOME, console::KEY_DEL, 'Q', 'R', console::KEY_END, 'x', 'y', 'z', kCtrlBs, kCtrlBs, 27,
                         'a', 'b', console::KEY_LEFT, console::KEY_HOME, console::KEY_END};
    keys.insert(keys.end(), std::begin(edits), std::end(edits));
    for (int i = 0; i < 14; ++i) keys.push_back('0' + i % 10);  // fills exactly two rows
    for (int i = 0; i < 3; ++i) keys.push_back(console::KEY_LEFT);
    keys.push_back(kBs);

    FakeConsole console(width);
    std::string model;
    std::size_t pos = 0;
    std::size_t step = 0;
    console::EditorIo io;
    io.readKey = [&]() -> int {
        // Check the screen against the model before each key.
        EXPECT_EQ(console.screen.Text(), Expected("=", model, width)) << "before key " << step;
        std::size_t abs = 1 + pos;
        EXPECT_EQ(console.screen.cursorRow(), static_cast<int>(abs / width)) << "before key " << step;
        EXPECT_EQ(console.screen.cursorColumn(), static_cast<int>(abs % width)) << "before key " << step;
        if (step == keys.size()) return kEnter;
        int k = keys[step++];
        if (k >= 32 && k < 127) model.insert(pos++, 1, static_cast<char>(k));
        else if (k == kBs && pos > 0) model.erase(--pos, 1);
        else if (k == console::KEY_DEL && pos < model.size()) model.erase(pos, 1);
        else if (k == console::KEY_LEFT && pos > 0) --pos;
        else if (k == console::KEY_RIGHT && pos < model.size()) ++pos;
        else if (k == console::KEY_HOME) pos = 0;
        else if (k == console::KEY_END) pos = model.size();
        else if (k == 27) model.clear(), pos = 0;
        else if (k == kCtrlBs) {
            std::size_t from = pos;
            while (from > 0 && model[from - 1] != ' ') --from;
            while (from > 0 && model[from - 1] == ' ') --from;
            model.erase(from, pos - from);
            pos = from;
        }
        return k;
    };
    io.write = [&](std::string_view s) {
        std::string crlf;
        for (char c : s) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        console.screen.Feed(crlf);
    };
    io.columns = [&] { return width; };
    io.cursorColumn = [&] { return console.screen.cursorColumn(); };
    SetEditorIo(&io);
    console.screen.Feed("=");
    char buffer[256];
    char* r = console::ReadLine(buffer, sizeof buffer);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r), model);
}

TEST_F(Editor, PromptThatFillsTheRow) {
    FakeConsole console(10);
    console.screen.Feed("123456789");  // with "=" the row is full
    console.Type("abc").Key(console::KEY_LEFT).Key(kBs).Key(kEnter);
    EXPECT_EQ(console.Read(), "ac");
    EXPECT_EQ(console.screen.Text(), "123456789=\nac");
}

TEST_F(Editor, EnterOnALineThatFillsItsRowsLeavesNoEmptyRow) {
    // "=" and 19 characters fill a 10-column terminal's two rows exactly: the
    // output after Enter starts on the very next row, as after any other line.
    for (const char* text : {"abcdefghijklmnopqrs", "abcdefghi", "abcdefghij"}) {
        // The three texts with their prompt take 20, 10 and 11 cells: two full rows, one full row,
        // and one cell beyond a full row.
        FakeConsole console(10);
        console.Type(text).Key(kEnter);
        EXPECT_EQ(console.Read(), text);
        // Marks the row where the next output lands; an extra line feed after a full row would
        // show up as an empty row above it.
        console.screen.Feed("out");
        EXPECT_EQ(console.screen.Text(), Expected("=", text, 10) + "\nout") << text;
    }
}

TEST_F(Editor, PlainEchoWritesOnlyTheFinishedLine) {
    FakeConsole console(80, false);
    console.Type("abx").Key(kBs).Key(console::KEY_LEFT).Type("Z").Key(1).Key(kEnter);
    EXPECT_EQ(console.Read(), "aZb");
    EXPECT_EQ(console.out, "=aZb\n");
}

}  // namespace
