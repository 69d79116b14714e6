// The HCL's assertion prompt and its direct console output. Errors inside the
// HCL are not returned to commands: they are shown here, and the user either
// aborts the program (exit status 99) or lets the operation carry on.
#pragma once
#include <cstdarg>
#include <functional>
#include <string_view>

// Prints "ASSERT - ", the message, "\nAbort [Y]: ", rings the bell and reads
// keys until 'y', 'n' or Enter. 'n' returns; 'y' or Enter ends the program
// with status 99. When input has ended the default answer (abort) is taken.
void hclAssert(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace hcl {

inline constexpr int kAbortExitStatus = 99;

// Straight to the console, past the output classes (the HCL's own prints:
// bridge configuration lines, write echo, initialisation events).
void ConsoleText(std::string_view text);
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleVPrintf(const char* format, va_list args);

// Where the prompt and the HCL's console output go. The program uses the
// platform console; tests replace any of the three to answer the prompt and
// capture the text. A member left empty keeps the platform's behaviour.
struct ConsoleIo {
    std::function<int()> readKey;                 // platform::ConsoleReadKey
    std::function<void(std::string_view)> write;  // platform::ConsoleWrite
    std::function<void(int)> exit;                // restores the console, then std::exit
};
void SetConsoleIo(ConsoleIo io);
// Back to the platform console.
void ResetConsoleIo();

// A program that embeds VORN and has nobody to ask (a Python test suite)
// installs a hook instead of the prompt: it receives each message as
// formatted (without "ASSERT - ") and the operation carries on as after the
// answer 'n'. The hook must return (never throw); nullptr brings the prompt back.
using AssertHook = void (*)(const char* message);
void SetAssertHook(AssertHook hook);

}  // namespace hcl
