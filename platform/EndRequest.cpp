#include "platform/EndRequest.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "platform/Console.h"
#include "platform/TemporaryFiles.h"

namespace platform {

namespace {

constexpr unsigned kGraceSeconds = 5;  // time for the main thread to come to a check
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t g_endSignal = 0;
EndHandler g_handler = nullptr;
pthread_t g_mainThread;
bool g_ending = false;
EndTask g_tasks[4] = {};

// Async-signal-safe: ends the process by `sig` with its default action.
[[noreturn]] void EndBy(int sig) {
    RemoveGuardedTemporaries();  // no destructor runs after this
    ConsoleRestore();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

void OnEndSignal(int sig) {
    if (g_endSignal != 0) EndBy(sig);  // asked again: no more waiting
    g_endSignal = sig;
    ::alarm(kGraceSeconds);
}

void OnGraceOver(int) { EndBy(g_endSignal != 0 ? static_cast<int>(g_endSignal) : SIGALRM); }

void Install(void (*handler)(int), int sig) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
}

}  // namespace

void SetEndHandler(EndHandler handler) {
    ConsoleInit();  // its own handlers first, so that these replace them
    g_mainThread = ::pthread_self();
    g_handler = handler;
    for (int sig : kEndSignals) {
        struct sigaction previous {};
        if (::sigaction(sig, nullptr, &previous) != 0) continue;
        // A signal the parent told us to ignore stays ignored (nohup).
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
        Install(OnEndSignal, sig);
    }
    Install(OnGraceOver, SIGALRM);
}

void CheckEndRequest() {
    const int sig = g_endSignal;
    if (sig == 0 || g_ending || !::pthread_equal(::pthread_self(), g_mainThread)) return;
    g_ending = true;
    ::alarm(0);  // the main thread is here: the handler gets the time it needs
    if (g_handler) g_handler(sig);
    for (EndTask task : g_tasks)
        if (task) task();
    EndBy(sig);
}

void AddEndTask(EndTask task) {
    for (EndTask& slot : g_tasks)
        if (!slot) {
            slot = task;
            return;
        }
}

int EndRequestSignal() { return g_endSignal; }

}  // namespace platform
