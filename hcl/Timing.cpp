#include "hcl/Timing.h"

#include <cstring>

#include "hcl/HclAssert.h"
#include "hcl/usbibridge.h"
#include "platform/BridgeLock.h"
#include "platform/Clock.h"
#include "platform/Environment.h"

namespace hcl {

namespace {

constexpr uint64_t kCalibrationPicoseconds = 500000000;  // 0.5 ms
constexpr uint64_t kFastestPsPerTick = 223;              // about 4.5 GHz
constexpr uint64_t kSlowestPsPerTick = 11110;            // about 90 MHz
constexpr int kCalibrationAttempts = 8;

ClockSource g_source;
uint64_t g_psPerTick = 0;  // 0: not calibrated
uint64_t g_origin = 0;

platform::NamedLock& Lock() {
    static platform::NamedLock lock;
    return lock;
}
// Keeps a failed open from being tried, and its warning printed, again at each seLockBridge().
bool g_lockTried = false;

uint64_t Tsc() { return g_source.timeStampCounter ? g_source.timeStampCounter() : platform::ReadTimeStampCounter(); }
uint64_t Perf() { return g_source.performanceCounter ? g_source.performanceCounter() : platform::ReadPerformanceCounter(); }
bool PerfFrequency(uint64_t* f) {
    return g_source.performanceFrequency ? g_source.performanceFrequency(f) : platform::PerformanceFrequency(f);
}

// A failed calibration leaves the scale at 0, so the next caller tries again.
void EnsureCalibrated() {
    if (g_psPerTick == 0) CalibrateSystemClock();
}

}  // namespace

void SetClockSource(const ClockSource& source) {
    g_source = source;
    ResetCalibration();
}

void ResetCalibration() {
    g_psPerTick = 0;
    g_origin = 0;
}

uint64_t PicosecondsPerTick() { return g_psPerTick; }

std::string BridgeLockName(const char* board) { return std::string("52380MGEMutex") + (board ? board : "(null)"); }

void ResetBridgeLock() {
    Lock().Close();
    g_lockTried = false;
}

int BridgeLockDepth() { return Lock().depth(); }

std::string BridgeLockPath() { return Lock().IsOpen() ? Lock().path() : ""; }

}  // namespace hcl

int CalibrateSystemClock() {
    using namespace hcl;
    uint64_t frequency = 0;
    if (!PerfFrequency(&frequency) || frequency == 0) {
        hclAssert("CalibrateSystemClock() QueryPerformanceFrequency() failed.");
        return 0;
    }
    uint64_t psPerPerfTick = 1000000000000ull / frequency;
    // A counter above 1 THz would give 0 here and a division by zero below.
    if (psPerPerfTick == 0) psPerPerfTick = 1;

    // The time-stamp readings are taken right beside performance-counter
    // readings, and the ticks are set against the time that really passed
    // between them: a busy host that takes the CPU away inside the window only
    // makes the window longer. A reading that was itself held up (another
    // process ran between the two counters) is measured again.
    const uint64_t windowTicks = kCalibrationPicoseconds / psPerPerfTick;
    // At 10 MHz a tick is 100000 ps, so the window is 5000 ticks and the slack 500 ticks (50 us).
    const uint64_t slack = windowTicks / 10 ? windowTicks / 10 : 1;
    uint64_t origin = 0;
    uint64_t ticks = 0;
    uint64_t elapsedPs = kCalibrationPicoseconds;
    platform::PriorityState saved = platform::RaisePriority();
    // If all eight attempts were held up, the last one is used as it stands.
    for (int attempt = 0; attempt < kCalibrationAttempts; ++attempt) {
        uint64_t start = Perf();
        origin = Tsc();
        uint64_t now = Perf();
        // The two performance readings enclose the time-stamp reading, so a wide gap means the
        // origin may be late.
        bool heldUp = now - start > slack;
        uint64_t target = start + windowTicks;
        while (now < target) now = Perf();
        uint64_t end = Tsc();
        heldUp = heldUp || Perf() - now > slack;
        ticks = end - origin;
        elapsedPs = (now - start) * psPerPerfTick;
        if (!heldUp) break;
    }
    platform::RestorePriority(saved);

    // At 3 GHz, 1500000 ticks in 500000000 ps give 333 ps per tick, the fraction dropped.
    uint64_t ps = elapsedPs / (ticks ? ticks : 1);
    g_origin = origin;
    g_psPerTick = ps ? ps : 1;  // a counter beyond 500 THz still counts as calibrated
    // The range check comes after the scale is stored: an odd speed is reported, but the
    // calibration still counts.
    if (ps < kFastestPsPerTick || ps > kSlowestPsPerTick)
        hclAssert("CalibrateSystemClock() SysClock not between 90MHz and 4.5GHz");
    return 1;
}

void seDelayMicroseconds(uint32_t microseconds) {
    using namespace hcl;
    if (microseconds == 0) return;
    EnsureCalibrated();
    if (g_psPerTick == 0) return;  // no clock to measure by (reported at the prompt)
    // Multiplying first keeps precision, and the largest argument still fits 64 bits. 10 us at 333
    // ps per tick is 10000000 / 333 = 30030 ticks.
    uint64_t target = Tsc() + static_cast<uint64_t>(microseconds) * 1000000ull / g_psPerTick;
    while (Tsc() < target) {
    }
}

uint32_t seGetTickMs() {
    using namespace hcl;
    EnsureCalibrated();
    // A 64-bit product of picoseconds would overflow after about 213 days. The 32-bit result
    // itself wraps after about 49.7 days, and it stays 0 while there is no calibration.
    unsigned __int128 ps = static_cast<unsigned __int128>(Tsc() - g_origin) * g_psPerTick;
    return static_cast<uint32_t>(static_cast<uint64_t>(ps / 1000000000u));
}

void seSleepMs(uint32_t milliseconds) {
    if (hcl::g_source.sleepMs) {
        hcl::g_source.sleepMs(milliseconds);
        return;
    }
    platform::SleepMilliseconds(milliseconds);
}

void seLockBridge() {
    using namespace hcl;
    platform::NamedLock& lock = Lock();
    // The simulated board lives in this process: no other program can reach
    // it, so its lock is this process's own (VORN processes on their
    // simulated boards never wait for one another). The driver may be chosen
    // after a first lock was taken: the file is given up at the next outermost lock.
    if (!lock.IsPrivate() && lock.depth() == 0 && UsingSimulatedBoard()) {
        g_lockTried = true;
        lock.OpenPrivate();
    }
    if (!lock.IsOpen() && !g_lockTried) {
        g_lockTried = true;
        // Named after the board the transport resolves, not the raw KQ9BOARD
        // text: unset, "0" and "0x" are one board and so one lock.
        const char board[2] = {hcl::ResolvedBoard(), '\0'};
        std::string name = BridgeLockName(board);
        int error = 0;
        if (!lock.Open(name, &error))
            ConsolePrintf("WARNING: The bridge lock %s cannot be opened (%s); going on without it.\n",
                          lock.path().c_str(), std::strerror(error));
    }
    lock.Lock();
}

void seUnlockBridge() { hcl::Lock().Unlock(); }
