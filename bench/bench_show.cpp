// Painting and converting one 800 x 480 frame of every pattern into
// "R565.RGB", the work SHOW does on the host for every frame, beside a
// memcpy of the 800 x 480 ARGB canvas in the same run (the anchor). Goal:
// each pattern within 10 times the anchor. Frames are painted as an
// animation paints them (the offset grows by 4 each frame).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchTiming.h"
#include "display/Conv.h"
#include "display/PatternPainter.h"

namespace {

constexpr uint32_t kWidth = 800, kHeight = 480;
constexpr double kGoalRatio = 10.0;

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int rounds = 5;
    const std::size_t frameBytes = static_cast<std::size_t>(display::PixelFormatImageSize(display::kFmtR565, kWidth, kHeight));
    const std::size_t canvasBytes = std::size_t{kWidth} * kHeight * 4;
    std::vector<uint32_t> canvas(std::size_t{kWidth} * kHeight), canvasCopy(canvas.size(), 0x5A5A5A5Au);
    std::vector<uint8_t> picture(frameBytes);

    const double memcpyMs = BestMs(
        [&](int) {
            std::memcpy(canvas.data(), canvasCopy.data(), canvasBytes);
            Clobber(canvas.data());
        },
        rounds, repeats * 4);
    std::printf("memcpy of the %ux%u ARGB canvas (%zu bytes): %.3f ms (anchor)\n", kWidth, kHeight, canvasBytes, memcpyMs);
    int met = 0;
    for (int pattern = 1; pattern <= display::kPatternCount; ++pattern) {
        display::PatternParams p;
        p.pattern = pattern;
        p.format = display::kFmtR565;
        p.width = kWidth;
        p.height = kHeight;
        p.canvas = canvas.data();
        p.label = pattern == display::PAT_OLD;
        bool ok = true;
        const double ms = BestMs(
            [&](int i) {
                p.offset = static_cast<uint32_t>(4 * (i + 1));
                ok = display::PaintFrame(p, picture.data(), picture.size()) && ok;
                Clobber(picture.data());
            },
            rounds, repeats);
        const double ratio = ms / memcpyMs;
        met += ratio <= kGoalRatio;
        std::printf("  %-5s %7.3f ms  %6.1f x memcpy  %s%s\n", display::PatternName(pattern), ms, ratio,
                    ratio <= kGoalRatio ? "met" : "NOT met", ok ? "" : " (painting failed)");
    }
    std::printf("%d of %d patterns within %.0f x memcpy\n", met, display::kPatternCount, kGoalRatio);
    return 0;
}
