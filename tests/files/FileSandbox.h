// A temporary folder where outside tools (ImageMagick, netpbm, ffmpeg) make
// test files and the real program runs on the simulated board.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/PtySession.h"
#include "support/SessionText.h"

namespace filestest {

class Sandbox {
public:
    // Runs a shell command inside the folder; true when it succeeded.
    bool Sh(const std::string& command) const {
        const std::string line = "cd '" + dir.path() + "' && ( " + command + " ) >/dev/null 2>&1";
        return std::system(line.c_str()) == 0;
    }
    // Runs the lines through vorn (then Q) with standard input from a pipe.
    vorntest::RunResult Vorn(const std::string& input, int timeoutMs = 60000) const {
        vorntest::SessionOptions options;
        options.env["VORN_ADAPTER"] = "sim";
        options.workDir = dir.path();
        return vorntest::RunPiped(options, input + "q\n", timeoutMs);
    }
    std::string Read(const std::string& name) const { return dir.Read(name); }
    std::string Write(const std::string& name, const std::string& content) const { return dir.Write(name, content); }
    std::string Path(const std::string& name) const { return dir.path() + "/" + name; }

    vorntest::TempDir dir;
};

using vorntest::OutputOf;

inline bool Contains(const std::string& text, const std::string& part) { return vorntest::Has(text, part); }

}  // namespace filestest
