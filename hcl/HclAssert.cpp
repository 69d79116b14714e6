#include "hcl/HclAssert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hcl/AccessLog.h"
#include "platform/Console.h"
#include "platform/Text.h"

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
    // What was done to the chip up to the fault is what the engineer needs most.
    WriteAccessLog();
    platform::ConsoleRestore();
    std::exit(kAbortExitStatus);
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

void ConsoleVPrintf(const char* format, va_list args) { ConsoleText(platform::FormatTextV(format, args)); }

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
    std::string text = "ASSERT - " + platform::FormatTextV(format, args) + "\nAbort [Y]: ";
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
