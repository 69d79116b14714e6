// Runs the real vorn, with VORN_ADAPTER=usb and the real libusb, inside the
// emulated-adapter testbed (tests/usb/testbed), and the same input on the
// simulated board for comparison. When the emulation cannot start here, the
// tests are skipped with the reason.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PtySession.h"
#include "support/SessionText.h"

namespace usbtest {

// Empty when the emulation can run; else why not.
inline const std::string& EmulationProblem() {
    static const std::string problem = [] {
        const std::string testbed = VORN_USB_TESTBED;
        if (testbed.empty()) return std::string("umockdev (libumockdev-dev) was not installed when this was built");
        vorntest::SessionOptions o;
        o.binary = testbed;
        o.args = {"--", VORN_BINARY, "/?"};
        o.env["VORN_ADAPTER"] = "usb";
        vorntest::RunResult r = vorntest::RunPiped(o, "", 20000);
        if (r.status == 0) return std::string();
        std::string why = r.output.substr(0, r.output.find('\n'));
        if (why.rfind("SKIP: ", 0) == 0) why.erase(0, 6);
        return "the emulated adapter cannot start (status " + std::to_string(r.status) + "): " + why;
    }();
    return problem;
}

#define SKIP_WITHOUT_USB_EMULATION()                                                        \
    do {                                                                                    \
        if (!usbtest::EmulationProblem().empty()) GTEST_SKIP() << usbtest::EmulationProblem(); \
    } while (0)

// vorn inside the testbed, in `dir`, with the bridge lock in `dir` too.
inline vorntest::SessionOptions InTestbed(const vorntest::TempDir& dir, const std::vector<std::string>& testbed,
                                          const std::vector<std::string>& vornArgs = {}) {
    vorntest::SessionOptions o;
    o.binary = VORN_USB_TESTBED;
    o.args = testbed;
    o.args.push_back("--");
    o.args.push_back(VORN_BINARY);
    o.args.push_back("/cpu:0");
    for (const std::string& a : vornArgs) o.args.push_back(a);
    o.env["VORN_ADAPTER"] = "usb";
    o.env["TMPDIR"] = dir.path();
    o.workDir = dir.path();
    return o;
}

inline vorntest::SessionOptions OnSimIn(const vorntest::TempDir& dir, const std::vector<std::string>& vornArgs = {}) {
    vorntest::SessionOptions o = vorntest::OnSim();
    o.args = vornArgs;
    o.env["TMPDIR"] = dir.path();
    o.workDir = dir.path();
    return o;
}

// The transcript without the simulated board's notice, so that the two
// adapters' transcripts can be compared.
inline std::string WithoutSimNote(std::string text) {
    const std::string note = "NOTE: VORN_ADAPTER=sim - talking to the simulated board, not to hardware.\n";
    if (auto at = text.find(note); at != std::string::npos) text.erase(at, note.size());
    return text;
}

// `size` bytes that are not all alike, the same for every run with `seed`.
inline std::string Pattern(std::size_t size, uint32_t seed) {
    std::string data(size, '\0');
    uint32_t x = seed;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return data;
}

}  // namespace usbtest
