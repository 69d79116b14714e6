// The console on Linux: a terminal in raw mode, or plain bytes from a pipe.
#include "platform/Console.h"
#include "platform/TemporaryFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/EndRequest.h"
#include "platform/KeyDecoder.h"

namespace platform {
namespace {

constexpr int kEscapeWaitMs = 50;  // a lone ESC is told from a sequence by this wait
constexpr int kTimeout = -2;       // NextByte: nothing arrived in time

bool g_initialized = false;
bool g_embedded = false;  // inside another program: see ConsoleEmbed
ConsoleEmbedding g_embedding;
bool g_inputIsTerminal = false;
bool g_outputIsTerminal = false;
bool g_escapes = false;   // the output terminal takes escape sequences
int g_outputError = 0;    // first errno of a failed write to standard output

// Terminal state. Read by the signal handlers, so plain flags.
struct termios g_saved;
volatile sig_atomic_t g_haveSaved = 0;
volatile sig_atomic_t g_raw = 0;        // raw mode is on now
volatile sig_atomic_t g_everRaw = 0;    // raw mode was entered at least once
volatile sig_atomic_t g_suspended = 0;  // ConsoleSuspend left raw mode
volatile sig_atomic_t g_cursorHidden = 0;
volatile sig_atomic_t g_inverse = 0;
volatile sig_atomic_t g_resumed = 0;    // continued after a stop; not yet told

// Input.
std::deque<unsigned char> g_input;  // bytes read and not yet used
bool g_ended = false;               // end of input seen; never read again
int g_pendingScan = -1;             // second half of an extended key

// Output tracking (column of the cursor, escape sequence in progress).
int g_column = 0;
// What was written on the cursor's row. Plain storage: output may come
// from constructors of other files before this one's have run.
char g_rowText[1024];
std::size_t g_rowLength = 0;
enum class OutState { Text, Escape, Csi } g_outState = OutState::Text;
std::string g_csiParams;

// Signals whose default action ends the process: the terminal is put back first.
constexpr int kFatalSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,
                                 SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGSYS, SIGVTALRM};
struct sigaction g_previous[NSIG];

// Async-signal-safe. False when the rest could not be written.
bool WriteAllTo(int fd, const char* data, std::size_t size, int* error) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd pfd = {fd, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        } else {
            if (error) *error = n < 0 ? errno : EIO;
            return false;  // nowhere to write to: the output is dropped
        }
    }
    return true;
}

void WriteAll(const char* data, std::size_t size) {
    int error = 0;
    if (!WriteAllTo(STDOUT_FILENO, data, size, &error) && g_outputError == 0) g_outputError = error;
}

void EnterRaw() {
    if (!g_haveSaved || g_raw) return;
    struct termios raw = g_saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;  // Ctrl-C still ends VORN
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_everRaw = 1;  // before the change: a signal may land while it is made
    if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) == 0) g_raw = 1;
}

// Async-signal-safe: termios, write and flags only. Once raw mode was
// entered the terminal is put back unconditionally: the inverse-video and
// cursor flags are updated before their bytes are written, so a signal
// between the two would find them ahead of what the terminal shows.
void RestoreTerminal() {
    if (!g_everRaw) return;
    if (g_escapes) {
        static const char kNormal[] = "\x1b[27m\x1b[?25h";
        WriteAll(kNormal, sizeof kNormal - 1);
    }
    g_inverse = 0;
    g_cursorHidden = 0;
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved);
    g_raw = 0;
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
    int saved = errno;
    // The default action ends the process: no destructor removes them then.
    const struct sigaction& previous = g_previous[sig];
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_DFL) RemoveGuardedTemporaries();
    RestoreTerminal();
    // Hand the signal to whoever had it before (the default action as a rule).
    ::sigaction(sig, &g_previous[sig], nullptr);
    errno = saved;
    // A fault raised by the processor repeats when the handler returns; a
    // signal sent by someone must be raised again.
    bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info && info->si_code > 0;
    if (!fault) ::raise(sig);
}

void OnStop(int) {
    int saved = errno;
    bool wasRaw = g_raw;
    RestoreTerminal();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction mine {};
    ::sigaction(SIGTSTP, &dfl, &mine);
    ::raise(SIGTSTP);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);  // stops here until continued
    ::sigaction(SIGTSTP, &mine, nullptr);
    if (wasRaw) EnterRaw();
    g_resumed = 1;
    errno = saved;
}

void InstallSignalHandlers() {
    for (int sig : kFatalSignals) {
        struct sigaction action {};
        action.sa_sigaction = OnFatalSignal;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        struct sigaction previous {};
        if (::sigaction(sig, nullptr, &previous) != 0) continue;
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
        g_previous[sig] = previous;
        ::sigaction(sig, &action, nullptr);
    }
    struct sigaction previous {};
    if (::sigaction(SIGTSTP, nullptr, &previous) == 0 && !(previous.sa_flags & SA_SIGINFO) &&
        previous.sa_handler == SIG_DFL) {
        struct sigaction action {};
        action.sa_handler = OnStop;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTSTP, &action, nullptr);
    }
}

void AtExitRestore() { RestoreTerminal(); }

// Reads what is there (or waits up to timeoutMs; -1 forever). False when
// nothing came in time. A terminal is read in chunks; a pipe one byte at a
// time, so that a child process started by VORN finds the rest of the input.
bool Fill(int timeoutMs) {
    while (!g_ended) {
        CheckEndRequest();
        // A continue that lands just before poll() starts would not wake it,
        // so an endless wait looks at the flag every 200 ms as well.
        if (g_resumed && timeoutMs < 0) return false;  // the reader may redraw
        struct pollfd pfd = {STDIN_FILENO, POLLIN, 0};
        int r = ::poll(&pfd, 1, timeoutMs < 0 ? 200 : timeoutMs);
        if (r < 0) {
            if (errno == EINTR) continue;
            g_ended = true;
            break;
        }
        if (r == 0) {
            if (timeoutMs < 0) continue;
            return false;
        }
        unsigned char buffer[256];
        std::size_t want = g_inputIsTerminal ? sizeof buffer : 1;
        ssize_t n = ::read(STDIN_FILENO, buffer, want);
        if (n > 0) {
            g_input.insert(g_input.end(), buffer, buffer + n);
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            if (timeoutMs == 0) return false;
            continue;
        }
        g_ended = true;  // end of file, hang-up or a read error
    }
    return false;
}

// One byte, kTimeout, or kKeyEnd.
int NextByte(int timeoutMs) {
    if (g_input.empty() && !Fill(timeoutMs)) return g_ended ? kKeyEnd : kTimeout;
    int byte = g_input.front();
    g_input.pop_front();
    return byte;
}

void PushBack(std::string_view bytes) {
    g_input.insert(g_input.begin(), bytes.begin(), bytes.end());
}

// After an ESC from a terminal: the key its sequence stands for, ESC itself,
// or -1 when the sequence names no key VORN knows (it is swallowed).
int ReadEscape() {
    std::string seq(1, '\x1b');
    for (;;) {
        KeyDecode d = DecodeKeySequence(seq);
        if (d.status == KeyDecodeStatus::Complete) {
            if (d.prefix >= 0) {
                g_pendingScan = d.code;
                return d.prefix;
            }
            return d.code != 0 ? d.code : -1;
        }
        if (d.status == KeyDecodeStatus::Invalid) {
            PushBack(std::string_view(seq).substr(1));
            return 27;
        }
        int byte = NextByte(kEscapeWaitMs);
        if (byte < 0) {  // nothing more in time, or the end: ESC was a key of its own
            PushBack(std::string_view(seq).substr(1));
            return 27;
        }
        seq.push_back(static_cast<char>(byte));
    }
}

// A NUL from a terminal is no key. 224 is: from a terminal it is the lead
// byte of a UTF-8 character (a prefix only ever comes with ConsoleScanPending).
bool IsReadableTerminalKeyStart(unsigned char byte) { return byte != 0; }

void TrackOutput(std::string_view text) {
    int width = ConsoleColumns();
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (g_outState) {
            case OutState::Escape:
                if (c == '[') {
                    g_outState = OutState::Csi;
                    g_csiParams.clear();
                } else {
                    g_outState = OutState::Text;
                }
                continue;
            case OutState::Csi:
                if (c >= 0x20 && c <= 0x3F) {
                    if (g_csiParams.size() < 32) g_csiParams.push_back(ch);
                    continue;
                }
                {
                    g_outState = OutState::Text;
                    bool isPrivate = !g_csiParams.empty() && g_csiParams[0] == '?';
                    int n = std::atoi(g_csiParams.c_str() + (isPrivate ? 1 : 0));
                    int count = n > 0 ? n : 1;
                    if (g_csiParams == "?25" && (c == 'l' || c == 'h')) g_cursorHidden = c == 'l';
                    if (c == 'm') {
                        if (g_csiParams == "7") g_inverse = 1;
                        if (g_csiParams.empty() || g_csiParams == "0" || g_csiParams == "27") g_inverse = 0;
                    }
                    if (c == 'C') g_column = std::min(std::min(g_column, width - 1) + count, width - 1);
                    if (c == 'D') g_column = std::max(std::min(g_column, width - 1) - count, 0);
                    if (c == 'G') g_column = std::min(count - 1, width - 1);
                    if (c == 'H' || c == 'f') g_column = 0;  // only the column matters here
                }
                continue;
            case OutState::Text:
                break;
        }
        if (c == 27) {
            g_outState = OutState::Escape;
        } else if (c == '\r' || c == '\n') {
            g_column = 0;
            g_rowLength = 0;
        } else if (c == '\b') {
            // From the pending wrap the cursor steps back from the last column.
            if (g_column >= width)
                g_column = std::max(width - 2, 0);
            else if (g_column > 0)
                --g_column;
        } else if (c == '\t') {
            g_column = std::min((g_column / 8 + 1) * 8, width - 1);
        } else if (c >= 0x20 && (c < 0x80 || c >= 0xC0)) {
            // Printable, or the first byte of a UTF-8 character.
            if (g_column >= width) g_column = 0;  // the pending wrap happens now
            ++g_column;
            if (g_rowLength < sizeof g_rowText) g_rowText[g_rowLength++] = ch;
        }
    }
}

}  // namespace

void ConsoleEmbed(const ConsoleEmbedding& embedding) {
    if (g_initialized && !g_embedded) RestoreTerminal();
    g_embedding = embedding;
    g_embedded = true;
    g_initialized = true;
    g_inputIsTerminal = false;
    g_outputIsTerminal = false;
}

void ConsoleInit() {
    if (g_initialized) return;
    g_initialized = true;
    g_inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
    g_outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    g_escapes = g_outputIsTerminal && TerminalTypeHasEscapes(std::getenv("TERM"));
    if (g_inputIsTerminal && ::tcgetattr(STDIN_FILENO, &g_saved) == 0) {
        g_haveSaved = 1;
        std::atexit(AtExitRestore);
        InstallSignalHandlers();
        EnterRaw();
    }
}

void ConsoleRestore() {
    RestoreTerminal();
    g_suspended = 0;
}

void ConsoleSuspend() {
    if (g_raw) {
        RestoreTerminal();
        g_suspended = 1;
    }
}

void ConsoleResume() {
    if (g_suspended) {
        g_suspended = 0;
        EnterRaw();
    }
}

bool ConsoleIsTerminal() {
    ConsoleInit();
    return g_inputIsTerminal;
}

bool ConsoleOutputIsTerminal() {
    ConsoleInit();
    return g_outputIsTerminal;
}

bool ConsoleHasEscapes() {
    ConsoleInit();
    return g_escapes;
}

bool TerminalTypeHasEscapes(const char* term) {
    if (!term || !*term) return false;
    // Families of terminals that take the ANSI cursor and attribute
    // sequences; a variant is the family's name followed by "-" or ".".
    static const char* const kFamilies[] = {
        "xterm",  "screen",  "tmux",     "linux",   "rxvt",     "konsole", "gnome",  "vte",
        "alacritty", "kitty", "foot",    "st",      "putty",    "cygwin",  "ansi",   "wezterm",
        "iterm",  "iterm2",  "eterm",    "mintty",  "mlterm",   "contour", "ghostty", "ms-terminal",
        "terminator", "termite", "vt100", "vt102",  "vt220",    "vt320",   "vt420",  "vt520",
    };
    const std::string_view name(term);
    for (const char* family : kFamilies) {
        const std::string_view f(family);
        if (name.size() < f.size() || name.compare(0, f.size(), f) != 0) continue;
        if (name.size() == f.size() || name[f.size()] == '-' || name[f.size()] == '.') return true;
    }
    return false;
}

namespace {
int ReadKey(bool tellResume) {
    ConsoleInit();
    if (g_embedded) return kKeyEnd;
    if (g_pendingScan >= 0) {
        int scan = g_pendingScan;
        g_pendingScan = -1;
        return scan;
    }
    g_resumed = 0;  // only a stop during this wait counts
    for (;;) {
        int byte = NextByte(-1);
        if (byte == kTimeout) {  // interrupted by a stop and continue
            g_resumed = 0;
            if (tellResume) return kKeyResumed;
            continue;
        }
        if (byte < 0) return kKeyEnd;
        if (!g_inputIsTerminal) return byte;  // bytes are keys
        if (byte == 27) {
            int key = ReadEscape();
            if (key >= 0) return key;
            continue;
        }
        if (!IsReadableTerminalKeyStart(static_cast<unsigned char>(byte))) continue;
        return SwapBackspace(byte);
    }
}
}  // namespace

int ConsoleReadKey() { return ReadKey(false); }
int ConsoleReadKeyOrResume() { return ReadKey(true); }
bool ConsoleScanPending() { return g_pendingScan >= 0; }
std::string ConsoleRowText() { return std::string(g_rowText, g_rowLength); }

bool ConsoleInputEnded() {
    ConsoleInit();
    if (g_embedded) return !g_embedding.keyWaiting;  // the host can still stop a command
    if (g_pendingScan >= 0 || !g_input.empty()) return false;
    while (Fill(0)) {
    }
    return g_input.empty() && g_ended;
}

bool ConsoleKeyWaiting() {
    ConsoleInit();
    if (g_embedded) return g_embedding.keyWaiting && g_embedding.keyWaiting();
    for (;;) {
        if (g_pendingScan >= 0 || g_ended) return true;
        while (Fill(0)) {
        }
        if (g_input.empty()) return g_ended;
        if (!g_inputIsTerminal) return true;
        unsigned char first = g_input.front();
        if (!IsReadableTerminalKeyStart(first)) {
            g_input.pop_front();
            continue;
        }
        if (first != 27) return true;
        // An escape sequence VORN has no key for is no key: drop it here, so
        // that a reader who was told a key waits does not block.
        std::string seq(1, '\x1b');
        bool dropped = false;
        for (std::size_t i = 1; i < g_input.size(); ++i) {
            seq.push_back(static_cast<char>(g_input[i]));
            KeyDecode d = DecodeKeySequence(seq);
            if (d.status == KeyDecodeStatus::Incomplete) continue;
            if (d.status == KeyDecodeStatus::Complete && d.prefix < 0 && d.code == 0) {
                g_input.erase(g_input.begin(), g_input.begin() + static_cast<long>(seq.size()));
                dropped = true;
            }
            break;
        }
        if (!dropped) return true;
    }
}

void ConsoleWrite(std::string_view text) {
    if (text.empty()) return;
    ConsoleInit();
    CheckEndRequest();
    TrackOutput(text);
    if (g_embedded) {
        if (g_embedding.write) g_embedding.write(text);
        return;
    }
    WriteAll(text.data(), text.size());
}

int ConsoleOutputError() { return g_outputError; }

void ConsoleWriteError(std::string_view text) {
    if (text.empty()) return;
    ConsoleInit();
    // On a shared terminal the text starts on a row of its own.
    if (g_outputIsTerminal && ::isatty(STDERR_FILENO) == 1 && g_column > 0) {
        WriteAll("\n", 1);
        g_column = 0;
        g_rowLength = 0;
    }
    WriteAllTo(STDERR_FILENO, text.data(), text.size(), nullptr);
}

void ConsoleWriteChar(char c) { ConsoleWrite(std::string_view(&c, 1)); }

int ConsoleColumns() {
    if (g_embedded) return 80;
    struct winsize ws {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    if (::ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

int ConsoleCursorColumn() { return std::min(g_column, ConsoleColumns()); }

namespace {
std::string BlockCursorText(char cell, bool inverse) {
    int width = ConsoleColumns();
    int column = std::min(g_column, width - 1);
    std::string text = inverse ? "\x1b[?25l\x1b[7m" : "";
    text.push_back(cell);
    if (inverse) text += "\x1b[27m";
    // Back onto the cell. After the last column the terminal has not moved
    // yet (pending wrap), where a backspace is not to be trusted.
    if (column == width - 1)
        text += column > 0 ? "\r\x1b[" + std::to_string(column) + "C" : "\r";
    else
        text += "\b";
    if (!inverse) text += "\x1b[?25h";
    return text;
}
}  // namespace

void ConsoleShowBlockCursor(char cell) {
    if (!ConsoleHasEscapes()) return;
    ConsoleWrite(BlockCursorText(cell, true));
}

void ConsoleHideBlockCursor(char cell) {
    if (!ConsoleHasEscapes()) return;
    ConsoleWrite(BlockCursorText(cell, false));
}

}  // namespace platform
