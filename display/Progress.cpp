/*
 * Draws a progress count on one terminal line and wipes it afterwards. Update decides from the
 * clock whether to draw, rewrites the line from its first column and records its width; Done, also
 * run by the destructor, uses that width to blank it. A disabled line never becomes shown, so Done
 * then writes nothing.
 */
#include "display/Progress.h"

#include <cstdio>
#include <string>

#include "console/Log.h"
#include "console/OutputState.h"
#include "platform/Clock.h"
#include "platform/Console.h"

namespace display {

namespace {

constexpr uint64_t kShowAfterNs = 1000000000ull;  // about a second
constexpr uint64_t kRedrawNs = 100000000ull;      // ten times a second at most

}  // namespace

ProgressLine::ProgressLine(const char* what, uint64_t total)
    : what_(what), total_(total), startNs_(platform::ReadPerformanceCounter()),
      enabled_(platform::ConsoleOutputIsTerminal() && (console::EffectiveConsoleMask() & MSG_OUT) != 0) {}

ProgressLine::~ProgressLine() { Done(); }

void ProgressLine::Update(uint64_t done) {
    if (!enabled_) return;
    const uint64_t now = platform::ReadPerformanceCounter();
    if (now - startNs_ < kShowAfterNs) return;
    // The rate limit gives way once done reaches total_, so the final count is drawn.
    if (shown_ && now - lastNs_ < kRedrawNs && done < total_) return;
    lastNs_ = now;
    char text[96];
    const unsigned percent = total_ ? static_cast<unsigned>(done * 100 / total_) : 100;
    int n = std::snprintf(text, sizeof text, "\r%s %llu/%llu (%u%%)", what_, static_cast<unsigned long long>(done),
                          static_cast<unsigned long long>(total_), percent);
    if (n < 0) return;
    if (n >= static_cast<int>(sizeof text)) n = sizeof text - 1;
    platform::ConsoleWrite(std::string_view(text, static_cast<std::size_t>(n)));
    // The leading carriage return takes no column: "Loading 5/10 (50%)" gives n = 19 and a width
    // of 18.
    width_ = n - 1;
    shown_ = true;
}

void ProgressLine::Done() {
    if (!shown_) return;
    shown_ = false;
    std::string erase(static_cast<std::size_t>(width_) + 2, ' ');
    erase.front() = '\r';
    erase.back() = '\r';
    platform::ConsoleWrite(erase);
}

}  // namespace display
