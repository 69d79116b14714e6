// Whole processes for the benchmarks that compare the program with another
// program: run one with its standard input from a file and its output
// dropped, and read its wall time and peak resident memory.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

struct ProcessRun {
    double seconds = -1;  // -1: it did not start or did not end with 0
    long peakKiB = 0;
};

// Runs argv[0] (a path) with `env` added, in `dir`, stdin from `input` ("" for /dev/null).
inline ProcessRun RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                             const std::string& dir, const std::string& input) {
    ProcessRun result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
        const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0) _exit(127);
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
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakKiB = usage.ru_maxrss;
    return result;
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
