// Whole processes for the benchmarks that compare the program with another
// program: run one with its standard input from a file and its output
// dropped, and read its wall time and peak resident memory.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// The program built beside this benchmark (build/vorn).
inline std::string ProgramPath() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "vorn";
    std::string path(self, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + "vorn";
}

struct ProcessRun {
    double seconds = -1;  // -1: it did not start or did not end with 0
    long peakKiB = 0;
};

// In a child after fork: standard input from `in`, output and errors to
// `out`, `env` added, in `dir`; runs argv[0] and never returns.
[[noreturn]] inline void ExecChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                   const std::string& dir, int in, int out) {
    if ((!dir.empty() && chdir(dir.c_str()) != 0) || in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Starts argv[0] as RunProcess does; the child's pid, or -1.
inline pid_t StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::string& dir, const std::string& input) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    ExecChild(argv, env, dir, open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY),
              open("/dev/null", O_WRONLY));
}

// `count` copies started at once: the wall time until the last has ended
// (-1 when one failed), and the largest peak memory among them.
inline ProcessRun RunTogether(int count, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                              const std::string& dir, const std::string& input) {
    ProcessRun result;
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) pids.push_back(StartProcess(argv, env, dir, input));
    bool ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        struct rusage usage {};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ok = false;
        result.peakKiB = std::max(result.peakKiB, usage.ru_maxrss);
    }
    if (ok) result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// Runs argv[0] (a path) with `env` added, in `dir`, stdin from `input` ("" for /dev/null).
inline ProcessRun RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                             const std::string& dir, const std::string& input) {
    return RunTogether(1, argv, env, dir, input);
}

// The best of `rounds` runs (the largest peak memory of them).
inline ProcessRun BestRun(int rounds, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::string& dir, const std::string& input) {
    ProcessRun best;
    for (int r = 0; r < rounds; ++r) {
        const ProcessRun run = RunProcess(argv, env, dir, input);
        if (run.seconds < 0) return run;
        if (best.seconds < 0 || run.seconds < best.seconds) best.seconds = run.seconds;
        best.peakKiB = std::max(best.peakKiB, run.peakKiB);
    }
    return best;
}

// Talks to argv[0] through pipes: writes `setup`, waits until its output
// shows `ready`, then writes `command` and measures how long until its
// output shows `marker`; then writes `quit` and waits for it to end. The
// seconds to the marker, or -1 when it did not come (within 10 s).
inline double TimeToOutput(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::string& dir, const std::string& setup, const std::string& ready,
                           const std::string& command, const std::string& marker, const std::string& quit) {
    int in[2], out[2];
    if (pipe(in) != 0) return -1;
    if (pipe(out) != 0) {
        close(in[0]), close(in[1]);
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(in[1]), close(out[0]);
        ExecChild(argv, env, dir, in[0], out[1]);
    }
    close(in[0]), close(out[1]);
    auto send = [&](const std::string& text) { return write(in[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()); };
    std::string seen;
    auto await = [&](const std::string& what) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (seen.find(what) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd ready{out[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) return false;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        seen.clear();
        return true;
    };
    double seconds = -1;
    if (pid > 0 && send(setup) && await(ready)) {
        const auto start = std::chrono::steady_clock::now();
        if (send(command) && await(marker))
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    send(quit);
    close(in[1]);
    char drain[4096];
    while (read(out[0], drain, sizeof drain) > 0) {
    }
    close(out[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    return seconds;
}
