// The line editor: one line of text edited key by key, with the command
// history's recall keys and completion of feature names from the word tree.
//
// The editing rules live in Editor; what the user sees is kept by a View. On
// a terminal the view redraws with cursor movement, so lines longer than the
// terminal's width edit correctly; without a terminal it echoes the finished
// line as plain text, so a transcript stays readable.
#include "console/LineEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/History.h"
#include "console/Keyboard.h"
#include "console/tree.h"
#include "platform/Console.h"

namespace console {

namespace {

constexpr int kEnter = 13;
constexpr int kLineFeed = 10;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kCtrlR = 18;
constexpr int kCtrlBackspace = 127;
constexpr std::size_t kMaxListedWithoutAsking = 10;
constexpr std::string_view kNumberPrompt = "Enter Command Number: ";
constexpr std::size_t kMaxNumberDigits = 3;

WordTree* g_tree = nullptr;
const EditorIo* g_io = nullptr;
bool g_announced = false;  // completion candidates were announced by the last TAB

// The main prompt (with history) reads with ReadPromptKey: input ending
// there is the normal end, not a loop waiting in vain.
EditorIo ConsoleIo(bool prompt) {
    EditorIo io;
    io.readKey = prompt ? ReadPromptKey : ReadExtendedKeyOrEnd;
    io.rowText = platform::ConsoleRowText;
    io.keyWaiting = platform::ConsoleKeyWaiting;
    io.write = platform::ConsoleWrite;
    io.columns = platform::ConsoleColumns;
    io.cursorColumn = platform::ConsoleCursorColumn;
    io.terminal = platform::ConsoleIsTerminal() && platform::ConsoleOutputIsTerminal();
    io.escapes = platform::ConsoleHasEscapes();
    return io;
}

// UTF-8: the bytes that continue a character, and the length a lead byte announces (0: none).
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
std::size_t SequenceLength(int lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}
// Terminal cells that text[0..offset) takes: one per character.
std::size_t Cells(const std::string& text, std::size_t offset) {
    std::size_t cells = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        if (!IsContinuation(text[i])) ++cells;
    return cells;
}
std::size_t Cells(const std::string& text) { return Cells(text, text.size()); }
// The byte offset where cell `cell` of `text` begins (its size past the end).
std::size_t OffsetOfCell(const std::string& text, std::size_t cell) {
    std::size_t i = 0;
    for (std::size_t cells = 0; i < text.size(); ++i) {
        if (IsContinuation(text[i])) continue;
        if (cells++ == cell) return i;
    }
    return text.size();
}
// The first `n` bytes of `text`, less a character that would be cut.
std::string FitText(const std::string& text, std::size_t n) {
    n = std::min(n, text.size());
    while (n > 0 && n < text.size() && IsContinuation(text[n])) --n;
    return text.substr(0, n);
}

// ---------------------------------------------------------------------------
// Views

class View {
public:
    virtual ~View() = default;
    // Makes the screen show `text` with the cursor at `pos`.
    virtual void Sync(const std::string& text, std::size_t pos) = 0;
    // Block cursor on the cell at the cursor while a key is awaited, and off again.
    virtual void ShowCursor(const std::string& text, std::size_t pos) = 0;
    virtual void HideCursor() = 0;
    virtual void Bell() = 0;
    // Writes `output` below the line (the line as it stands is `text`).
    virtual void Print(const std::string& text, std::string_view output) = 0;
    // A fresh line starts at `column` (after Print wrote a new prompt).
    virtual void Restart(int column) = 0;
    // Ends the line: the cursor leaves it with a line feed.
    virtual void Finish(const std::string& text) = 0;
    // The terminal was handed to another program (Ctrl-Z) and is back: what
    // it shows is unknown, so the prompt is written again on a clean row and
    // the line counts as not drawn.
    virtual void Redraw() = 0;
};

// A terminal: the line is drawn from the column where the editor started and
// wraps at the terminal's width. The view remembers what it has drawn and the
// cursor's cell in it, and moves with CR and CSI A/B/C/D, so it never needs
// a backspace to cross back onto an earlier row. Positions on the screen are
// counted in characters (cells), offsets in the text in bytes.
//
// A terminal without escape sequences (TERM=dumb, an unknown kind) gets the
// same line drawn with printable characters, backspaces and blanks only: no
// block cursor, no row movement (a long line is left to the terminal).
class TerminalView final : public View {
public:
    explicit TerminalView(const EditorIo& io) : io_(io), escapes_(io.escapes) {
        width_ = Width();
        if (io_.rowText) prompt_ = io_.rowText();
        Restart(io_.cursorColumn ? io_.cursorColumn() : 0);
    }

    void Redraw() override {
        blockShown_ = false;  // that cell is gone with the rest of the screen
        width_ = Width();
        io_.write(escapes_ ? "\r\x1b[K" + prompt_ : "\n" + prompt_);
        Restart(static_cast<int>(Cells(prompt_) % width_));
    }

    void Sync(const std::string& text, std::size_t pos) override {
        if (detached_) return;  // the line was left behind by output below it
        std::size_t same = 0;
        while (same < shown_.size() && same < text.size() && shown_[same] == text[same]) ++same;
        // Back to the start of a character that the two texts share whole.
        while (same > 0 && ((same < shown_.size() && IsContinuation(shown_[same])) ||
                            (same < text.size() && IsContinuation(text[same]))))
            --same;
        if (same < shown_.size() || same < text.size()) {
            MoveTo(Cells(shown_, same));
            std::string out = text.substr(same);
            const std::size_t oldCells = Cells(shown_), newCells = Cells(text);
            if (oldCells > newCells) out.append(oldCells - newCells, ' ');
            Write(out);
            shown_ = text;
        }
        MoveTo(Cells(text, pos));
    }

    void ShowCursor(const std::string& text, std::size_t pos) override {
        if (!escapes_) return;
        cell_ = " ";
        if (pos < text.size()) {
            std::size_t end = pos + 1;
            while (end < text.size() && IsContinuation(text[end])) ++end;
            cell_ = text.substr(pos, end - pos);
        }
        io_.write("\x1b[?25l\x1b[7m" + cell_ + "\x1b[27m" + BackOntoCell());
        blockShown_ = true;
    }

    void HideCursor() override {
        if (!blockShown_) return;
        blockShown_ = false;
        io_.write(cell_ + BackOntoCell() + "\x1b[?25h");
    }

    void Bell() override { io_.write("\a"); }

    void Print(const std::string&, std::string_view output) override {
        if (!detached_) {
            MoveTo(Cells(shown_));
            detached_ = true;
        }
        io_.write(output);
    }

    void Restart(int column) override {
        shown_.clear();
        cursor_ = 0;
        detached_ = false;
        start_ = static_cast<std::size_t>(std::max(column, 0));
        if (escapes_ && start_ >= width_) {
            // The prompt filled the row and the terminal has not wrapped yet.
            io_.write("\r\n");
            start_ = 0;
        }
    }

    void Finish(const std::string&) override {
        bool onFreshRow = false;
        if (!detached_) {
            MoveTo(Cells(shown_));
            // A line that filled its last row exactly has already been wrapped
            // onto the next, empty row: that row is the fresh line.
            onFreshRow = escapes_ && !shown_.empty() && Column(Cells(shown_)) == 0;
        }
        detached_ = true;
        io_.write(onFreshRow ? "\r" : "\n");
    }

private:
    // Without escape sequences nothing is known of rows: one endless row.
    std::size_t Width() const {
        if (!escapes_) return static_cast<std::size_t>(-1) / 4;
        return static_cast<std::size_t>(std::max(1, io_.columns ? io_.columns() : 80));
    }
    std::size_t Row(std::size_t cell) const { return (start_ + cell) / width_; }
    std::size_t Column(std::size_t cell) const { return (start_ + cell) % width_; }

    static std::string Csi(std::size_t n, char final) { return "\x1b[" + std::to_string(n) + final; }

    // Moves the cursor to cell `target` of the line.
    void MoveTo(std::size_t target) {
        if (target == cursor_) return;
        std::string out;
        if (!escapes_) {
            if (target < cursor_) {
                out.assign(cursor_ - target, '\b');
            } else {  // forward by writing again what stands there
                const std::size_t from = OffsetOfCell(shown_, cursor_);
                out = shown_.substr(from, OffsetOfCell(shown_, target) - from);
                out.append(target - cursor_ - Cells(out), ' ');
            }
            io_.write(out);
            cursor_ = target;
            return;
        }
        std::size_t fromRow = Row(cursor_), toRow = Row(target);
        std::size_t fromCol = Column(cursor_), toCol = Column(target);
        if (toRow < fromRow) out += Csi(fromRow - toRow, 'A');
        if (toRow > fromRow) out += Csi(toRow - fromRow, 'B');
        if (toCol == 0 && fromCol != 0)
            out += "\r";
        else if (toCol < fromCol)
            out += fromCol - toCol == 1 ? std::string("\b") : Csi(fromCol - toCol, 'D');
        else if (toCol > fromCol)
            out += Csi(toCol - fromCol, 'C');
        io_.write(out);
        cursor_ = target;
    }

    // Writes text at the cursor. When it ends in the last column the
    // terminal waits with the wrap until the next character; the wrap is
    // made now, so that the cursor really is where the cells say.
    void Write(const std::string& text) {
        if (text.empty()) return;
        cursor_ += Cells(text);
        std::string out = text;
        if (escapes_ && Column(cursor_) == 0) out += "\r\n";
        io_.write(out);
    }

    // After writing one character at the cursor: back onto that cell.
    std::string BackOntoCell() const {
        std::size_t column = Column(cursor_);
        if (column + 1 < width_) return "\b";
        std::string back("\r");
        if (column > 0) back += Csi(column, 'C');
        return back;
    }

    const EditorIo& io_;
    const bool escapes_;
    std::size_t width_ = 80;
    std::string prompt_;      // what stood on the row before the line
    std::size_t start_ = 0;   // column of cell 0
    std::string shown_;       // the text on the screen from cell 0
    std::size_t cursor_ = 0;  // cell of the terminal's cursor
    bool detached_ = false;   // output was printed below the line
    bool blockShown_ = false;
    std::string cell_ = " ";  // the character under the block cursor
};

// No terminal: nothing is drawn while editing; the line is written once as
// plain text when it is finished (or when something is printed below it).
class PlainView final : public View {
public:
    explicit PlainView(const EditorIo& io) : io_(io) {}
    void Sync(const std::string&, std::size_t) override {}
    void ShowCursor(const std::string&, std::size_t) override {}
    void HideCursor() override {}
    void Bell() override {}
    void Print(const std::string& text, std::string_view output) override {
        EchoOnce(text);
        io_.write(output);
    }
    void Restart(int) override { echoed_ = false; }
    void Redraw() override {}
    void Finish(const std::string& text) override {
        EchoOnce(text);
        io_.write("\n");
    }

private:
    void EchoOnce(const std::string& text) {
        if (echoed_) return;
        echoed_ = true;
        io_.write(text);
    }
    const EditorIo& io_;
    bool echoed_ = false;
};

// ---------------------------------------------------------------------------
// The editor

enum class Outcome { Continue, Finish };

class Editor {
public:
    Editor(const EditorIo& io, View& view, std::size_t size, bool history, WordTree* tree)
        : io_(io), view_(view), max_(size - 1), history_(history), tree_(tree) {}

    // Edits until Enter, F7 or the end of input. The finished line is in line().
    void Run() {
        for (;;) {
            if (!ended_) {
                bool more = io_.keyWaiting && io_.keyWaiting();
                if (!more) view_.ShowCursor(Display(), DisplayPos());
                int key = io_.readKey();
                if (key == KEY_RESUMED) {
                    view_.Redraw();
                    view_.Sync(Display(), DisplayPos());
                    continue;
                }
                view_.HideCursor();
                if (key == KEY_INPUT_ENDED) ended_ = true;
                else if (Handle(key) == Outcome::Finish) break;
            }
            if (ended_) {
                if (numberMode_) LeaveNumberMode(false);
                break;
            }
            view_.Sync(Display(), DisplayPos());
        }
        view_.Sync(Display(), DisplayPos());
        view_.Finish(line_);
    }

    const std::string& line() const { return line_; }
    bool ended() const { return ended_; }

private:
    const std::string& Display() {
        if (!numberMode_) return line_;
        numberText_ = std::string(kNumberPrompt) + digits_;
        return numberText_;
    }
    std::size_t DisplayPos() { return numberMode_ ? Display().size() : pos_; }
    bool Full() const { return line_.size() >= max_; }

    // Byte offsets of the characters before and after `pos`.
    std::size_t PrevChar(std::size_t pos) const {
        if (pos == 0) return 0;
        do --pos;
        while (pos > 0 && IsContinuation(line_[pos]));
        return pos;
    }
    std::size_t NextChar(std::size_t pos) const {
        if (pos >= line_.size()) return line_.size();
        do ++pos;
        while (pos < line_.size() && IsContinuation(line_[pos]));
        return pos;
    }

    void Insert(const std::string& text) {
        if (line_.size() + text.size() > max_) return;  // a full line ignores it
        line_.insert(pos_, text);
        pos_ += text.size();
    }

    // A byte of a character beyond ASCII typed at a terminal: collected until
    // the character is whole, then inserted as one.
    void Utf8Byte(int byte) {
        if (IsContinuation(static_cast<char>(byte)) && !pending_.empty()) {
            pending_.push_back(static_cast<char>(byte));
            if (pending_.size() == SequenceLength(static_cast<unsigned char>(pending_[0]))) {
                Insert(pending_);
                pending_.clear();
            }
            return;
        }
        pending_.clear();
        if (SequenceLength(byte) > 0) {
            pending_.push_back(static_cast<char>(byte));
        } else if (!Full()) {
            view_.Bell();  // no character begins with this byte
        }
    }

    Outcome Handle(int key) {
        if (numberMode_) {
            NumberKey(key);
            return Outcome::Continue;
        }
        const bool highByte = key >= 128 && key <= 255;
        if (io_.terminal && highByte) {
            Utf8Byte(key);
            return Outcome::Continue;
        }
        pending_.clear();  // a character left unfinished is dropped
        switch (key) {
            case kEnter:
            case kLineFeed: return Outcome::Finish;
            case kBackspace:
                if (pos_ > 0) {
                    const std::size_t from = PrevChar(pos_);
                    line_.erase(from, pos_ - from);
                    pos_ = from;
                }
                return Outcome::Continue;
            case KEY_DEL:
                if (pos_ < line_.size()) line_.erase(pos_, NextChar(pos_) - pos_);
                return Outcome::Continue;
            case kCtrlBackspace: DeleteWord(); return Outcome::Continue;
            case KEY_ESC:
                line_.clear();
                pos_ = 0;
                return Outcome::Continue;
            case KEY_LEFT: pos_ = PrevChar(pos_); return Outcome::Continue;
            case KEY_RIGHT: pos_ = NextChar(pos_); return Outcome::Continue;
            case KEY_HOME: pos_ = 0; return Outcome::Continue;
            case KEY_END: pos_ = line_.size(); return Outcome::Continue;
            case kTab: Complete(); return Outcome::Continue;
            case kCtrlR:
            case KEY_UP:
            case KEY_DOWN:
            case KEY_PGUP:
            case KEY_PGDN:
            case KEY_F1:
            case KEY_F3:
            case KEY_F7:
            case KEY_F8:
            case KEY_F9:
            case KEY_ALT_F7: return history_ ? HistoryKey(key) : Outcome::Continue;
            default: break;
        }
        // Without a terminal nothing is drawn while editing, so bytes 80h-FFh
        // (UTF-8 text in a piped line) are kept as they come.
        if ((key >= 32 && key <= 126) || highByte) {
            if (!Full()) line_.insert(pos_++, 1, static_cast<char>(key));
        } else if (!Full()) {
            view_.Bell();
        }
        return Outcome::Continue;
    }

    // Ctrl-Backspace: the word before the cursor, then the blanks before it.
    void DeleteWord() {
        std::size_t from = pos_;
        while (from > 0 && line_[from - 1] != ' ') --from;
        while (from > 0 && line_[from - 1] == ' ') --from;
        line_.erase(from, pos_ - from);
        pos_ = from;
    }

    void Replace(const std::string* entry) {
        if (!entry) return;  // no entry: the line stays as it is
        line_ = FitText(*entry, max_);
        pos_ = line_.size();
    }

    Outcome HistoryKey(int key) {
        History& history = CommandHistory();
        switch (key) {
            case kCtrlR: Replace(history.LastAdded()); break;
            case KEY_UP: Replace(history.Up()); break;
            case KEY_DOWN: Replace(history.Down()); break;
            case KEY_PGUP: Replace(history.Oldest()); break;
            case KEY_PGDN: Replace(history.Newest()); break;
            case KEY_F3: Replace(history.Current()); break;
            case KEY_F1:
                if (const std::string* entry = history.CurrentEntry()) {
                    bool leading = entry->compare(0, line_.size(), line_) == 0;
                    std::size_t n = leading ? line_.size() + 1 : 1;
                    while (n < entry->size() && IsContinuation((*entry)[n])) ++n;  // one whole character more
                    line_ = FitText(*entry, std::min(n, max_));
                    pos_ = line_.size();
                }
                break;
            case KEY_F8:
                if (const std::string* entry = history.Search(line_.substr(0, pos_))) {
                    std::size_t keep = pos_;
                    line_ = FitText(*entry, max_);
                    pos_ = std::min(keep, line_.size());
                }
                break;
            case KEY_F7: {
                if (history.Count() == 0) break;
                std::string list =
                    "\n\n========================= Command Buffer List =================================\n\n";
                char number[16];
                for (std::size_t i = 0; i < history.Count(); ++i) {
                    std::snprintf(number, sizeof number, "%2u: ", static_cast<unsigned>(i));
                    list += number + *history.Get(i) + "\n";
                }
                list += "\n===============================================================================\n\n\r";
                Print(list);
                line_.clear();
                pos_ = 0;
                return Outcome::Finish;
            }
            case KEY_F9:
                numberMode_ = true;
                digits_.clear();
                break;
            case KEY_ALT_F7: history.Clear(); break;
            default: break;
        }
        return Outcome::Continue;
    }

    void NumberKey(int key) {
        if (key >= '0' && key <= '9') {
            if (digits_.size() < kMaxNumberDigits) digits_.push_back(static_cast<char>(key));
        } else if (key == kBackspace) {
            if (!digits_.empty()) digits_.pop_back();
        } else if (key == kEnter || key == kLineFeed) {
            LeaveNumberMode(true);
        }
    }

    void LeaveNumberMode(bool take) {
        numberMode_ = false;
        line_.clear();
        if (take && !digits_.empty()) {
            if (const std::string* entry = CommandHistory().Get(std::stoul(digits_))) line_ = FitText(*entry, max_);
        }
        pos_ = line_.size();
    }

    // Writes text below the line, as the line stands now on the screen.
    void Print(std::string_view output) {
        view_.Sync(line_, pos_);
        view_.Print(line_, output);
    }

    // TAB: completes the last word of the line from the word tree.
    void Complete() {
        WordTree* tree = tree_;
        if (!tree) return;
        std::size_t blank = line_.rfind(' ');
        if (blank == std::string::npos || blank + 1 == line_.size()) return;
        std::string head = line_.substr(0, blank + 1);
        std::string word = line_.substr(blank + 1);
        std::string common;
        std::size_t count = tree->FindCompletion(word, common);
        if (count == 0) {
            view_.Bell();
            g_announced = false;
            return;
        }
        if (count == 1 || tree->Contains(common)) {
            std::string completed = head + common + " ";
            if (completed.size() > max_) {
                view_.Bell();  // the completed word does not fit
                return;
            }
            line_ = completed;
            pos_ = line_.size();
            g_announced = false;
            return;
        }
        if (common.size() > word.size()) {
            std::string completed = head + common;
            if (completed.size() > max_) {
                view_.Bell();
                return;
            }
            line_ = completed;
            pos_ = line_.size();
            g_announced = true;
            ListCandidates(*tree, common);
        } else if (!g_announced) {
            g_announced = true;
        } else {
            Print(" ");
            ListCandidates(*tree, common);
        }
    }

    void ListCandidates(const WordTree& tree, const std::string& prefix) {
        std::vector<std::string> words = tree.List(prefix);
        bool show = true;
        if (words.size() > kMaxListedWithoutAsking) {
            char question[80];
            std::snprintf(question, sizeof question, "\n\n%d results found, display? [y/N]\n",
                          static_cast<int>(words.size()));
            Print(question);
            int answer = io_.readKey();
            if (answer == KEY_INPUT_ENDED) ended_ = true;
            show = answer == 'y' || answer == 'Y';
        }
        std::string out;
        if (show) {
            out = "\n";
            for (const std::string& w : words) out += w + "\n";
            out += "\n";
        }
        out += "\n=";
        Print(out);
        view_.Restart(1);
    }

    const EditorIo& io_;
    View& view_;
    std::size_t max_;
    bool history_;
    WordTree* tree_;
    std::string line_;
    std::size_t pos_ = 0;
    bool ended_ = false;
    bool numberMode_ = false;
    std::string pending_;  // the bytes of a character still being typed
    std::string digits_;
    std::string numberText_;
};

char* Edit(char* buffer, std::size_t size, bool* ended, bool history) {
    if (ended) *ended = false;
    if (!buffer || size == 0) return nullptr;
    EditorIo console;
    if (!g_io) console = ConsoleIo(history);
    const EditorIo& io = g_io ? *g_io : console;

    WordTree* tree = g_tree;
    std::unique_ptr<View> view;
    if (io.terminal)
        view = std::make_unique<TerminalView>(io);
    else
        view = std::make_unique<PlainView>(io);

    Editor editor(io, *view, size, history, tree);
    editor.Run();

    const std::string& line = editor.line();
    std::size_t n = std::min(line.size(), size - 1);
    line.copy(buffer, n);
    buffer[n] = '\0';
    if (ended) *ended = editor.ended();
    if (n == 0) return nullptr;
    if (history) CommandHistory().Add(std::string(buffer, n));
    return buffer;
}

}  // namespace

char* ReadLine(char* buffer, std::size_t size, bool* ended) { return Edit(buffer, size, ended, true); }
char* ReadLineNoHistory(char* buffer, std::size_t size, bool* ended) { return Edit(buffer, size, ended, false); }
void SetCompletionTree(WordTree* tree) { g_tree = tree; }
void SetEditorIo(const EditorIo* io) { g_io = io; }

}  // namespace console
