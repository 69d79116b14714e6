// Captures what the program writes to standard output (the console) while in scope.
#pragma once
#include <string>

namespace vorntest {

class CaptureOutput {
public:
    CaptureOutput();
    ~CaptureOutput();
    CaptureOutput(const CaptureOutput&) = delete;
    CaptureOutput& operator=(const CaptureOutput&) = delete;
    // Everything written so far (stops capturing).
    std::string Take();

private:
    int saved_ = -1;
    int file_ = -1;
    std::string path_;
};

}  // namespace vorntest
