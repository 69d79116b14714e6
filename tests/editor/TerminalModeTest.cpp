// The terminal is put back as it was on every way out of VORN, and input
// that is no terminal is echoed as plain text.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/PtySession.h"

namespace {

using Clock = std::chrono::steady_clock;

// VORN on a pseudo-terminal whose slave side the test keeps open, so that
// the terminal's settings can be read after VORN has gone.
class Terminal {
public:
    Terminal() {
        struct winsize size {};
        size.ws_col = 80;
        size.ws_row = 24;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        tcgetattr(slave_, &initial_);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, 0);
            dup2(slave_, 1);
            dup2(slave_, 2);
            close(master_);
            signal(SIGPIPE, SIG_DFL);  // other tests of this program ignore it
            if (chdir(dir_.path().c_str()) != 0) _exit(126);
            setenv("VORN_ADAPTER", "sim", 1);
            setenv("TERM", "xterm", 1);
            execl(VORN_BINARY, VORN_BINARY, "/nocard", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Terminal() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }

    bool Started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void Type(const std::string& keys) { (void)!write(master_, keys.data(), keys.size()); }

    // Reads until `text` has appeared at or after offset `from` of the
    // output (or the time is up).
    bool WaitFor(const std::string& text, int timeoutMs = 5000, std::size_t from = 0) {
        auto start = Clock::now();
        while (output_.find(text, from) == std::string::npos) {
            if (Clock::now() - start > std::chrono::milliseconds(timeoutMs)) return false;
            Pump(50);
        }
        return true;
    }
    // Reads what arrives within timeoutMs; true when something did.
    bool Pump(int timeoutMs) {
        struct pollfd pfd {master_, POLLIN, 0};
        if (poll(&pfd, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    // Waits for VORN to end; its wait status, or -1 when it did not.
    int WaitExit(int timeoutMs = 20000) {
        auto start = Clock::now();
        for (;;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // The terminal hands on what VORN wrote last a moment later.
                while (Pump(100)) {
                }
                return status;
            }
            if (Clock::now() - start > std::chrono::milliseconds(timeoutMs)) return -1;
            Pump(20);
        }
    }

    struct termios Settings() const {
        struct termios t {};
        tcgetattr(slave_, &t);
        return t;
    }
    const struct termios& initial() const { return initial_; }
    const std::string& output() const { return output_; }

private:
    vorntest::TempDir dir_;
    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    struct termios initial_ {};
    std::string output_;
};

// Our fault handler hands a fault on to whoever had it before; under the
// address sanitizer that is the sanitizer, which reports and exits.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerTakesFaults = true;
#else
constexpr bool kSanitizerTakesFaults = false;
#endif

bool Cooked(const struct termios& t) { return (t.c_lflag & ECHO) && (t.c_lflag & ICANON); }

struct Exit {
    const char* what;
    const char* keys;  // typed at the prompt, or
    int signal;        // sent to VORN
    int endedBy;       // 0: a normal exit with status 0, else the signal that ended it
};

TEST(TerminalMode, RawWhileRunningAndRestoredOnEveryWayOut) {
    const Exit exits[] = {
        {"Q", "q\r", 0, 0},
        {"Ctrl-C", "\x03", 0, SIGINT},
        {"SIGTERM", nullptr, SIGTERM, SIGTERM},
        {"SIGHUP", nullptr, SIGHUP, SIGHUP},
        {"SIGQUIT", nullptr, SIGQUIT, SIGQUIT},
        {"SIGSEGV", nullptr, SIGSEGV, SIGSEGV},
        {"SIGABRT", nullptr, SIGABRT, SIGABRT},
        {"SIGPIPE (output to a closed pipe)", nullptr, SIGPIPE, SIGPIPE},
        {"SIGUSR1", nullptr, SIGUSR1, SIGUSR1},
    };
    for (const Exit& e : exits) {
        Terminal term;
        ASSERT_TRUE(term.Started());
        ASSERT_TRUE(Cooked(term.initial()));
        ASSERT_TRUE(term.WaitFor("mode.\r\n\r\n=")) << e.what << ": " << term.output();
        // VORN is idle once it has echoed the "2" and hidden the cursor to
        // wait for the next key (the banner holds a "2" of its own).
        const std::size_t mark = term.output().size();
        term.Type("h 2");
        ASSERT_TRUE(term.WaitFor("2\x1b[?25l", 5000, mark)) << e.what << ": " << term.output().substr(mark);
        struct termios raw = term.Settings();
        EXPECT_FALSE(raw.c_lflag & ECHO) << e.what;
        EXPECT_FALSE(raw.c_lflag & ICANON) << e.what;
        EXPECT_TRUE(raw.c_lflag & ISIG) << e.what << ": Ctrl-C must still end VORN";

        if (e.keys) term.Type(std::string("\b\b") + e.keys);  // two Ctrl-Backspaces clear "h 2"
        if (e.signal) kill(term.pid(), e.signal);
        int status = term.WaitExit();
        ASSERT_NE(status, -1) << e.what << " did not end VORN";
        if (e.endedBy == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << e.what;
        } else if (kSanitizerTakesFaults && e.signal == SIGSEGV && WIFEXITED(status)) {
            EXPECT_NE(WEXITSTATUS(status), 0) << e.what << ": the sanitizer reports the fault and exits";
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << e.what;
            EXPECT_EQ(WTERMSIG(status), e.endedBy) << e.what;
        }
        struct termios after = term.Settings();
        EXPECT_TRUE(Cooked(after)) << e.what;
        EXPECT_EQ(after.c_lflag, term.initial().c_lflag) << e.what;
        EXPECT_EQ(after.c_iflag, term.initial().c_iflag) << e.what;
        // The editor hides the terminal's cursor behind its block cursor: it
        // is shown again.
        std::size_t hidden = term.output().rfind("\x1b[?25l");
        std::size_t shown = term.output().rfind("\x1b[?25h");
        EXPECT_TRUE(hidden == std::string::npos || (shown != std::string::npos && shown > hidden)) << e.what;
    }
}

TEST(TerminalMode, StillRawAfterASuspendIsRefused) {
    // VORN leads its own session here, so a stop request finds no job control
    // and is dropped; the terminal must be raw again and the editor work on.
    Terminal term;
    ASSERT_TRUE(term.WaitFor("mode.\r\n\r\n="));
    kill(term.pid(), SIGTSTP);
    kill(term.pid(), SIGCONT);
    term.Type("h 27\r");
    ASSERT_TRUE(term.WaitFor("Current Halt setting: 27 lines")) << term.output();
    struct termios t = term.Settings();
    EXPECT_FALSE(t.c_lflag & ECHO);
    term.Type("q\r");
    EXPECT_NE(term.WaitExit(), -1);
}

vorntest::SessionOptions Piped() {
    vorntest::SessionOptions options;
    options.args = {"/nocard"};
    options.env["VORN_ADAPTER"] = "sim";
    return options;
}

TEST(PipedInput, EchoesThePlainLineAndEndsWithTheInput) {
    // Bytes are keys: 8 is Backspace, ESC clears the line; 0xE0 is a
    // character like any other (no UP from a pipe), so "\xe0H" is a word of
    // its own and runs neither H nor the previous line.
    auto run = vorntest::RunPiped(Piped(), "h 5x\b6\n\xe0\x48\nq q\x1bh 38\nh 39");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "no control sequences in a transcript";
    EXPECT_EQ(run.output.find('\b'), std::string::npos);
    EXPECT_NE(run.output.find("=h 56\nCurrent Halt setting: 56 lines\n\n"
                              "=\xe0H\nERROR: '\xe0H.txt' is not a valid command or script file which can be opened.\n\n"
                              "=h 38\nCurrent Halt setting: 38 lines\n\n"
                              "=h 39\nCurrent Halt setting: 39 lines\n"),
              std::string::npos)
        << run.output;
}

TEST(PipedInput, CompletionListsInPlainText) {
    auto run = vorntest::RunPiped(Piped(), "h cm1i\t\t\x1bq\n");
    EXPECT_EQ(run.status, 0);
    // As a terminal shows it: the extended word and its list, then on the
    // fresh prompt line the blank of the second TAB and the list again.
    const std::string list = "cm1i2cautoincr\ncm1i2cdevid\ncm1i2crepstart\ncm1i2cseq\n\n\n";
    EXPECT_NE(run.output.find("=h cm1i2c\n" + list + "=h cm1i2c \n" + list + "=q\n"), std::string::npos) << run.output;
}

}  // namespace
