// convertImage of an 800x480 "ARGB8888.ARGB" canvas into the chip's 16- and
// 24-bit layer formats and into 4:2:2 YUV, beside FFmpeg's libswscale doing
// the same conversion (no scaling) in the same run. Goal: VORN's time no
// longer than swscale's (ratio at most 1.0). The per-pixel path is shown for
// comparison.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "BenchTiming.h"
#include "display/Conv.h"

namespace {

constexpr uint32_t kWidth = 800;
constexpr uint32_t kHeight = 480;

// Pairs one output format of convertImage with the swscale format it is timed against.
// ffmpegBytesPerPixel sizes both the reference buffer and its row stride, so it must agree with
// ffmpeg, or sws_scale would write past the buffer.
struct Target {
    const char* name;
    int format;
    AVPixelFormat ffmpeg;
    int ffmpegBytesPerPixel;
};

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number; the floor of 1 keeps BestPerCall from dividing
    // by zero.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    // A canvas like the painted patterns: smooth ramps with noise on top.
    std::vector<uint8_t> canvas(kWidth * kHeight * 4);
    // The fixed seed gives the same noise in every run, so figures from separate runs stay
    // comparable.
    std::mt19937 random(1);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &canvas[(y * kWidth + x) * 4];
            // Stays below 255: the last column gives 799 * 255 / 800 = 254.
            p[0] = static_cast<uint8_t>(x * 255 / kWidth);
            p[1] = static_cast<uint8_t>(y * 255 / kHeight);
            p[2] = static_cast<uint8_t>(random());
            p[3] = 0xFF;
        }
    const display::ImageDesc src{canvas.data(), canvas.size(), display::kFmtARGB8888, kWidth, kHeight, 0};

    const Target targets[] = {
        {"R565.RGB", display::kFmtR565, AV_PIX_FMT_RGB565LE, 2},
        {"R888.B-G-R", display::kFmtR888BGR, AV_PIX_FMT_BGR24, 3},
        {"Y422.UY-VY", display::FindPixelFormat("Y422.UY-VY"), AV_PIX_FMT_YUYV422, 2},
    };
    std::printf("800x480 \"ARGB8888.ARGB\" canvas, best of 5 rounds of %d conversions\n", repeats);
    std::printf("  %-12s %10s %12s %10s %8s\n", "into", "VORN ms", "per-pixel ms", "swscale ms", "ratio");
    for (const Target& t : targets) {
        std::vector<uint8_t> out(display::PixelFormatImageSize(t.format, kWidth, kHeight));
        const display::ImageDesc dst{out.data(), out.size(), t.format, kWidth, kHeight, 0};
        const double vorn = BestMs(
            [&] {
                convertImage(src, dst);
                Clobber(out.data());
            },
            5, repeats);
        // The per-pixel path gets a tenth of the calls, at least one: 100 gives 10, 5 gives 1.
        // BestMs divides by the count, so the columns still compare.
        const double perPixel = BestMs(
            [&] {
                convertImagePerPixel(src, dst);
                Clobber(out.data());
            },
            5, std::max(1, repeats / 10));

        // BGRA names the bytes in memory order, matching p[0] to p[3] above. Equal sizes on both
        // sides mean no scaling, and creating the context outside the timed call keeps its set-up
        // out of the figure.
        SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, kWidth, kHeight, t.ffmpeg, SWS_POINT,
                                         nullptr, nullptr, nullptr);
        if (!sws) {
            std::printf("  %-12s swscale cannot convert\n", t.name);
            continue;
        }
        // 800 * 480 * 2 = 768000 bytes for the 16-bit formats, 1152000 for the 24-bit one.
        std::vector<uint8_t> ref(static_cast<std::size_t>(kWidth) * kHeight * t.ffmpegBytesPerPixel);
        const uint8_t* srcPlanes[1] = {canvas.data()};
        const int srcStrides[1] = {static_cast<int>(kWidth * 4)};
        uint8_t* dstPlanes[1] = {ref.data()};
        const int dstStrides[1] = {static_cast<int>(kWidth) * t.ffmpegBytesPerPixel};
        const double swscale = BestMs(
            [&] {
                sws_scale(sws, srcPlanes, srcStrides, 0, kHeight, dstPlanes, dstStrides);
                Clobber(ref.data());
            },
            5, repeats);
        sws_freeContext(sws);
        // Below 1.0 VORN is faster: 0.5 ms against 1.0 ms prints 0.50. A tie meets the goal.
        std::printf("  %-12s %10.3f %12.3f %10.3f %8.2f  %s\n", t.name, vorn, perPixel, swscale, vorn / swscale,
                    vorn <= swscale ? "meets the goal" : "SLOWER than swscale");
    }
    // A missed goal shows only in the printed text, not in the exit status.
    return 0;
}
