// Painting and converting one 800 x 480 frame of UBER and of OLD into
// "R565.RGB", the work SHOW does on the host for every frame, beside a
// memcpy of the same frame. Goal: at least 345 frames per second (at most
// 2.9 ms per frame), a fifth of what USB 2.0 high speed needs to carry it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchTiming.h"
#include "display/Conv.h"
#include "display/PatternPainter.h"

namespace {

constexpr uint32_t kWidth = 800, kHeight = 480;
constexpr double kGoalMs = 2.9;

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int rounds = 5;
    const std::size_t frameBytes = static_cast<std::size_t>(display::PixelFormatImageSize(display::kFmtR565, kWidth, kHeight));
    std::vector<uint32_t> canvas(std::size_t{kWidth} * kHeight);
    std::vector<uint8_t> picture(frameBytes), copy(frameBytes, 0x5A);

    const double memcpyMs = BestMs(
        [&](int) {
            std::memcpy(picture.data(), copy.data(), frameBytes);
            Clobber(picture.data());
        },
        rounds, repeats * 4);
    std::printf("memcpy of one %ux%u R565 frame (%zu bytes): %.3f ms (anchor)\n", kWidth, kHeight, frameBytes, memcpyMs);

    for (int pattern : {display::PAT_UBER, display::PAT_OLD}) {
        display::PatternParams p;
        p.pattern = pattern;
        p.format = display::kFmtR565;
        p.width = kWidth;
        p.height = kHeight;
        p.canvas = canvas.data();
        p.label = pattern == display::PAT_OLD;
        bool ok = true;
        // Frames as an animation paints them: the offset grows by 4 each frame.
        const double ms = BestMs(
            [&](int i) {
                p.offset = static_cast<uint32_t>(4 * i);
                ok = PaintFrame(p, picture.data(), picture.size()) && ok;
                Clobber(picture.data());
            },
            rounds, repeats);
        std::printf("%-4s 800x480 into R565.RGB: %.3f ms per frame, %.0f frames/s, %.1f x memcpy, goal <= %.1f ms: %s%s\n",
                    display::PatternName(pattern), ms, 1000.0 / ms, ms / memcpyMs, kGoalMs, ms <= kGoalMs ? "met" : "NOT met",
                    ok ? "" : " (painting failed)");
    }
    return 0;
}
