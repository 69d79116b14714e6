// A small terminal screen model: enough of an xterm to show what a user would
// see (printable text, CR, LF, BS, BEL, CSI cursor movement and erasing, SGR).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vorntest {

class Screen {
public:
    explicit Screen(int columns = 80, int rows = 24);
    void Resize(int columns, int rows);
    void Feed(std::string_view bytes);

    // Row text with trailing blanks removed.
    std::string Row(int row) const;
    // All rows that have text, joined with '\n' (trailing empty rows removed).
    std::string Text() const;
    // The row the cursor is on.
    std::string CursorRow() const { return Row(cursorRow_); }
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    // True after a character was written in the last column and the wrap
    // waits for the next one (the terminal's cursor then stays in that column).
    bool pendingWrap() const { return pendingWrap_; }
    // True when the cell is shown in inverse video.
    bool Inverse(int row, int column) const;
    int bells() const { return bells_; }

private:
    struct Cell {
        char ch = ' ';
        bool inverse = false;
    };
    void Put(char c);
    void LineFeed();
    void Csi(char final, const std::string& params);

    int columns_, rows_;
    std::vector<std::vector<Cell>> cells_;
    int cursorRow_ = 0, cursorColumn_ = 0;
    bool inverse_ = false;
    bool pendingWrap_ = false;
    int bells_ = 0;
    enum class State { Text, Escape, Csi, Ss3, Osc } state_ = State::Text;
    std::string params_;
};

}  // namespace vorntest
