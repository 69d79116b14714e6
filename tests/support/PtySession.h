// Drives the real vorn binary in a temporary folder, either through a
// pseudo-terminal (typed keys, the screen as a user sees it) or with its
// standard input from a pipe.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/Screen.h"

namespace vorntest {

// A fresh temporary folder, removed with its contents when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes a file below the folder; returns its full path.
    std::string Write(const std::string& name, std::string_view content) const;
    std::string Read(const std::string& name) const;
    // The names in a folder below it ("" for itself), sorted.
    std::vector<std::string> Names(const std::string& folder = "") const;

private:
    std::string path_;
};

struct SessionOptions {
    std::vector<std::string> args;               // program arguments
    std::map<std::string, std::string> env;      // added to (or replacing) the environment
    std::string workDir;                         // empty: a fresh temporary folder
    std::string binary;                          // empty: the built vorn
    // The built vorn gets "/cpu:0" first (keep the test runner's CPUs), so
    // that tests running side by side do not all share CPU 0; true leaves
    // the program's own default binding.
    bool defaultCpuBinding = false;
    int columns = 80;
    int rows = 24;
    // Each run gets a fresh XDG_STATE_HOME of its own (so no test reads or
    // writes the user's command history) unless `env` names one.

    // RunPiped only: where standard output and standard error go.
    bool separateErrors = false;  // standard error into RunResult::errors, not into output
    std::string stdoutFile;       // standard output into this file ("/dev/full"); errors then separate
    bool stdoutClosed = false;    // standard output a pipe whose reader has gone; errors then separate
    bool ignoreSigpipe = false;   // the program starts with SIGPIPE ignored
    long fileSizeLimit = -1;      // RLIMIT_FSIZE in bytes (SIGXFSZ ignored), -1: none
    // The program runs without root's right to read and write any file
    // (capabilities DAC_OVERRIDE and DAC_READ_SEARCH), so that file modes
    // count for it as for any user.
    bool fileModesApply = false;
};

class PtySession {
public:
    PtySession() = default;
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    bool Start(const SessionOptions& options);
    // Sends raw bytes as typed keys (escape sequences included).
    void Type(std::string_view keys);
    // Waits until `text` appears in the output after the read mark, then moves
    // the mark past it. False on timeout (the output so far is kept).
    bool Expect(std::string_view text, int timeoutMs = 20000);
    // Waits until the output stops changing for `quietMs`.
    void Settle(int quietMs = 150, int timeoutMs = 3000);
    // Everything the program wrote, raw.
    const std::string& Output() const { return output_; }
    // Output after the read mark.
    std::string Pending() const { return output_.substr(mark_); }
    // The screen as the terminal shows it.
    const Screen& screen() const { return screen_; }
    // Waits for the program to end; its exit status, or -1 on timeout (it is then killed).
    int WaitExit(int timeoutMs = 20000);
    bool Running();
    // Sends a signal to the program.
    void Signal(int sig);
    const std::string& workDir() const { return workDir_; }
    int pid() const { return pid_; }

private:
    void Pump(int timeoutMs);

    int master_ = -1;
    int pid_ = -1;
    int status_ = -1;
    std::string output_;
    std::size_t mark_ = 0;
    Screen screen_;
    std::string workDir_;
    TempDir* ownDir_ = nullptr;
};

struct RunResult {
    int status = -1;       // exit status (128 + n after signal n), -1 when it had to be killed
    std::string output;    // standard output and standard error, interleaved (see separateErrors)
    std::string errors;    // standard error, when kept apart
};

// Runs vorn with standard input from `input` (a pipe) and waits for it.
RunResult RunPiped(const SessionOptions& options, std::string_view input, int timeoutMs = 30000);

}  // namespace vorntest
