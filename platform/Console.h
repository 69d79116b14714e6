// The console as the rest of VORN sees it: raw keys, unbuffered writes and the
// cell attribute of the block cursor. On a terminal the layer switches to raw
// mode (no echo, no line buffering, signals kept) and restores the terminal on
// every exit path, fatal signals included. When standard input is not a
// terminal, its bytes are the keys.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Key read result meaning "input has ended" (pipe or file exhausted, terminal hung up).
inline constexpr int kKeyEnd = -1;
// ConsoleReadKeyOrResume's answer when VORN was stopped (Ctrl-Z) and continued
// while it waited: the terminal may show something else now.
inline constexpr int kKeyResumed = -3;

// Prepares the console; raw mode when standard input is a terminal. Safe to call twice.
void ConsoleInit();

// VORN inside another program (the Python module) has no console of its own.
// Once embedded, this layer never touches the terminal, standard input or
// standard output: what ConsoleWrite is given goes to `write` (dropped when
// null); ConsoleKeyWaiting asks `keyWaiting` (never a key when null; the host
// answers true to stop a running command as a key press would); a key read
// finds the input ended, and so does ConsoleInputEnded when there is no
// `keyWaiting` to stop a command by; the console is 80 columns wide. Calling it again
// replaces the callbacks; there is no way back to the terminal.
struct ConsoleEmbedding {
    void (*write)(std::string_view text) = nullptr;
    bool (*keyWaiting)() = nullptr;
};
void ConsoleEmbed(const ConsoleEmbedding& embedding);
// Puts the terminal back as it was found. Safe to call at any time, also from a signal handler.
void ConsoleRestore();
// Temporarily leaves raw mode (for a child shell) and re-enters it.
void ConsoleSuspend();
void ConsoleResume();

bool ConsoleIsTerminal();
// True when standard output is a terminal.
bool ConsoleOutputIsTerminal();
// True when standard output is a terminal of a known kind that takes cursor
// movement and inverse video (the editor then draws with them). TERM unset,
// "dumb" or a name VORN does not know gets plain text.
bool ConsoleHasEscapes();
// Whether a terminal of type `term` (a TERM value, may be null) takes them.
bool TerminalTypeHasEscapes(const char* term);

// One key code, blocking: a character code 1..255 (never 0 or 224 alone), or for
// an extended key first the prefix 0 or 224 and on the next call its scan code.
// Terminal escape sequences are decoded into these codes. Returns kKeyEnd when
// input has ended; never blocks again after that. From a pipe or a file every
// byte is a character: 0 and 224 are never prefixes there (see
// ConsoleScanPending).
int ConsoleReadKey();
// ConsoleReadKey, but a stop and continue during the wait ends it with
// kKeyResumed, so that the caller can draw its line again.
int ConsoleReadKeyOrResume();
// True when the next ConsoleReadKey gives the scan code of an extended key
// whose prefix (0 or 224) it has just returned.
bool ConsoleScanPending();
// True when a key (or the second half of an extended key) is waiting. After the
// end of input it reports true, so that a waiting reader gets kKeyEnd at once.
bool ConsoleKeyWaiting();
// True once input has ended and no key of it is left to read. Never blocks.
bool ConsoleInputEnded();

// Unbuffered output straight to the terminal.
void ConsoleWrite(std::string_view text);
void ConsoleWriteChar(char c);
// The first error that made output to standard output fail (an errno value
// such as ENOSPC or EPIPE), 0 while all of it was written.
int ConsoleOutputError();
// Writes to standard error, for what must not mix with the program's output
// (bad usage, a failing standard output).
void ConsoleWriteError(std::string_view text);

// Terminal width in columns (80 when unknown).
int ConsoleColumns();
// Column of the cursor as far as the text written through ConsoleWrite tells:
// 0 after a line end; ConsoleColumns() when the last character filled the
// row and the terminal has not wrapped yet.
int ConsoleCursorColumn();
// The characters written on the cursor's row so far (escape sequences left
// out): the prompt a line editor starts after.
std::string ConsoleRowText();

// Block cursor: show the cell under the cursor in inverse video / restore it.
// `cell` is the character currently under the cursor (' ' at the line end).
void ConsoleShowBlockCursor(char cell);
void ConsoleHideBlockCursor(char cell);

}  // namespace platform
