#include "platform/CommandInterpreter.h"

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/Console.h"
#include "platform/Process.h"

namespace platform {

namespace {

// Runs `path` with `argv` as a child and waits, with the terminal in its
// normal mode and Ctrl-C / Ctrl-\ left to the child.
bool RunChild(const char* path, char* const argv[], int* exitStatus) {
    std::fflush(nullptr);
    ConsoleSuspend();

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldInt {}, oldQuit {};
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
        RestoreStartAffinity();  // VORN's own CPU binding is not the child's
        ::execv(path, argv);
        ::_exit(127);
    }

    int status = 0;
    bool started = pid > 0;
    if (started) {
        pid_t r;
        do {
            r = ::waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        if (r < 0) started = false;
    }

    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ConsoleResume();
    if (!started) return false;
    if (exitStatus) {
        if (WIFEXITED(status))
            *exitStatus = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            *exitStatus = 128 + WTERMSIG(status);
        else
            *exitStatus = -1;
    }
    return true;
}

// The user's login shell: $SHELL, else the password entry's, else /bin/sh.
std::string LoginShell() {
    const char* env = std::getenv("SHELL");
    if (env && *env && ::access(env, X_OK) == 0) return env;
    // The entry points to storage owned by the library; returning std::string copies the text out.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_shell && *entry->pw_shell &&
                                                       ::access(entry->pw_shell, X_OK) == 0)
        return entry->pw_shell;
    return "/bin/sh";
}

}  // namespace

bool RunCommandLine(const std::string& commandLine, int* exitStatus) {
    char sh[] = "/bin/sh";
    char dashC[] = "-c";
    // execv takes non-const pointers, so argv points into local copies that live until RunChild
    // returns.
    std::string line = commandLine;
    char* argv[] = {sh, dashC, line.data(), nullptr};
    return RunChild(sh, argv, exitStatus);
}

bool RunInteractiveShell(int* exitStatus) {
    std::string shell = LoginShell();
    char* argv[] = {shell.data(), nullptr};
    return RunChild(shell.c_str(), argv, exitStatus);
}

}  // namespace platform
