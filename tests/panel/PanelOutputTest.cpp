// The panel's PNG output beside an in-process board: a picture per changed
// frame (a burst of writes costs one), atomic replacement, the last picture
// at the end, and the one-line notes for what cannot be done.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sim/Board.h"
#include "sim/PanelOutput.h"
#include "support/PtySession.h"
#include "panel/PngProbe.h"

namespace {

using paneltest::IsWholePng;
using paneltest::PngPixel;
using paneltest::ReadAll;

constexpr uint8_t kRegisterFlags = 4, kMemoryFlags = 5;

void Reg(sim::Board& board, uint8_t index, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    board.WriteBus(sim::kRegisterWindow + index, kRegisterFlags, bytes, 2);
}

// A running 32 x 16 colour panel at about 19 frames a second (1.5 MHz pixel
// clock, 287 clocks a line, 271 lines a frame), main layer RGB 8:8:8, no PIP.
void SetUpPanel(sim::Board& board) {
    Reg(board, 0x04, 0x0002);
    Reg(board, 0x16, 0x000F);
    Reg(board, 0x20, 0x0009);
    Reg(board, 0x24, 0x0004);
    Reg(board, 0x26, 0x00FF);
    Reg(board, 0x28, 0x0010);
    Reg(board, 0x2A, 0x00FF);
    Reg(board, 0x60, 0x0000);
    Reg(board, 0x22, 0x0001);
}

TEST(PanelSetting, ItemsOfTheVariable) {
    sim::PanelOutputChoice c = sim::ParsePanelSetting(" Window , /tmp/a.png,b.PNG,,a.txt,/tmp/a.png");
    EXPECT_TRUE(c.window);
    EXPECT_EQ(c.pngFiles, (std::vector<std::string>{"/tmp/a.png", "b.PNG"}));
    EXPECT_EQ(c.unknown, (std::vector<std::string>{"a.txt"}));
    c = sim::ParsePanelSetting("");
    EXPECT_FALSE(c.window);
    EXPECT_TRUE(c.pngFiles.empty());
    EXPECT_TRUE(sim::ParsePanelSetting("windows").unknown.size() == 1);
    EXPECT_TRUE(sim::ParsePanelSetting(".png").unknown.size() == 1);
}

TEST(PanelPngOutput, ABurstOfWritesCostsOnePictureAndEveryPictureIsWhole) {
    vorntest::TempDir dir;
    const std::string path = dir.path() + "/panel.png";
    sim::Board board;
    SetUpPanel(board);
    int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0);  // both: identical events would merge
    {
        sim::PanelOutputs outputs(board, path);
        ASSERT_TRUE(outputs.active());
        // The first frame writes the picture as it stands.
        for (int i = 0; i < 200 && !IsWholePng(ReadAll(path)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(IsWholePng(ReadAll(path)));

        // A reader that keeps opening the file while pictures change under it.
        std::atomic<bool> done{false};
        int partial = 0, reads = 0;
        std::thread reader([&] {
            while (!done) {
                if (!IsWholePng(ReadAll(path))) ++partial;
                ++reads;
            }
        });
        uint8_t line[32 * 3];
        const auto start = std::chrono::steady_clock::now();
        for (int burst = 0; burst < 4; ++burst) {
            for (int k = 0; k < 500; ++k) {  // 500 writes within a frame or two
                std::fill(std::begin(line), std::end(line), static_cast<uint8_t>(burst * 60 + k % 50));
                board.WriteBus(static_cast<uint32_t>((k % 16) * sizeof line), kMemoryFlags, line, sizeof line);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
        }
        const double frames = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 19.3;
        done = true;
        reader.join();
        EXPECT_EQ(partial, 0) << "of " << reads << " reads";

        char events[64 * 1024];
        ssize_t n = read(watch, events, sizeof events);
        int pictures = 0;
        for (ssize_t at = 0; n > 0 && at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if ((e->mask & IN_MOVED_TO) && e->len && std::string(e->name) == "panel.png") ++pictures;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        EXPECT_GE(pictures, 4);                    // each burst was seen
        EXPECT_LE(pictures, 1 + 4 * 2 + 1) << "in about " << frames << " frames";  // a burst may straddle a frame end
    }
    close(watch);
    // At the end: the last state, and no temporary files left behind.
    EXPECT_EQ(PngPixel(path, 0, 3), (3 * 60 + 499 % 50) * 0x010101u);  // the last write went to line 3
    FILE* ls = popen(("ls -A '" + dir.path() + "'").c_str(), "r");
    char name[256];
    std::string names;
    while (ls && std::fgets(name, sizeof name, ls)) names += name;
    if (ls) pclose(ls);
    EXPECT_EQ(names, "panel.png\n");
}

TEST(PanelPngOutput, TheEndWritesTheLastPictureEvenWithinAFrame) {
    vorntest::TempDir dir;
    const std::string path = dir.path() + "/end.png";
    sim::Board board;
    SetUpPanel(board);
    {
        sim::PanelOutputs outputs(board, path);
        const uint8_t green[3] = {0x00, 0xFF, 0x00};
        board.WriteBus(31 * 3, kMemoryFlags, green, 3);
    }
    EXPECT_EQ(PngPixel(path, 31, 0), 0x00FF00u);
    EXPECT_EQ(PngPixel(path, 0, 15), 0x000000u);
}

TEST(PanelPngOutput, ProblemsAreToldOnceOnStandardError) {
    vorntest::TempDir dir;
    sim::Board board;
    SetUpPanel(board);
    testing::internal::CaptureStderr();
    {
        sim::PanelOutputs outputs(board, "nothing.txt," + dir.path() + "/missing/p.png");
        for (int k = 0; k < 5; ++k) {
            const uint8_t b = static_cast<uint8_t>(k);
            board.WriteBus(0, kMemoryFlags, &b, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(70));
        }
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "NOTE: VORN_PANEL: 'nothing.txt' is neither window nor a .png file name; ignored.\n"
                    "NOTE: VORN_PANEL: cannot write '" + dir.path() + "/missing/p.png': No such file or directory.\n");
}

}  // namespace
