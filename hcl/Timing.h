// Fine timing on the calibrated time-stamp counter, plain sleeps, and the
// bridge lock that keeps other programs on the same adapter from
// interleaving their packets with ours.
#pragma once
#include <cstdint>
#include <string>

// Measures the time-stamp counter against the performance counter over
// 0.5 ms. 1, or 0 when the performance counter is unavailable. Runs by
// itself at the first delay or millisecond-clock read.
int CalibrateSystemClock();
// Busy-waits; 0 returns at once (without calibrating).
void seDelayMicroseconds(uint32_t microseconds);
// Whole milliseconds since calibration.
uint32_t seGetTickMs();
// Yields the processor for the given time.
void seSleepMs(uint32_t milliseconds);

// Takes and releases the bridge lock "52380MGEMutex" + KQ9BOARD (as read when
// the lock is first used; "(null)" when unset). Nests within the program.
void seLockBridge();
void seUnlockBridge();

namespace hcl {

// Holds the bridge lock for its lifetime.
class BridgeLockGuard {
public:
    BridgeLockGuard() { seLockBridge(); }
    ~BridgeLockGuard() { seUnlockBridge(); }
    BridgeLockGuard(const BridgeLockGuard&) = delete;
    BridgeLockGuard& operator=(const BridgeLockGuard&) = delete;
};

// The lock's name for a board (seLockBridge passes the board digit the
// transport resolved; nullptr gives the "(null)" form).
std::string BridgeLockName(const char* board);
// The lock file in use ("" before the first seLockBridge).
std::string BridgeLockPath();

// Picoseconds per time-stamp tick (0 before calibration).
uint64_t PicosecondsPerTick();

// Clock sources of the timing code; tests replace them to stage a CPU of a
// given speed. An empty member keeps the platform's clock.
struct ClockSource {
    uint64_t (*timeStampCounter)() = nullptr;
    uint64_t (*performanceCounter)() = nullptr;
    bool (*performanceFrequency)(uint64_t* ticksPerSecond) = nullptr;
    void (*sleepMs)(uint32_t) = nullptr;
};
void SetClockSource(const ClockSource& source);
// Forgets the calibration, so the next use measures again.
void ResetCalibration();
// Closes the bridge lock's file, so the next use opens it again by the
// current name (for tests that start a fresh process image with fork()).
void ResetBridgeLock();
// How deep the bridge lock is held now (0: free).
int BridgeLockDepth();

}  // namespace hcl
