// First cut of the line editor: printable keys, Backspace and Enter.
#include "console/LineEditor.h"

#include <string>

#include "console/Keyboard.h"
#include "platform/Console.h"

namespace {
WordTree* g_tree = nullptr;

char* Edit(char* buffer, std::size_t size, bool* ended) {
    if (ended) *ended = false;
    if (!buffer || size == 0) return nullptr;
    bool echo = platform::ConsoleIsTerminal() && platform::ConsoleOutputIsTerminal();
    std::string line;
    for (;;) {
        int key = ReadExtendedKeyOrEnd();
        if (key == KEY_INPUT_ENDED) {
            if (ended) *ended = true;
            break;
        }
        if (key == 13 || key == 10) break;
        if (key >= 32 && key <= 126) {
            if (line.size() + 1 < size) {
                line.push_back(static_cast<char>(key));
                if (echo) platform::ConsoleWriteChar(static_cast<char>(key));
            }
        } else if (key == 8) {
            if (!line.empty()) {
                line.pop_back();
                if (echo) platform::ConsoleWrite("\b \b");
            }
        }
    }
    platform::ConsoleWrite(echo ? "\n" : line + "\n");
    line.copy(buffer, line.size());
    buffer[line.size()] = '\0';
    return line.empty() ? nullptr : buffer;
}
}  // namespace

char* ReadLine(char* buffer, std::size_t size, bool* ended) { return Edit(buffer, size, ended); }
char* ReadLineNoHistory(char* buffer, std::size_t size, bool* ended) { return Edit(buffer, size, ended); }
void SetCompletionTree(WordTree* tree) { g_tree = tree; }
