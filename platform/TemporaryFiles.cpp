#include "platform/TemporaryFiles.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace platform {

namespace {

// A guard is free (0), naming and creating its file (1) or holding a
// created file (2).
struct Guard {
    std::atomic<int> state{0};
    char path[PATH_MAX] = "";
};
constexpr int kGuards = 8;
Guard g_guards[kGuards];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers read the guards");
// Set once a signal is about to end VORN.
std::atomic<bool> g_ending{false};

// Signals whose default action ends the process and that someone may send.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,  SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGABRT};
struct sigaction g_previous[NSIG];
std::once_flag g_handlersInstalled;

bool Pending(int sig) {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, sig) == 1;
}

bool DefaultAction(int sig) {
    struct sigaction now {};
    return sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL;
}

// Removes the guarded files when the signal ends VORN, then lets it do so:
// through the handler that was there before (which may itself hand the
// signal on, or only note it for a later end, which removes them then), or
// by the default action.
void OnEndingSignal(int sig, siginfo_t* info, void* context) {
    const int saved = errno;
    const struct sigaction& previous = g_previous[sig];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
        if (Pending(sig) && DefaultAction(sig)) RemoveGuardedTemporaries();  // it ends VORN on our return
    } else if (previous.sa_handler == SIG_DFL) {
        RemoveGuardedTemporaries();
        sigaction(sig, &previous, nullptr);
        raise(sig);  // delivered when this handler returns
    } else if (previous.sa_handler != SIG_IGN) {
        previous.sa_handler(sig);
        if (Pending(sig) && DefaultAction(sig)) RemoveGuardedTemporaries();
    }
    errno = saved;
}

// In front of whatever handles each ending signal now (a signal ignored
// stays ignored). A handler installed later in place of this one ends the
// process through EndRequest or the console, which remove the files too.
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

}  // namespace

int CreateGuardedTemporary(const std::string& pattern, std::string& name, int& guard) {
    guard = -1;
    std::call_once(g_handlersInstalled, InstallHandlers);
    if (g_ending.load()) {  // VORN is ending: the file would stay behind
        errno = EINTR;
        return -1;
    }
    Guard* slot = nullptr;
    if (pattern.size() < sizeof g_guards[0].path)
        for (int i = 0; i < kGuards && !slot; ++i) {
            int free = 0;
            if (g_guards[i].state.compare_exchange_strong(free, 1)) {
                slot = &g_guards[i];
                guard = i;
            }
        }
    if (!slot) {
        name = pattern;
        return ::mkstemp(name.data());
    }
    // Looked at again with the guard taken: an end that began after the
    // first look may have passed this guard while it was still free.
    if (g_ending.load()) {
        slot->state.store(0);
        guard = -1;
        errno = EINTR;
        return -1;
    }
    std::memcpy(slot->path, pattern.c_str(), pattern.size() + 1);
    const int fd = ::mkstemp(slot->path);
    const int error = errno;
    name = slot->path;
    slot->state.store(fd >= 0 ? 2 : 0);
    if (fd < 0) guard = -1;
    errno = error;
    return fd;
}

void ReleaseTemporary(int guard) {
    if (guard >= 0 && guard < kGuards) g_guards[guard].state.store(0);
}

// Async-signal-safe: unlink and nanosleep only. A file being created on
// another thread is waited for a little, so that its name is complete; a
// creator that takes a guard after this looked at it sees g_ending once it
// holds the guard and creates nothing (both sides use sequentially
// consistent order).
void RemoveGuardedTemporaries() {
    const int saved = errno;
    g_ending.store(true);
    for (Guard& g : g_guards) {
        int state = g.state.load();
        for (int waited = 0; state == 1 && waited < 50; ++waited) {
            const timespec millisecond{0, 1000000};
            ::nanosleep(&millisecond, nullptr);
            state = g.state.load();
        }
        if (state == 2) ::unlink(g.path);
    }
    errno = saved;
}

}  // namespace platform
