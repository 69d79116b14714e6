#include "sim/PanelOutput.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "panel/ChipRegisters.h"
#include "sim/PanelFeed.h"
#include "sim/PanelPng.h"
#include "sim/PanelWindow.h"

namespace sim {

namespace {

constexpr uint64_t kFastestFrameNs = 1000000000u / 240;
constexpr uint64_t kSlowestFrameNs = 1000000000u / 10;
constexpr uint64_t kUnclockedFrameNs = 1000000000u / 60;  // panel off or no pixel clock
constexpr auto kDisplayWait = std::chrono::seconds(5);

std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b + 1 - a);
}

bool EndsWithPng(const std::string& s) {
    if (s.size() <= 4) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

void Tell(const char* format, const std::string& a, const std::string& b = "") {
    std::fprintf(stderr, format, a.c_str(), b.c_str());
    std::fflush(stderr);
}

// The length of one panel frame.
uint64_t FrameNs(const PanelSnapshot& s) {
    const uint64_t frameClocks = static_cast<uint64_t>(s.timing.lineClocks) * s.timing.frameLines;
    if (!(StateRegister(s.state, chipreg::DISP_SET) & chipreg::kPanelOutputEnable) || s.timing.pixelClockHz == 0 || frameClocks == 0)
        return kUnclockedFrameNs;
    const unsigned __int128 ns = static_cast<unsigned __int128>(frameClocks) * 1000000000u / s.timing.pixelClockHz;
    return std::clamp<uint64_t>(static_cast<uint64_t>(std::min<unsigned __int128>(ns, kSlowestFrameNs)),
                                kFastestFrameNs, kSlowestFrameNs);
}

// The board is hardware beside the host: its thread keeps off the CPUs the
// host program bound itself to (it inherited that binding) when there are
// others, so the commands do not share their CPU with the panel.
void RunBesideTheHost() {
    cpu_set_t host, board;
    CPU_ZERO(&host);
    CPU_ZERO(&board);
    if (pthread_getaffinity_np(pthread_self(), sizeof host, &host) != 0) return;
    const long cpus = std::min<long>(sysconf(_SC_NPROCESSORS_CONF), CPU_SETSIZE);
    for (long i = 0; i < cpus; ++i)
        if (!CPU_ISSET(static_cast<int>(i), &host)) CPU_SET(static_cast<int>(i), &board);
    if (CPU_COUNT(&board) == 0) return;  // bound to every CPU: stay so
    pthread_setaffinity_np(pthread_self(), sizeof board, &board);  // refused: stay where we are
}

}  // namespace

PanelOutputChoice ParsePanelSetting(const std::string& setting) {
    PanelOutputChoice choice;
    std::size_t start = 0;
    while (start <= setting.size()) {
        std::size_t comma = setting.find(',', start);
        if (comma == std::string::npos) comma = setting.size();
        std::string item = Trim(setting.substr(start, comma - start));
        start = comma + 1;
        if (item.empty()) continue;
        std::string lower = item;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "window") {
            choice.window = true;
        } else if (EndsWithPng(item)) {
            if (std::find(choice.pngFiles.begin(), choice.pngFiles.end(), item) == choice.pngFiles.end())
                choice.pngFiles.push_back(item);
        } else {
            choice.unknown.push_back(item);
        }
    }
    return choice;
}

// The board may go as soon as the outputs have gone, so the thread reads it
// only under the mutex and only while `stop` is false, or at the end while
// `abandoned` is false: the outputs set either under the mutex before they
// go.
struct PanelOutputs::Shared {
    PanelOutputChoice choice;
    unsigned fileMode = 0644;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool started = false;    // the thread has tried the display
    bool finished = false;   // the thread is done with everything
    bool abandoned = false;  // the outputs have gone without it: the board is not its to read
    bool noDisplay = false;
    std::string noDisplayWhy;
    // Abandoned, with the last state of the chip for the thread to write, should it come back.
    bool lastHandedOver = false;
    PanelSnapshot last;
};

PanelOutputs::PanelOutputs(const Board& board, const std::string& setting)
    : board_(board), shared_(std::make_shared<Shared>()) {
    Shared& s = *shared_;
    s.choice = ParsePanelSetting(setting);
    for (const std::string& item : s.choice.unknown)
        Tell("NOTE: VORN_PANEL: '%s' is neither window nor a .png file name; ignored.\n", item);
    if (!s.choice.window && s.choice.pngFiles.empty()) return;
    const mode_t mask = umask(0);  // new files as the user's mask makes them
    umask(mask);
    s.fileMode = 0666u & ~static_cast<unsigned>(mask);
    // Signals stay VORN's main thread's business (Ctrl-C, the terminal's
    // restoring on a fatal signal): the panel thread starts with them blocked,
    // all but the faults it could raise itself.
    sigset_t blocked, before;
    sigfillset(&blocked);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&blocked, fault);
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    thread_ = std::thread(Run, shared_, &board_);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    std::unique_lock<std::mutex> hold(s.mutex);
    s.wake.wait_for(hold, kDisplayWait, [&s] { return s.started; });
    if (s.noDisplay)
        Tell("NOTE: VORN_PANEL=window: no display (%s); the panel window is not shown.\n", s.noDisplayWhy);
}

PanelOutputs::~PanelOutputs() {
    if (!thread_.joinable()) return;
    Shared& s = *shared_;
    std::unique_lock<std::mutex> hold(s.mutex);
    s.stop = true;
    s.wake.notify_all();
    // The thread ends within a frame, unless the display connection broke
    // under it (it then stays in the X library) or the display hangs.
    for (auto waited = std::chrono::milliseconds(0); !s.finished && waited < kDisplayWait;
         waited += std::chrono::milliseconds(20)) {
        if (PanelWindow::DisplayLost()) break;
        s.wake.wait_for(hold, std::chrono::milliseconds(20), [&s] { return s.finished; });
    }
    if (s.finished) {
        hold.unlock();
        thread_.join();
        return;
    }
    // Left behind: from here on the thread reads nothing of the board, and
    // keeps what it shares with us alive itself.
    s.abandoned = true;
    PanelSnapshot snapshot;
    board_.TakePanelSnapshot(&snapshot);
    const bool lost = PanelWindow::DisplayLost();
    if (!lost) {  // still busy: it may yet write the last picture itself
        s.last = snapshot;
        s.lastHandedOver = true;
    }
    hold.unlock();
    thread_.detach();
    if (!lost) return;
    PanelImage image;  // the thread cannot come back: the last picture from here
    ComposePanel(snapshot.state, snapshot.timing, snapshot.nowNs, &image);
    std::string why;
    for (const std::string& file : s.choice.pngFiles) sim::WritePanelPng(image, file, s.fileMode, &why);
}

void PanelOutputs::Run(std::shared_ptr<Shared> shared, const Board* board) {
    Shared& s = *shared;
    RunBesideTheHost();
    std::unique_ptr<PanelWindow> window;
    {
        std::string why;
        if (s.choice.window) {
            window = std::make_unique<PanelWindow>();
            if (!window->Connect(&why)) window.reset();
        }
        std::lock_guard<std::mutex> hold(s.mutex);
        s.noDisplay = s.choice.window && !window;
        s.noDisplayWhy = why.empty() ? "unknown reason" : why;
        s.started = true;
    }
    s.wake.notify_all();

    std::vector<bool> failed(s.choice.pngFiles.size(), false);
    auto writePngs = [&](const PanelImage& image) {
        for (std::size_t i = 0; i < s.choice.pngFiles.size(); ++i) {
            std::string why;
            if (sim::WritePanelPng(image, s.choice.pngFiles[i], s.fileMode, &why)) {
                failed[i] = false;
            } else if (!failed[i] && image.width && image.height) {
                Tell("NOTE: VORN_PANEL: cannot write '%s': %s.\n", s.choice.pngFiles[i], why);
                failed[i] = true;
            }
        }
    };

    PanelSnapshot snapshot;
    PanelImage image, written;
    bool everWritten = false;
    bool seenAny = false;  // the first snapshot is taken at once
    uint64_t seenWrites = 0;
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        bool changed = false;
        {
            std::unique_lock<std::mutex> hold(s.mutex);
            if (s.wake.wait_until(hold, next, [&s] { return s.stop; })) break;
            const uint64_t writes = board->busWrites();
            changed = !seenAny || writes != seenWrites;
            if (changed) {
                board->TakePanelSnapshot(&snapshot);
                seenWrites = writes;
                seenAny = true;
            } else {
                snapshot.nowNs = board->chip().Now();
            }
        }
        if (window && !window->closed()) {
            window->Pump();
            ComposePanel(snapshot.state, snapshot.timing, snapshot.nowNs, &image);
            window->Show(image);
        } else if (changed && !s.choice.pngFiles.empty()) {
            ComposePanel(snapshot.state, snapshot.timing, snapshot.nowNs, &image);
        }
        if (changed && !s.choice.pngFiles.empty() && (!everWritten || !(image == written))) {
            writePngs(image);
            written = image;
            everWritten = true;
        }
        // Wake at the end of the frame now running on the chip's timeline.
        const uint64_t frame = FrameNs(snapshot);
        const uint64_t since = snapshot.nowNs - std::min(snapshot.nowNs, snapshot.state.timelineOriginNs);
        const uint64_t left = frame - since % frame;
        next = std::chrono::steady_clock::now() + std::chrono::nanoseconds(left);
    }

    // The end: the picture as the chip leaves it, then the window goes.
    if (!s.choice.pngFiles.empty()) {
        bool have = true;
        {
            std::lock_guard<std::mutex> hold(s.mutex);
            if (!s.abandoned)
                board->TakePanelSnapshot(&snapshot);
            else if (s.lastHandedOver)
                snapshot = s.last;
            else
                have = false;
        }
        if (have) {
            ComposePanel(snapshot.state, snapshot.timing, snapshot.nowNs, &image);
            writePngs(image);
        }
    }
    window.reset();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.finished = true;
    s.wake.notify_all();
}

}  // namespace sim
