// A temporary folder where outside tools (ImageMagick, netpbm, ffmpeg) make
// test files and the real program runs on the simulated board.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/PtySession.h"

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

// What `command` printed: the text after its echo "=command\n" up to the next prompt.
inline std::string OutputOf(const std::string& transcript, const std::string& command, int n = 0) {
    const std::string echo = "=" + command + "\n";
    std::size_t at = transcript.find(echo);
    while (at != std::string::npos && n-- > 0) at = transcript.find(echo, at + 1);
    if (at == std::string::npos) return "<no echo of " + command + ">";
    at += echo.size();
    const std::size_t end = transcript.find("\n=", at);
    return transcript.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace filestest
