/*
 * Points file descriptor 1 at a temporary file until the first Take, or the destructor, restores
 * it; a later Take returns an empty string.
 */
#include "support/CaptureOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vorntest {

CaptureOutput::CaptureOutput() {
    std::fflush(stdout);
    char pattern[] = "/tmp/vorn-capture-XXXXXX";
    file_ = mkstemp(pattern);
    path_ = pattern;
    saved_ = dup(1);
    dup2(file_, 1);
}

CaptureOutput::~CaptureOutput() { Take(); }

std::string CaptureOutput::Take() {
    if (saved_ < 0) return {};
    // Buffered text must reach the file before descriptor 1 is switched back, or it would land on
    // the console.
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
    std::string text;
    lseek(file_, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(file_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(file_);
    unlink(path_.c_str());
    return text;
}

}  // namespace vorntest
