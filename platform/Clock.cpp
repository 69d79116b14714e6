#include "platform/Clock.h"

#include <cerrno>
#include <ctime>
#include <sched.h>
#include <sys/resource.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define VORN_HAVE_RDTSC 1
#endif

#include "platform/EndRequest.h"

namespace platform {

namespace {

uint64_t MonotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace

uint64_t ReadTimeStampCounter() {
    CheckEndRequest();  // busy waits read the counter: a requested end is not held up by them
#ifdef VORN_HAVE_RDTSC
    return __rdtsc();
#else
    return MonotonicNanoseconds();
#endif
}

uint64_t ReadPerformanceCounter() { return MonotonicNanoseconds(); }

bool PerformanceFrequency(uint64_t* ticksPerSecond) {
    // The resolution itself is not used; the call only probes whether the clock exists. The rate
    // is fixed because the counter is already in nanoseconds.
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC, &res) != 0) return false;
    if (ticksPerSecond) *ticksPerSecond = 1000000000ull;
    return true;
}

void SleepMilliseconds(uint32_t milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) CheckEndRequest();
}

PriorityState RaisePriority() {
    PriorityState saved;
    saved.policy = sched_getscheduler(0);
    sched_param param{};
    sched_getparam(0, &param);
    saved.schedPriority = param.sched_priority;
    errno = 0;
    saved.nice = getpriority(PRIO_PROCESS, 0);

    sched_param fifo{};
    fifo.sched_priority = sched_get_priority_max(SCHED_FIFO);
    // The nice value is tried only when real-time scheduling is refused, so at most one raised
    // flag is set.
    if (saved.policy >= 0 && sched_setscheduler(0, SCHED_FIFO, &fifo) == 0) {
        saved.raisedPolicy = true;
    } else if (setpriority(PRIO_PROCESS, 0, -20) == 0) {
        saved.raisedNice = true;
    }
    return saved;
}

void RestorePriority(const PriorityState& saved) {
    if (saved.raisedPolicy) {
        sched_param param{};
        param.sched_priority = saved.schedPriority;
        sched_setscheduler(0, saved.policy, &param);
    }
    if (saved.raisedNice) setpriority(PRIO_PROCESS, 0, saved.nice);
}

}  // namespace platform
