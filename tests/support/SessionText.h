// Reading a session's transcript: what one command printed, whether a text
// is there and how often, and the options that run on the simulated board.
#pragma once
#include <string>

#include "support/PtySession.h"

namespace vorntest {

// A session on the simulated board in a fresh temporary folder.
inline SessionOptions OnSim() {
    SessionOptions options;
    options.env["VORN_ADAPTER"] = "sim";
    return options;
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How many times `what` stands in `text` (overlapping ones too).
inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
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

}  // namespace vorntest
