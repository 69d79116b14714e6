// Clocks of the host: the CPU's time-stamp counter, the monotonic
// performance counter, sleeping and the scheduling priority used while the
// time-stamp counter is calibrated.
#pragma once
#include <cstdint>

namespace platform {

// The CPU's time-stamp counter (rdtsc where the CPU has one, otherwise the
// monotonic clock in nanoseconds).
uint64_t ReadTimeStampCounter();

// The performance counter: CLOCK_MONOTONIC in nanoseconds.
uint64_t ReadPerformanceCounter();
// Ticks per second of the performance counter; false when the clock is unavailable.
bool PerformanceFrequency(uint64_t* ticksPerSecond);

// Gives up the processor for `milliseconds` (0 only yields).
void SleepMilliseconds(uint32_t milliseconds);

// The process's scheduling state, saved before it is raised.
struct PriorityState {
    int policy = 0;
    int schedPriority = 0;
    int nice = 0;
    bool raisedPolicy = false;
    bool raisedNice = false;
};
// Raises the calling thread to the highest real-time priority it is allowed
// to take (silently nothing when not permitted) and returns what to restore.
PriorityState RaisePriority();
void RestorePriority(const PriorityState& saved);

}  // namespace platform
