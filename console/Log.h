// Output channels: every text VORN shows goes through LogPrint with a message
// class, which decides whether it reaches the console (VERBOSE), whether it is
// copied to the log file (FLOG), and whether the call reports failure.
#pragma once
#include <cstdint>

enum : int {
    MSG_CMD = 1,   // prompt, script echo, the caret of LogErrorAt
    MSG_OUT = 2,   // ordinary command output, help pages, PRINT
    MSG_SET = 4,   // results of token reads/writes, CALC, status lines
    MSG_ERR = 8,   // errors
    MSG_ALL = 15,  // always shown
};

// printf-style. Returns false when the class is exactly MSG_ERR, or when the
// user pressed ESC at a page pause; true otherwise (also when suppressed).
bool LogPrint(int msgClass, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Receives every error message as formatted (class MSG_ERR, and the message
// of LogErrorAt), whether or not it is shown: a program that embeds VORN (the
// Python module) turns them into exceptions. nullptr removes it.
namespace console {
using ErrorObserver = void (*)(const char* text);
void SetErrorObserver(ErrorObserver observer);
}  // namespace console

// Points a caret at `column` of the echoed command line (counted from 0 after
// the prompt), then writes the message straight to the console (unmasked,
// unlogged, unpaged; kept back only while the console mask hides errors too,
// as during the startup script). Always false.
bool LogErrorAt(int column, const char* format, ...) __attribute__((format(printf, 2, 3)));
