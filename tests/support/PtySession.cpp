/*
 * Starts a program as a child process and collects what it prints, either live through a
 * pseudo-terminal or in one run over pipes. Both ways build the argument and environment arrays
 * before forking, then apply the per-process options in the child just before exec. In a terminal
 * session, waiting, typing and settling all go through one pump, which appends each chunk to the
 * raw output and feeds the same bytes to the screen model. A session is started once, before
 * anything is typed or awaited, and its exit status is kept once the child has been reaped.
 */
#include "support/PtySession.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vorntest {

namespace {

using Clock = std::chrono::steady_clock;

int Elapsed(Clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// argv and envp for execve, kept alive by the vectors of strings.
struct ExecImage {
    // The pointer arrays point into these strings, so they are filled only after the last string
    // is added: a growing vector moves its strings, and short ones change address.
    std::vector<std::string> argStrings, envStrings;
    std::vector<char*> argv, envp;

    ExecImage(const SessionOptions& options) {
        argStrings.push_back(options.binary.empty() ? std::string(VORN_BINARY) : options.binary);
        if (options.binary.empty() && !options.defaultCpuBinding) argStrings.push_back("/cpu:0");
        for (const auto& a : options.args) argStrings.push_back(a);
        // A map keeps one entry per name, so later assignments win: inherited values first, then
        // the test defaults, then the caller's `env`.
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            std::size_t eq = entry.find('=');
            if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        env["TERM"] = "xterm";
        // Each test process gets a temporary folder of its own, and with it a
        // bridge lock of its own: tests running side by side on the simulated
        // board must not wait for each other's lock.
        static TempDir ownTemp;
        static int runs = 0;
        if (!ownTemp.path().empty()) {
            env["TMPDIR"] = ownTemp.path();
            // The counter gives the first run "/state1", the second "/state2", so no run sees
            // state left by an earlier one in this process.
            env["XDG_STATE_HOME"] = ownTemp.path() + "/state" + std::to_string(++runs);
        }
        for (const auto& [k, v] : options.env) env[k] = v;
        for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
        for (auto& s : argStrings) argv.push_back(s.data());
        argv.push_back(nullptr);
        for (auto& s : envStrings) envp.push_back(s.data());
        envp.push_back(nullptr);
    }
};

// In the child, before exec: what SessionOptions asks of the process.
void PrepareChild(const SessionOptions& options) {
    // An ignored signal stays ignored across exec, and RunPiped ignores SIGPIPE in the test
    // process, so the child must set its own choice explicitly.
    signal(SIGPIPE, options.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    if (options.fileSizeLimit >= 0) {
        // With the signal ignored, a write beyond the limit fails with an error the program can
        // handle instead of ending it.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.fileModesApply && geteuid() == 0) {
        // Dropped from the bounding set, root's program starts without them.
        prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    }
}

// Folds a wait status into one number as a shell does: exit code 3 stays 3, death by signal 9
// becomes 137.
int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy. If
    // it fails, `path_` stays empty.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) path_ = buffer.data();
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, std::string_view content) const {
    std::string full = path_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(full, std::ios::binary) << content;
    return full;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string TempDir::Read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> TempDir::Names(const std::string& folder) const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? path_ : path_ + "/" + folder, error))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting lets tests compare whole lists. A folder
    // that cannot be opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

PtySession::~PtySession() {
    // Kills and reaps the program before its folder is deleted, so it cannot go on writing there.
    if (pid_ > 0 && Running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    delete ownDir_;
}

bool PtySession::Start(const SessionOptions& options) {
    if (options.workDir.empty()) {
        ownDir_ = new TempDir;
        workDir_ = ownDir_->path();
    } else {
        workDir_ = options.workDir;
    }
    // The model and the pseudo-terminal get the same size, so lines wrap at the same column in
    // both.
    screen_.Resize(options.columns, options.rows);
    ExecImage image(options);
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(options.columns);
    size.ws_row = static_cast<unsigned short>(options.rows);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        PrepareChild(options);  // SIGPIPE as a shell leaves it: the test itself ignores it
        if (chdir(workDir_.c_str()) != 0) _exit(126);
        execve(image.argv[0], image.argv.data(), image.envp.data());
        // Reached only when exec fails, which therefore shows up as exit status 127, not as a
        // false result from Start. _exit skips static destructors, which would delete the parent's
        // temporary folder.
        _exit(127);
    }
    // Pump reads until nothing is left, which would block on the last read without this.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

void PtySession::Type(std::string_view keys) {
    while (!keys.empty()) {
        ssize_t n = write(master_, keys.data(), keys.size());
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                // The terminal's input queue is full. Draining output lets a program that is
                // itself blocked on writing go on and read its keys.
                Pump(10);
                continue;
            }
            return;
        }
        keys.remove_prefix(static_cast<std::size_t>(n));
    }
}

void PtySession::Pump(int timeoutMs) {
    struct pollfd pfd {master_, POLLIN, 0};
    if (poll(&pfd, 1, timeoutMs) <= 0) return;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        // Covers no more data for now, end of file, and the error Linux reports once the program's
        // side is closed.
        if (n <= 0) break;
        output_.append(buffer, static_cast<std::size_t>(n));
        screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

bool PtySession::Expect(std::string_view text, int timeoutMs) {
    auto start = Clock::now();
    for (;;) {
        // Searches all stored output from the mark, so a text split over two reads is still found.
        // With "ab=cd=", expecting "=" twice moves the mark to 3, then to 6.
        std::size_t at = output_.find(text, mark_);
        if (at != std::string::npos) {
            mark_ = at + text.size();
            return true;
        }
        int left = timeoutMs - Elapsed(start);
        if (left <= 0) return false;
        Pump(std::min(left, 50));
        if (!Running()) {
            // Output written just before the exit may still be queued; if it holds the text, the
            // next pass finds it and moves the mark.
            Pump(0);
            if (output_.find(text, mark_) == std::string::npos) return false;
        }
    }
}

void PtySession::Settle(int quietMs, int timeoutMs) {
    auto start = Clock::now();
    std::size_t size = output_.size();
    auto lastChange = Clock::now();
    while (Elapsed(start) < timeoutMs) {
        Pump(20);
        // Output only grows, so comparing sizes is enough to detect a change, and each change
        // restarts the quiet period.
        if (output_.size() != size) {
            size = output_.size();
            lastChange = Clock::now();
        } else if (Elapsed(lastChange) >= quietMs) {
            return;
        }
    }
}

bool PtySession::Running() {
    if (pid_ <= 0) return false;
    // A child can be reaped only once, so a stored status answers later calls without another
    // waitpid.
    if (status_ >= 0) return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        status_ = DecodeStatus(status);
        return false;
    }
    return r == 0;
}

void PtySession::Signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
}

int PtySession::WaitExit(int timeoutMs) {
    auto start = Clock::now();
    while (Running()) {
        if (Elapsed(start) > timeoutMs) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            status_ = -1;
            return -1;
        }
        // Keeps reading while waiting, since a program blocked on a full terminal would never
        // exit.
        Pump(20);
    }
    Pump(0);
    return status_;
}

RunResult RunPiped(const SessionOptions& options, std::string_view input, int timeoutMs) {
    RunResult result;
    TempDir dir;
    std::string workDir = options.workDir.empty() ? dir.path() : options.workDir;
    ExecImage image(options);
    const bool separate = options.separateErrors || !options.stdoutFile.empty() || options.stdoutClosed;
    int in[2], out[2], err[2] = {-1, -1}, gone[2] = {-1, -1};
    if (pipe(in) != 0 || pipe(out) != 0) return result;
    if (separate && pipe(err) != 0) return result;
    if (options.stdoutClosed && pipe(gone) != 0) return result;
    pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        dup2(in[0], 0);
        if (options.stdoutClosed) {
            dup2(gone[1], 1);
        } else if (!options.stdoutFile.empty()) {
            int fd = open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) _exit(125);
            dup2(fd, 1);
            close(fd);
        } else {
            dup2(out[1], 1);
        }
        dup2(separate ? err[1] : out[1], 2);
        // The child must drop its copy of the input pipe's writing end, or its standard input
        // would never reach end of file. The test also skips the unused -1 entries.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], gone[0], gone[1]})
            if (fd > 2) close(fd);
        setsid();  // no controlling terminal
        PrepareChild(options);
        if (chdir(workDir.c_str()) != 0) _exit(126);
        execve(image.argv[0], image.argv.data(), image.envp.data());
        _exit(127);
    }
    close(in[0]);
    // While the parent held a writing end, reading would never report end of file and the loop
    // below would run until the timeout.
    close(out[1]);
    if (separate) close(err[1]);
    if (options.stdoutClosed) {
        close(gone[0]);  // the reader has gone before the program writes
        close(gone[1]);
    }
    // A program that exits without reading all its input then makes the write fail instead of
    // killing the test process. The setting remains after the call.
    signal(SIGPIPE, SIG_IGN);
    fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);
    if (separate) fcntl(err[0], F_SETFL, fcntl(err[0], F_GETFL) | O_NONBLOCK);
    std::size_t sent = 0;
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    auto start = Clock::now();
    bool outOpen = true, errOpen = separate;
    // Reads what is there; false once the writing end is closed.
    auto drain = [](int fd, std::string& into) {
        char buffer[4096];
        for (;;) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                into.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // Zero means end of file; -1, normally an empty non-blocking pipe, counts as still
            // open.
            return n != 0;
        }
    };
    while (outOpen || errOpen) {
        if (Elapsed(start) > timeoutMs) {
            kill(pid, SIGKILL);
            break;
        }
        // poll skips negative descriptors, so a finished input or an unused error pipe can keep
        // its slot.
        struct pollfd pfds[3] = {{out[0], POLLIN, 0}, {separate ? err[0] : -1, POLLIN, 0}, {in[1], POLLOUT, 0}};
        poll(pfds, 3, 50);
        if (in[1] >= 0 && (pfds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in[1], input.data() + sent, input.size() - sent);
            if (n > 0) sent += static_cast<std::size_t>(n);
            // If the reader has gone, the rest of the input is counted as sent, so the pipe is
            // closed and not retried.
            if (n < 0 && errno != EAGAIN) sent = input.size();
            if (sent >= input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
        if (outOpen) outOpen = drain(out[0], result.output);
        if (errOpen) errOpen = drain(err[0], result.errors);
    }
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    if (separate) close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A run killed at the timeout reports -1 rather than the 137 that decoding SIGKILL would give.
    result.status = Elapsed(start) > timeoutMs ? -1 : DecodeStatus(status);
    return result;
}

}  // namespace vorntest
