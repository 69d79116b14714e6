// The bit-status monitor's host cost per register read on the simulated
// board: passes of a four-register monitor through the whole host stack
// (monitor, public HCL operations, bridge protocol, transport), beside the
// plain seReadReg16 rate on the same board measured in the same run. The
// monitor should read at nearly the anchor's rate, so that on hardware the
// wire is the only limit.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "OpenSim.h"
#include "console/OutputState.h"
#include "hcl/Hcl.h"
#include "hcl/HclAssert.h"
#include "hcl/HclOps.h"
#include "simdriver/SimDriver.h"
#include "hcl/usbibridge.h"
#include "value/ArgVector.h"
#include "regmem/XbsCommand.h"

namespace {

template <typename F>
double BestPerSecond(F&& run, int rounds, long count) {
    double best = 0;
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        run(count);
        std::chrono::duration<double> s = std::chrono::steady_clock::now() - start;
        best = std::max(best, double(count) / s.count());
    }
    return best;
}

volatile uint32_t g_sink;

bool Parse(const char* line, regmem::XbsMonitor& monitor) {
    static ArgVector argv;
    argv.Clear();
    int argc = 0;
    std::snprintf(argv[argc++], kArgWordSize, "xbs");
    for (const char* p = line; *p;) {
        while (*p == ' ') ++p;
        const char* end = std::strchr(p, ' ');
        std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (n) std::snprintf(argv[argc++], kArgWordSize, "%.*s", static_cast<int>(n), p);
        p += n;
    }
    return ParseXbsArguments(argc, argv, monitor);
}

}  // namespace

int main(int argc, char** argv) {
    const long reads = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 400000;
    if (!OpenSimulatedBoard()) return 1;
    console::Output().consoleMask = 0;  // the first pass reports; nobody needs to see it

    const double anchor = BestPerSecond(
        [](long n) {
            static const uint32_t kIndexes[4] = {0x02, 0x20, 0x40, 0x50};
            for (long i = 0; i < n; ++i) g_sink = seReadReg16(kIndexes[i & 3]);
        },
        5, reads);

    struct Monitor {
        const char* what;
        const char* args;
    } monitors[] = {
        {"four whole registers", "r=2 r=20 r=40 r=50"},
        {"four registers, 4 bits", "r=2 b=0 r=20 b=3 r=40 b=1 r8=50 b=7"},
        {"four registers, 2 GPIOs", "r=2 b=0 g=1 r=20 b=3 g=2 r=40 b=1 r=50 b=4"},
    };
    std::printf("XBS on the simulated board, best of 5 rounds of %ld register reads\n", reads);
    std::printf("  seReadReg16 (anchor)        %10.0f reads/s\n", anchor);
    for (const Monitor& m : monitors) {
        regmem::XbsMonitor monitor;
        if (!Parse(m.args, monitor)) return 1;
        SetUpXbsGpio(monitor);
        RunXbsPass(monitor);
        const double rate = BestPerSecond(
            [&](long n) {
                for (long done = 0; done < n; done += monitor.count) RunXbsPass(monitor);
            },
            5, reads);
        std::printf("  xbs %-24s %10.0f reads/s  %5.3f of the anchor  %6.2f us a read\n", m.what, rate,
                    rate / anchor, 1e6 / rate);
    }
    return 0;
}
