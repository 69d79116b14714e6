/*
 * Reads and sets CPU affinity through the Linux scheduler and pthread calls. The masks passed in
 * and out cover CPUs 0 to 31, while two snapshots keep whole sets: one taken as static objects are
 * built, from which a helper thread's CPUs are worked out, and one taken on request, which is
 * later put back.
 */
#include "platform/Process.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>

namespace platform {

bool GetProcessAffinity(uint32_t* mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
    uint32_t bits = 0;
    for (int cpu = 0; cpu < 32; ++cpu)
        if (CPU_ISSET(cpu, &set)) bits |= 1u << cpu;
    *mask = bits;
    return true;
}

namespace {
cpu_set_t g_startSet;
bool g_haveStartSet = false;
}  // namespace

void RememberStartAffinity() {
    // Only a successful read sets the flag, so a failed first call leaves the next one free to try
    // again.
    if (g_haveStartSet) return;
    CPU_ZERO(&g_startSet);
    g_haveStartSet = sched_getaffinity(0, sizeof g_startSet, &g_startSet) == 0;
}

void RestoreStartAffinity() {
    if (g_haveStartSet) sched_setaffinity(0, sizeof g_startSet, &g_startSet);
}

bool SetProcessAffinity(uint32_t mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 32; ++cpu)
        if (mask & (1u << cpu)) CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

namespace {

// The CPUs the process was allowed when it started, before it bound itself.
struct StartingCpus {
    cpu_set_t set;
    bool known;
    StartingCpus() {
        CPU_ZERO(&set);
        known = sched_getaffinity(0, sizeof set, &set) == 0;
    }
};
const StartingCpus g_starting;

}  // namespace

unsigned ThreadCpuCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0) return 1;
    return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
}

void RunBesideTheProcess() {
    if (!g_starting.known) return;
    cpu_set_t bound, beside;
    CPU_ZERO(&bound);
    if (pthread_getaffinity_np(pthread_self(), sizeof bound, &bound) != 0) return;
    // With start CPUs {0,1,2,3} and the thread bound to {2}, the XOR gives {0,1,3}. The AND then
    // drops CPUs bound now that were not allowed at start.
    CPU_XOR(&beside, &g_starting.set, &bound);
    CPU_AND(&beside, &beside, &g_starting.set);
    if (CPU_COUNT(&beside) == 0) return;  // bound to every CPU it may use: stay so
    pthread_setaffinity_np(pthread_self(), sizeof beside, &beside);
}

}  // namespace platform
