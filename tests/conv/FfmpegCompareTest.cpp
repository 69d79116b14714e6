// VORN's bytes beside the ffmpeg command's for every row whose layout FFmpeg
// also has, on inputs where both must agree exactly: RGB channels whose
// dropped low bits are zero (so truncation, rounding and dithering agree),
// and for the YUV rows grey levels constant over each chroma group (luma is
// the grey itself in both, chroma is neutral; FFmpeg stores chroma with an
// offset of 128 where VORN stores it signed, so VORN's chroma bytes are
// compared with 0x80 added). Colours off the grey axis are not compared for
// YUV: FFmpeg rounds with its own coefficients where VORN truncates.
// "R444.GB-xR" has FFmpeg's rgb444le layout, but swscale reaches it through
// its internal YUV with dithering, so it cannot agree exactly and is left out.
// FFmpeg's default bicubic flags also detour through YUV; "neighbor" keeps
// the RGB conversions direct.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/Conv.h"
#include "support/CaptureOutput.h"

namespace {

bool HaveFfmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

class FfmpegCompare : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
        char pattern[] = "/tmp/vorn-ffmpeg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // ffmpeg's conversion of a "bgra" raw picture into `pixFmt`.
    std::vector<uint8_t> Ffmpeg(const std::vector<uint8_t>& bgra, uint32_t w, uint32_t h, const std::string& pixFmt,
                                bool yuv) {
        const std::string in = dir_ + "/in.raw", out = dir_ + "/out.raw";
        std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(bgra.data()),
                                                  static_cast<std::streamsize>(bgra.size()));
        const std::string flags = "neighbor+accurate_rnd+bitexact+full_chroma_int+full_chroma_inp";
        const std::string filter = yuv ? " -vf scale=flags=" + flags + ":out_range=full:out_color_matrix=bt601"
                                       : " -sws_flags " + flags + " -sws_dither none";
        const std::string command = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s " + std::to_string(w) +
                                    "x" + std::to_string(h) + " -i '" + in + "'" + filter +
                                    " -f rawvideo -pix_fmt " + pixFmt + " '" + out + "'";
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << command;
            return {};
        }
        std::ifstream file(out, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

    std::string dir_;
};

std::vector<uint8_t> Vorn(const std::vector<uint8_t>& bgra, uint32_t w, uint32_t h, int row) {
    std::vector<uint8_t> out(display::PixelFormatImageSize(row, w, h), 0xEE);
    vorntest::CaptureOutput quiet;
    display::convertImage({const_cast<uint8_t*>(bgra.data()), bgra.size(), display::kFmtARGB8888, w, h, 0}, {out.data(), out.size(), row, w, h, 0});
    return out;
}

uint32_t Next(uint32_t& s) { return (s = s * 1664525u + 1013904223u) >> 8; }

TEST_F(FfmpegCompare, RgbRowsWithTheSameLayout) {
    constexpr uint32_t w = 7, h = 3;
    struct Case {
        const char* row;
        const char* pixFmt;
        bool alpha;  // the input's alpha varies (else 0, for the rows that pad with zero)
    };
    const Case cases[] = {
        {"R565.RGB", "rgb565le", false},     {"R565.gB-RG", "rgb565le", false}, {"R565.RG-gB", "rgb565be", false},
        {"R555.xRGB", "rgb555le", false},    {"R888.R-G-B", "rgb24", false},
        {"R888.B-G-R", "bgr24", false},      {"R888.xRGB", "bgr0", false},      {"R888.B-G-R-x", "bgr0", false},
        {"R888.x-R-G-B", "0rgb", false},     {"ARGB8888.ARGB", "bgra", true},   {"RGBA8888.RGBA", "abgr", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " / " + c.pixFmt);
        const int row = display::FindPixelFormat(c.row);
        ASSERT_GE(row, 0);
        std::vector<uint8_t> bgra;
        uint32_t s = static_cast<uint32_t>(row) + 1;
        for (uint32_t i = 0; i < w * h; ++i) {
            for (int k = 0; k < 3; ++k) bgra.push_back(static_cast<uint8_t>(Next(s) & 0xF0));
            bgra.push_back(c.alpha ? static_cast<uint8_t>(Next(s)) : 0);
        }
        EXPECT_EQ(Vorn(bgra, w, h, row), Ffmpeg(bgra, w, h, c.pixFmt, false));
    }
}

TEST_F(FfmpegCompare, GreyLevels) {
    constexpr uint32_t w = 8, h = 4;
    // Grey levels constant over 2x2 blocks, the extremes included.
    std::vector<uint8_t> grey(w * h);
    uint32_t s = 5;
    for (uint32_t y = 0; y < h; y += 2)
        for (uint32_t x = 0; x < w; x += 2) {
            const uint8_t v = y == 0 && x == 0 ? 0 : y == 0 && x == 2 ? 255 : static_cast<uint8_t>(Next(s));
            grey[y * w + x] = grey[y * w + x + 1] = grey[(y + 1) * w + x] = grey[(y + 1) * w + x + 1] = v;
        }
    std::vector<uint8_t> bgra;
    for (uint8_t v : grey) bgra.insert(bgra.end(), {v, v, v, 0xFF});

    struct Case {
        const char* row;
        const char* pixFmt;
        std::vector<bool> chroma;  // which bytes of a group are chroma (repeating)
        bool yuv;
    };
    const Case cases[] = {
        {"M8.n0", "gray", {false}, false},
        {"Y422.UY-VY", "yuyv422", {false, true}, true},
        {"Y422.Y-U-Y-V", "yuyv422", {false, true}, true},
        {"Y422.YU-YV", "uyvy422", {true, false}, true},
        {"Y422.U-Y-V-Y", "uyvy422", {true, false}, true},
        {"Y422.VY-UY", "yvyu422", {false, true}, true},
        {"Y422.Y-V-Y-U", "yvyu422", {false, true}, true},
        {"Y420.Y1Y0-Y3Y2@VU", "nv12", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " / " + c.pixFmt);
        const int row = display::FindPixelFormat(c.row);
        ASSERT_GE(row, 0);
        std::vector<uint8_t> vorn = Vorn(bgra, w, h, row);
        for (std::size_t i = 0; i < vorn.size(); ++i) {
            const bool chroma = c.chroma.empty() ? i >= w * h : static_cast<bool>(c.chroma[i % c.chroma.size()]);
            if (chroma) vorn[i] = static_cast<uint8_t>(vorn[i] + 0x80);
        }
        EXPECT_EQ(vorn, Ffmpeg(bgra, w, h, c.pixFmt, c.yuv));
    }
}

}  // namespace
