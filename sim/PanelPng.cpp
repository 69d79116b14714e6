#include "sim/PanelPng.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "panel/PanelPng.h"

namespace sim {

namespace {

// The temporary files being written now, so that a signal that ends VORN
// in the middle of a picture (Ctrl-C) removes them on its way out. A slot is
// free (0), naming and creating its file (1) or holding a created file (2).
struct TemporarySlot {
    std::atomic<int> state{0};
    char path[PATH_MAX] = "";
};
constexpr int kTemporarySlots = 8;
TemporarySlot g_temporaries[kTemporarySlots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

// Signals whose default action ends the process and that someone may send.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,  SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGABRT};
struct sigaction g_previous[NSIG];
std::once_flag g_handlersInstalled;
// Set once a signal is about to end VORN: no temporary file is begun after it.
std::atomic<bool> g_ending{false};

// Async-signal-safe: unlink and nanosleep only. A file being created is
// waited for a little (the writer runs on another thread, which no signal
// interrupts), so that its name is complete. A writer that claims a slot
// after this looked at it sees g_ending and creates nothing (both sides use
// sequentially consistent order).
void RemoveTemporaries() {
    g_ending.store(true);
    for (TemporarySlot& slot : g_temporaries) {
        int state = slot.state.load();
        for (int waited = 0; state == 1 && waited < 50; ++waited) {
            const timespec millisecond{0, 1000000};
            nanosleep(&millisecond, nullptr);
            state = slot.state.load();
        }
        if (state == 2) unlink(slot.path);
    }
}

bool Pending(int sig) {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, sig) == 1;
}

bool DefaultAction(int sig) {
    struct sigaction now {};
    return sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL;
}

// Removes the temporary files when the signal ends VORN, then lets it do
// so: through the handler that was there before (which may itself hand the
// signal on), or by the default action.
void OnEndingSignal(int sig, siginfo_t* info, void* context) {
    const int saved = errno;
    const struct sigaction& previous = g_previous[sig];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
        if (Pending(sig) && DefaultAction(sig)) RemoveTemporaries();  // it ends VORN on our return
    } else if (previous.sa_handler == SIG_DFL) {
        RemoveTemporaries();
        sigaction(sig, &previous, nullptr);
        raise(sig);  // delivered when this handler returns
    } else if (previous.sa_handler != SIG_IGN) {
        previous.sa_handler(sig);
        if (Pending(sig) && DefaultAction(sig)) RemoveTemporaries();
    }
    errno = saved;
}

void InstallHandlers() {
    for (int sig : kEndingSignals) {
        struct sigaction previous {};
        if (sigaction(sig, nullptr, &previous) != 0) continue;
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
        g_previous[sig] = previous;
        struct sigaction action {};
        action.sa_sigaction = OnEndingSignal;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

// A slot for one temporary file, or null when all are taken (the file is
// then written unguarded).
TemporarySlot* ClaimSlot() {
    for (TemporarySlot& slot : g_temporaries) {
        int free = 0;
        if (slot.state.compare_exchange_strong(free, 1)) return &slot;
    }
    return nullptr;
}

// Creates the temporary file named by `pattern` ("...XXXXXX"), guarded by
// `slot` when there is one; `name` gets its name.
int CreateTemporary(TemporarySlot* slot, const std::string& pattern, std::string& name) {
    if (g_ending.load()) {  // VORN is ending: the picture would stay behind half written
        if (slot) slot->state.store(0);
        errno = EINTR;
        return -1;
    }
    if (!slot || pattern.size() >= sizeof slot->path) {
        name = pattern;
        return mkstemp(name.data());
    }
    std::memcpy(slot->path, pattern.c_str(), pattern.size() + 1);
    const int fd = mkstemp(slot->path);
    name = slot->path;
    slot->state.store(fd >= 0 ? 2 : 0);
    return fd;
}

// Gives the slot back once its file is renamed or removed.
struct SlotRelease {
    TemporarySlot* slot;
    ~SlotRelease() {
        if (slot) slot->state.store(0);
    }
};

}  // namespace

bool WritePanelPng(const PanelImage& image, const std::string& path, unsigned mode, std::string* error) {
    if (image.width == 0 || image.height == 0 || image.rgb.size() < std::size_t{image.width} * image.height * 3) {
        *error = "the panel has no pixels";
        return false;
    }
    std::call_once(g_handlersInstalled, InstallHandlers);
    std::string temp;
    SlotRelease guard{ClaimSlot()};
    int fd = CreateTemporary(guard.slot, compose::TemporaryPanelPattern(path), temp);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    return compose::FinishPanelPng(fd, temp, image, path, mode, error);
}

}  // namespace sim
