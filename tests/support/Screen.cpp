/*
 * Turns terminal output bytes into a grid of character cells that can be read back as text. Feed
 * passes each byte through a state machine whose state and collected parameters are members, so an
 * escape sequence may be split across calls. Printable bytes go to Put, line feeds to LineFeed and
 * finished CSI sequences to Csi, which share the cursor and the pending wrap. Row, Text and
 * Inverse only read the grid.
 */
#include "support/Screen.h"

#include <algorithm>
#include <cstdlib>

namespace vorntest {

Screen::Screen(int columns, int rows) { Resize(columns, rows); }

// Old text is not carried over: every cell becomes blank. The parser state, inverse attribute and
// bell count stay as they were.
void Screen::Resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    cells_.assign(static_cast<std::size_t>(rows), std::vector<Cell>(static_cast<std::size_t>(columns)));
    cursorRow_ = cursorColumn_ = 0;
    pendingWrap_ = false;
}

void Screen::LineFeed() {
    if (cursorRow_ + 1 < rows_) {
        ++cursorRow_;
        return;
    }
    // On the last row the screen scrolls instead: the top row goes and a blank one is added, which
    // keeps cells_ at rows_ entries.
    cells_.erase(cells_.begin());
    cells_.emplace_back(static_cast<std::size_t>(columns_));
}

void Screen::Put(char c) {
    // With 80 columns, character 80 leaves the cursor in column 79 and only character 81 moves to
    // the next row. A full line followed by CR LF therefore gives no extra blank row.
    if (pendingWrap_) {
        pendingWrap_ = false;
        cursorColumn_ = 0;
        LineFeed();
    }
    Cell& cell = cells_[static_cast<std::size_t>(cursorRow_)][static_cast<std::size_t>(cursorColumn_)];
    cell.ch = c;
    cell.inverse = inverse_;
    if (cursorColumn_ + 1 < columns_)
        ++cursorColumn_;
    else
        pendingWrap_ = true;  // xterm: the wrap happens with the next character
}

void Screen::Csi(char final, const std::string& params) {
    std::vector<int> args;
    std::string p = params;
    if (!p.empty() && (p[0] == '?' || p[0] == '>')) p.erase(0, 1);
    std::size_t start = 0;
    // Splits at semicolons: "5;10" gives 5 and 10, ";5" gives -1 and 5. Empty parameters still
    // give one entry, -1, which marks an omitted value.
    while (start <= p.size()) {
        std::size_t semi = p.find(';', start);
        std::string part = p.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        args.push_back(part.empty() ? -1 : std::atoi(part.c_str()));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    // Zero counts as omitted too, so a cursor movement of 0 moves by the default 1.
    auto arg = [&](std::size_t i, int def) { return i < args.size() && args[i] > 0 ? args[i] : def; };
    auto clampCursor = [&]() {
        cursorRow_ = std::clamp(cursorRow_, 0, rows_ - 1);
        cursorColumn_ = std::clamp(cursorColumn_, 0, columns_ - 1);
    };
    pendingWrap_ = false;
    auto& row = cells_[static_cast<std::size_t>(cursorRow_)];
    switch (final) {
        case 'A': cursorRow_ -= arg(0, 1); break;
        case 'B': cursorRow_ += arg(0, 1); break;
        case 'C': cursorColumn_ += arg(0, 1); break;
        case 'D': cursorColumn_ -= arg(0, 1); break;
        case 'G': cursorColumn_ = arg(0, 1) - 1; break;
        case 'H':
        case 'f':
            // Positions are 1-based in the sequence and 0-based here: "5;10" means row 4, column
            // 9.
            cursorRow_ = arg(0, 1) - 1;
            cursorColumn_ = arg(1, 1) - 1;
            break;
        case 'K': {
            int mode = args.empty() || args[0] < 0 ? 0 : args[0];
            int from = mode == 0 ? cursorColumn_ : 0;
            // Mode 1 includes the cursor's own cell: at column 9 it clears columns 0 to 9.
            int to = mode == 1 ? cursorColumn_ + 1 : columns_;
            for (int c = from; c < to && c < columns_; ++c) row[static_cast<std::size_t>(c)] = Cell{};
            break;
        }
        case 'J': {
            int mode = args.empty() || args[0] < 0 ? 0 : args[0];
            if (mode == 2 || mode == 3) {
                for (auto& r : cells_) std::fill(r.begin(), r.end(), Cell{});
            } else if (mode == 0) {
                for (int c = cursorColumn_; c < columns_; ++c) row[static_cast<std::size_t>(c)] = Cell{};
                for (int r = cursorRow_ + 1; r < rows_; ++r)
                    std::fill(cells_[static_cast<std::size_t>(r)].begin(), cells_[static_cast<std::size_t>(r)].end(), Cell{});
            }
            break;
        }
        case 'm':
            for (int a : args) {
                // The omitted marker -1 also lands here, so a bare "m" resets inverse as 0 does.
                if (a <= 0) inverse_ = false;
                if (a == 7) inverse_ = true;
                if (a == 27) inverse_ = false;
            }
            break;
        default: break;  // modes, cursor shape and the like do not change the text
    }
    // Movements above may overshoot; Put indexes cells_ unchecked and relies on this clamp.
    clampCursor();
}

void Screen::Feed(std::string_view bytes) {
    for (char c : bytes) {
        switch (state_) {
            case State::Text:
                if (c == '\x1b') {
                    state_ = State::Escape;
                } else if (c == '\r') {
                    cursorColumn_ = 0;
                    // Without this the next character would start a new row instead of overwriting
                    // this one.
                    pendingWrap_ = false;
                } else if (c == '\n') {
                    pendingWrap_ = false;
                    LineFeed();
                } else if (c == '\b') {
                    if (pendingWrap_)
                        pendingWrap_ = false;
                    else if (cursorColumn_ > 0)
                        --cursorColumn_;
                } else if (c == '\a') {
                    ++bells_;
                } else if (c == '\t') {
                    // Writes at least one blank: from column 3 five, up to column 8. The pending
                    // wrap ends the loop at the right edge, before it could run on into the next
                    // row.
                    do Put(' ');
                    while (cursorColumn_ % 8 != 0 && !pendingWrap_);
                } else if (static_cast<unsigned char>(c) >= 32) {
                    Put(c);
                }
                break;
            case State::Escape:
                if (c == '[') {
                    state_ = State::Csi;
                    params_.clear();
                } else if (c == ']') {
                    state_ = State::Osc;
                } else if (c == 'O') {
                    state_ = State::Ss3;
                } else {
                    state_ = State::Text;  // ESC 7, ESC 8 and others: ignored
                }
                break;
            case State::Csi:
                if (c >= 0x40 && c <= 0x7e) {
                    Csi(c, params_);
                    state_ = State::Text;
                } else {
                    params_ += c;
                }
                break;
            case State::Ss3: state_ = State::Text; break;
            case State::Osc:
                // The bell that ends the string is not added to bells_.
                if (c == '\a') state_ = State::Text;
                break;
        }
    }
}

std::string Screen::Row(int row) const {
    if (row < 0 || row >= rows_) return {};
    std::string text;
    for (const Cell& cell : cells_[static_cast<std::size_t>(row)]) text += cell.ch;
    // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string Screen::Text() const {
    std::vector<std::string> lines;
    for (int r = 0; r < rows_; ++r) lines.push_back(Row(r));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    return text;
}

bool Screen::Inverse(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return false;
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].inverse;
}

}  // namespace vorntest
