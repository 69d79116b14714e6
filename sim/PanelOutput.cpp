#include "sim/PanelOutput.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>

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

PanelOutputs::PanelOutputs(const Board& board, const std::string& setting)
    : board_(board), choice_(ParsePanelSetting(setting)) {
    for (const std::string& item : choice_.unknown)
        Tell("NOTE: VORN_PANEL: '%s' is neither window nor a .png file name; ignored.\n", item);
    if (!choice_.window && choice_.pngFiles.empty()) return;
    const mode_t mask = umask(0);  // new files as the user's mask makes them
    umask(mask);
    fileMode_ = 0666u & ~static_cast<unsigned>(mask);
    // Signals stay VORN's main thread's business (Ctrl-C, the terminal's
    // restoring on a fatal signal): the panel thread starts with them blocked,
    // all but the faults it could raise itself.
    sigset_t blocked, before;
    sigfillset(&blocked);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&blocked, fault);
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    thread_ = std::thread([this] { Run(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    std::unique_lock<std::mutex> hold(mutex_);
    wake_.wait_for(hold, kDisplayWait, [this] { return started_; });
    if (noDisplay_)
        Tell("NOTE: VORN_PANEL=window: no display (%s); the panel window is not shown.\n", noDisplayWhy_);
}

PanelOutputs::~PanelOutputs() {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> hold(mutex_);
    stop_ = true;
    wake_.notify_all();
    // The thread ends within a frame, unless the display connection broke
    // under it (it then stays in the X library) or the display hangs.
    for (auto waited = std::chrono::milliseconds(0); !finished_ && waited < kDisplayWait;
         waited += std::chrono::milliseconds(20)) {
        if (PanelWindow::DisplayLost()) break;
        wake_.wait_for(hold, std::chrono::milliseconds(20), [this] { return finished_; });
    }
    const bool finished = finished_;
    hold.unlock();
    if (finished) {
        thread_.join();
        return;
    }
    thread_.detach();
    if (!PanelWindow::DisplayLost()) return;  // still busy: it may yet write the last picture itself
    PanelSnapshot snapshot;  // the thread cannot come back: the last picture from here
    PanelImage image;
    board_.TakePanelSnapshot(&snapshot);
    ComposePanel(snapshot.state, snapshot.timing, snapshot.nowNs, &image);
    std::string why;
    for (const std::string& file : choice_.pngFiles) WritePanelPng(image, file, fileMode_, &why);
}

void PanelOutputs::Run() {
    RunBesideTheHost();
    std::unique_ptr<PanelWindow> window;
    {
        std::string why;
        if (choice_.window) {
            window = std::make_unique<PanelWindow>();
            if (!window->Connect(&why)) window.reset();
        }
        std::lock_guard<std::mutex> hold(mutex_);
        noDisplay_ = choice_.window && !window;
        noDisplayWhy_ = why.empty() ? "unknown reason" : why;
        started_ = true;
    }
    wake_.notify_all();

    std::vector<bool> failed(choice_.pngFiles.size(), false);
    auto writePngs = [&](const PanelImage& image) {
        for (std::size_t i = 0; i < choice_.pngFiles.size(); ++i) {
            std::string why;
            if (WritePanelPng(image, choice_.pngFiles[i], fileMode_, &why)) {
                failed[i] = false;
            } else if (!failed[i] && image.width && image.height) {
                Tell("NOTE: VORN_PANEL: cannot write '%s': %s.\n", choice_.pngFiles[i], why);
                failed[i] = true;
            }
        }
    };

    PanelSnapshot snapshot;
    PanelImage image, written;
    bool everWritten = false;
    uint64_t seenWrites = board_.busWrites() + 1;  // take the first snapshot at once
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(mutex_);
            if (wake_.wait_until(hold, next, [this] { return stop_; })) break;
        }
        const uint64_t writes = board_.busWrites();
        const bool changed = writes != seenWrites;
        if (changed) {
            board_.TakePanelSnapshot(&snapshot);
            seenWrites = writes;
        } else {
            snapshot.nowNs = board_.chip().Now();
        }
        if (window && !window->closed()) {
            window->Pump();
            ComposePanel(snapshot.state, snapshot.timing, snapshot.nowNs, &image);
            window->Show(image);
        } else if (changed && !choice_.pngFiles.empty()) {
            ComposePanel(snapshot.state, snapshot.timing, snapshot.nowNs, &image);
        }
        if (changed && !choice_.pngFiles.empty() && (!everWritten || !(image == written))) {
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
    if (!choice_.pngFiles.empty()) {
        board_.TakePanelSnapshot(&snapshot);
        ComposePanel(snapshot.state, snapshot.timing, snapshot.nowNs, &image);
        writePngs(image);
    }
    window.reset();
    std::lock_guard<std::mutex> hold(mutex_);
    finished_ = true;
    wake_.notify_all();
}

}  // namespace sim
