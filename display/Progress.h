// A one-line progress indicator for long decodes and loads. It appears only
// when standard output is a terminal that shows ordinary output, and only
// once the work has taken about a second; it is written straight to the
// terminal (never to the log file) and erased when the work ends.
#pragma once
#include <cstdint>

namespace display {

class ProgressLine {
public:
    // `what` is shown before the count, e.g. "Decoding".
    ProgressLine(const char* what, uint64_t total);
    ~ProgressLine();  // erases the line when it was shown
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Update(uint64_t done);
    void Done();

private:
    const char* what_;
    uint64_t total_;
    uint64_t startNs_;
    uint64_t lastNs_ = 0;
    bool enabled_;
    bool shown_ = false;
    int width_ = 0;  // characters of the line now on screen
};

}  // namespace display
