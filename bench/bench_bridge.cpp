// Block transfers of the whole display memory (384 KiB) through the whole
// host stack -- public HCL operations, bridge protocol, transport -- to the
// simulated board, beside a plain memcpy of the same buffer. The host stack
// should manage at least a fifth of memcpy and at least ten times the
// 53 MB/s of USB 2.0 high-speed bulk transfers, so that on real hardware the
// wire is always the limit.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "BenchTiming.h"
#include "OpenSim.h"
#include "hcl/Hcl.h"
#include "hcl/HclAssert.h"
#include "hcl/HclOps.h"
#include "hcl/usbibridge.h"
#include "simdriver/SimDriver.h"
#include "sim/Board.h"

namespace {

constexpr std::size_t kBytes = 384 * 1024;
constexpr double kUsbCeilingMBps = 53.0;

template <typename F>
double BestMBps(F&& run, int rounds, int repeats) {
    double best = 0;
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; ++i) run();
        std::chrono::duration<double> s = std::chrono::steady_clock::now() - start;
        best = std::max(best, double(kBytes) * repeats / s.count() / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    if (!OpenSimulatedBoard()) return 1;

    std::vector<uint8_t> source(kBytes), target(kBytes);
    std::mt19937 random(1);
    for (auto& b : source) b = static_cast<uint8_t>(random());

    double copy = BestMBps(
        [&] {
            std::memcpy(target.data(), source.data(), kBytes);
            Clobber(target.data());
        },
        5, repeats);
    double write = BestMBps([&] { seBurstWriteMemory8(0, source.data(), kBytes); }, 5, repeats);
    double read = BestMBps(
        [&] {
            seBurstReadMemory8(0, target.data(), kBytes);
            Clobber(target.data());
        },
        5, repeats);
    bool same = std::memcmp(source.data(), target.data(), kBytes) == 0;

    std::printf("384 KiB block transfers, best of 5 rounds of %d\n", repeats);
    std::printf("  memcpy                 %9.1f MB/s\n", copy);
    auto line = [&](const char* what, double mbps) {
        double ratio = mbps / copy;
        bool ok = ratio >= 0.2 && mbps >= 10 * kUsbCeilingMBps;
        std::printf("  %-22s %9.1f MB/s  %5.3f of memcpy  %5.1f x USB 2.0  %s\n", what, mbps, ratio,
                    mbps / kUsbCeilingMBps, ok ? "meets the target" : "BELOW the target");
    };
    line("seBurstWriteMemory8", write);
    line("seBurstReadMemory8", read);
    std::printf("  data read back %s\n", same ? "matches" : "DIFFERS");
    return 0;
}
