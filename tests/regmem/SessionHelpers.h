// Runs command lines through the real program on the simulated board and
// cuts its transcript into the output of each command.
#pragma once
#include <string>

#include "support/PtySession.h"

namespace regmemtest {

inline vorntest::RunResult RunOnSim(const std::string& input) {
    vorntest::SessionOptions options;
    options.env["VORN_ADAPTER"] = "sim";
    return vorntest::RunPiped(options, input + "q\n");
}

// What `command` printed: the text after its echo "=command\n" up to the
// next prompt. The n-th (from 0) such command when it was typed more than once.
inline std::string OutputOf(const std::string& transcript, const std::string& command, int n = 0) {
    const std::string echo = "=" + command + "\n";
    std::size_t at = transcript.find(echo);
    while (at != std::string::npos && n-- > 0) at = transcript.find(echo, at + 1);
    if (at == std::string::npos) return "<no echo of " + command + ">";
    at += echo.size();
    const std::size_t end = transcript.find("\n=", at);
    return transcript.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

}  // namespace regmemtest
