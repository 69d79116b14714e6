#include "hcl/HclAssert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Console.h"

namespace hcl {

namespace {

ConsoleIo& Io() {
    static ConsoleIo io;
    return io;
}

int ReadKey() { return Io().readKey ? Io().readKey() : platform::ConsoleReadKey(); }
// The first half of an extended key. Only a terminal sends those: from a pipe
// 0 and 224 are characters like any other.
bool IsPrefix(int key) { return (key == 0 || key == 224) && (Io().readKey || platform::ConsoleScanPending()); }

[[noreturn]] void Abort() {
    if (Io().exit) Io().exit(kAbortExitStatus);
    platform::ConsoleRestore();
    std::exit(kAbortExitStatus);
}

std::string Format(const char* format, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

}  // namespace

void SetConsoleIo(ConsoleIo io) { Io() = std::move(io); }
void ResetConsoleIo() { Io() = ConsoleIo{}; }

void ConsoleText(std::string_view text) {
    if (Io().write) {
        Io().write(text);
    } else {
        platform::ConsoleWrite(text);
    }
}

void ConsoleVPrintf(const char* format, va_list args) { ConsoleText(Format(format, args)); }

void ConsolePrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(format, args);
    va_end(args);
}

}  // namespace hcl

void hclAssert(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = "ASSERT - " + hcl::Format(format, args) + "\nAbort [Y]: ";
    va_end(args);
    hcl::ConsoleText(text);

    int answer = 0;
    for (;;) {
        hcl::ConsoleText("\a");
        int key = hcl::ReadKey();
        if (key == platform::kKeyEnd) {
            answer = 'y';  // input has ended: the default answer
            break;
        }
        if (hcl::IsPrefix(key)) {  // an extended key: its scan code is no answer
            if (hcl::ReadKey() == platform::kKeyEnd) {
                answer = 'y';
                break;
            }
            continue;
        }
        if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
        if (key == 'y' || key == 'n' || key == '\r' || key == '\n') {
            answer = key;
            break;
        }
    }
    hcl::ConsoleText("\n");
    if (answer != 'n') hcl::Abort();
}
