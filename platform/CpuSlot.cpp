#include "platform/CpuSlot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <string>

#include "platform/BridgeLock.h"

namespace platform {

namespace {

int g_claimed = -1;
int g_slotFd = -1;  // held open, never closed: the claim lasts as long as the process

// The slot file of `cpu`, held by us when the non-blocking lock is granted.
bool TryClaim(int cpu) {
    const std::string path = TempDirectory() + "/vorn-cpu-" + std::to_string(cpu);
    const mode_t old = umask(0);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    umask(old);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // another user's slot
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    g_slotFd = fd;
    return true;
}

int NthCpu(uint32_t allowed, int n) {
    for (int cpu = 0; cpu < 32; ++cpu)
        if ((allowed & (1u << cpu)) && n-- == 0) return cpu;
    return 0;
}

}  // namespace

int ClaimCpu(uint32_t allowed) {
    if (g_claimed >= 0) return g_claimed;
    if (allowed == 0) allowed = 1;
    for (int cpu = 0; cpu < 32; ++cpu) {
        if ((allowed & (1u << cpu)) && TryClaim(cpu)) return g_claimed = cpu;
    }
    const int count = std::popcount(allowed);
    return g_claimed = NthCpu(allowed, static_cast<int>(getpid() % count));
}

}  // namespace platform
