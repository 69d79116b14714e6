// The line editor of the prompt and of line input.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace console {

class WordTree;

// Reads one line with history and recall keys. Returns `buffer`, or nullptr
// when the line is empty. Sets *ended (when given) when input has ended before
// a line was finished, so the caller can stop instead of prompting again.
char* ReadLine(char* buffer, std::size_t size, bool* ended = nullptr);
// The same editor with every history key inactive (INPUT LINE, value prompts).
char* ReadLineNoHistory(char* buffer, std::size_t size, bool* ended = nullptr);
// Installs the completion source of TAB (none: TAB completes nothing).
void SetCompletionTree(WordTree* tree);

// Where the editor's keys come from and where its echo goes: the console
// unless another is installed (tests install their own).
struct EditorIo {
    std::function<int()> readKey;                  // codes as ReadExtendedKeyOrEnd gives them
    std::function<bool()> keyWaiting;              // optional: more keys already typed
    std::function<void(std::string_view)> write;   // unbuffered echo
    std::function<int()> columns;                  // width of the terminal
    std::function<int()> cursorColumn;             // where the line starts (after the prompt)
    std::function<std::string()> rowText;          // optional: the prompt before the line
    bool terminal = true;                          // false: plain echo of the finished line
    bool escapes = true;                           // false: a terminal without escape sequences (TERM=dumb)
};
// Installs `io` for the following editor calls; nullptr returns to the console.
void SetEditorIo(const EditorIo* io);

}  // namespace console
