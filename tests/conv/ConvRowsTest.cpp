// Every row of the catalogue, byte for byte against the reference encoder, at
// odd and even sizes; the specialised loops against the per-pixel path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FormatReference.h"
#include "display/Conv.h"
#include "display/ConvFast.h"
#include "support/CaptureOutput.h"

namespace {

using convtest::Canvas;
using convtest::MakeCanvas;
using convtest::Reference;

// Image sizes from the layout rules, written out per family.
uint64_t ExpectedSize(int row, uint64_t w, uint64_t h) {
    // Width and height rounded up to even, for the rows that store chroma per pair of pixels or of
    // lines.
    const uint64_t w2 = w + (w & 1), h2 = h + (h & 1);
    // 12 bits a pixel, with each line rounded up to a whole byte: width 3 gives 5.
    if (row == 1) return h * ((3 * w + 1) / 2);
    // The 18-bit pixels run on from line to line, so only the end of the image is rounded up: 5x3
    // gives 138 / 4 = 34.
    if (row == 8) return (9 * w * h + 3) / 4;
    if (row == 10 || row == 21) return h * (3 * w + (w & 1));
    // Four pixels share 6 bytes, and a started group counts in full.
    if (row >= 28 && row <= 31) return h * ((w + 3) / 4 * 6);
    if (row >= 32 && row <= 40) return h * w2 * 2;
    if (row >= 41) return h2 * (w2 * 3 / 2);
    // Bytes per pixel for rows 0 to 27. The zeros stand at rows 1, 8, 10 and 21, which have
    // returned above; the YUV rows must return earlier too, since the table ends before them.
    static const int kBytes[28] = {1, 0, 2, 2, 2, 2, 2, 2, 0, 3, 0, 3, 4, 4, 4, 4, 4, 4, 4, 3, 3, 0, 2, 2, 4, 4, 4, 1};
    return h * w * kBytes[row];
}

struct Size {
    uint32_t w, h;
};
// Odd and even widths and heights, including sizes that leave a pair or a group of four
// unfinished.
const Size kSizes[] = {{1, 1}, {2, 2}, {3, 1}, {5, 3}, {7, 5}, {8, 4}, {6, 7}, {13, 2}};

// Sizes the destination by ExpectedSize, not by the library, so a disagreement about the layout
// shows up as a refused conversion or as wrong bytes. The fill stays visible wherever the
// converter writes nothing.
std::vector<uint8_t> Convert(int row, const Canvas& c, uint8_t fill, bool perPixel, uint64_t* written) {
    std::vector<uint8_t> src = c.Bytes();
    std::vector<uint8_t> dst(ExpectedSize(row, c.width, c.height), fill);
    display::ImageDesc s{src.data(), src.size(), display::kFmtARGB8888, c.width, c.height, 0};
    display::ImageDesc d{dst.data(), dst.size(), row, c.width, c.height, 0};
    vorntest::CaptureOutput quiet;  // the padding warnings
    *written = perPixel ? convertImagePerPixel(s, d) : convertImage(s, d);
    return dst;
}

TEST(ConvertRows, EveryRowMatchesTheReferenceAtOddAndEvenSizes) {
    for (int row = 0; row < display::kPixelFormatCount; ++row) {
        for (const Size& size : kSizes) {
            // Two fills, because with zeros alone a padding bit that is cleared looks the same as
            // one that is left as it was. The reference starts from the same fill.
            for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xA5}}) {
                SCOPED_TRACE(std::string(display::PixelFormatName(row)) + " " + std::to_string(size.w) + "x" +
                             std::to_string(size.h) + " fill " + std::to_string(fill));
                const Canvas c = MakeCanvas(size.w, size.h, static_cast<uint32_t>(row * 31 + size.w));
                const std::vector<uint8_t> expected =
                    Reference(row, c, std::vector<uint8_t>(ExpectedSize(row, size.w, size.h), fill));
                ASSERT_FALSE(expected.empty());
                for (bool perPixel : {false, true}) {
                    uint64_t written = 0;
                    const std::vector<uint8_t> got = Convert(row, c, fill, perPixel, &written);
                    EXPECT_EQ(written, expected.size());
                    EXPECT_EQ(got, expected) << (perPixel ? "per-pixel path" : "fast path");
                }
            }
        }
    }
}

TEST(ConvertRows, ImageSizesFollowTheLayoutRules) {
    // A width or height of 0 must give size 0, also in the formulas that round up: for row 8 that
    // is 3 / 4 = 0.
    for (int row = 0; row < display::kPixelFormatCount; ++row)
        for (uint64_t w : {0, 1, 2, 3, 4, 5, 6, 7, 800})
            for (uint64_t h : {0, 1, 2, 3, 480}) {
                SCOPED_TRACE(std::string(display::PixelFormatName(row)) + " " + std::to_string(w) + "x" + std::to_string(h));
                EXPECT_EQ(display::PixelFormatImageSize(row, w, h), ExpectedSize(row, w, h));
            }
}

// Sources that occur: painted canvases, image files and dumps. The
// specialised loops must give exactly the per-pixel path's bytes for every
// destination row, over random source bytes and with a non-zero fill.
TEST(ConvertRows, SpecialisedLoopsEqualThePerPixelPathForEveryRow) {
    const int kSources[] = {display::kFmtARGB8888, display::kFmtR888RGB, display::kFmtR888BGR, display::kFmtR565, display::kFmtR555, display::kFmtR332, display::kFmtM8, 1, 8, 24};
    // The odd widths 33 and 71 leave a remainder after blocks of any even length, so the ends of
    // the vector loops are exercised as well; 64 divides evenly into the usual block lengths.
    const Size sizes[] = {{1, 1}, {3, 3}, {7, 5}, {33, 17}, {6, 2}, {71, 3}, {64, 2}};
    for (bool vector : {true, false}) {
        // This switch outlasts the test, so it is turned on again at the end for the tests that
        // follow.
        display::EnableVectorLoops(vector);
        for (int src : kSources)
            for (const Size& size : sizes) {
                std::vector<uint8_t> in(display::PixelFormatImageSize(src, size.w, size.h));
                uint32_t s = static_cast<uint32_t>(src * 7919 + size.w);
                // A linear congruential generator with a fixed start, so a failure can be
                // repeated. The byte is taken from bit 16 upwards because the low bits of such a
                // generator repeat after short periods.
                for (uint8_t& b : in) b = static_cast<uint8_t>((s = s * 1103515245u + 12345u) >> 16);
                for (int dst = 0; dst < display::kPixelFormatCount; ++dst) {
                    SCOPED_TRACE(std::string(display::PixelFormatName(src)) + " -> " + display::PixelFormatName(dst) + " " +
                                 std::to_string(size.w) + "x" + std::to_string(size.h) +
                                 (vector ? " vector loops" : " scalar loops"));
                    const uint64_t bytes = display::PixelFormatImageSize(dst, size.w, size.h);
                    // Equal fills on both sides make a byte that only one of the paths writes show
                    // up as a difference.
                    std::vector<uint8_t> fast(bytes, 0x5A), slow(bytes, 0x5A);
                    const display::ImageDesc from{in.data(), in.size(), src, size.w, size.h, 0};
                    vorntest::CaptureOutput quiet;
                    EXPECT_EQ(convertImage(from, {fast.data(), fast.size(), dst, size.w, size.h, 0}), bytes);
                    EXPECT_EQ(convertImagePerPixel(from, {slow.data(), slow.size(), dst, size.w, size.h, 0}), bytes);
                    EXPECT_EQ(fast, slow);
                }
            }
    }
    display::EnableVectorLoops(true);
}

// Reading widens each channel with its top bit; converting back to
// "ARGB8888.ARGB" shows what every RGB row holds.
TEST(ConvertRows, ReadingWidensChannelsWithTheirTopBit) {
    struct Case {
        int row;
        std::vector<uint8_t> bytes;
        uint32_t argb;
    };
    // The missing low bits are all copies of the channel's top bit, not a repeat of its upper
    // bits. Red 0x10 is 10000, so it becomes 10000111 or 0x87, where repeating the bits would give
    // 0x84. 0x0F has a clear top bit and becomes 0x78; the 4-bit alpha 8 becomes 0x8F.
    const Case cases[] = {
        {display::kFmtR565, {0x00, 0x80}, 0x00870000},  // 5-bit red 0x10
        {display::kFmtR565, {0x00, 0x78}, 0x00780000},  // 5-bit red 0x0F
        {display::kFmtR332, {0x02}, 0x000000BF},        // 2-bit blue 2
        {display::kFmtR332, {0xFF}, 0x00FFFFFF},
        {display::kFmtR555, {0x1F, 0x7C}, 0x00FF00FF},
        {display::kFmtR888RGB, {0x12, 0x34, 0x56}, 0x00123456},
        {display::kFmtR888BGR, {0x12, 0x34, 0x56}, 0x00563412},
        {display::kFmtARGB8888, {0x12, 0x34, 0x56, 0x78}, 0x78563412},
        {display::kFmtM8, {0x9C}, 0x009C9C9C},
        {22, {0x00, 0x80}, 0xFF000000},        // 1-bit alpha
        {23, {0x00, 0x80}, 0x8F000000},        // 4-bit alpha 8
        {8, {0x3F, 0xF0, 0x03}, 0x00FF00FF},   // 18-bit stream: B 63, G 0, R 63
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(display::PixelFormatName(c.row));
        std::vector<uint8_t> out(4, 0xEE);
        // The descriptor takes a pointer to non-const bytes for sources as well as destinations,
        // hence the cast.
        EXPECT_EQ(display::convertImage({const_cast<uint8_t*>(c.bytes.data()), c.bytes.size(), c.row, 1, 1, 0},
                               {out.data(), out.size(), display::kFmtARGB8888, 1, 1, 0}),
                  4u);
        // The top byte is cast first because shifting a value of 128 or more by 24 would not fit
        // into an int.
        const uint32_t got = out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
        EXPECT_EQ(got, c.argb) << std::hex << got;
    }
}

// Every RGB row read back gives each channel truncated and widened again.
TEST(ConvertRows, EveryRgbRowReadsBackWhatWasWritten) {
    const Canvas c = MakeCanvas(5, 3, 77);
    std::vector<uint8_t> canvas = c.Bytes();
    for (int row = 0; row < display::kFirstYuvFormat; ++row) {
        SCOPED_TRACE(display::PixelFormatName(row));
        std::vector<uint8_t> stored(display::PixelFormatImageSize(row, 5, 3), 0);
        ASSERT_NE(display::convertImage({canvas.data(), canvas.size(), display::kFmtARGB8888, 5, 3, 0}, {stored.data(), stored.size(), row, 5, 3, 0}), 0u);
        std::vector<uint8_t> back(canvas.size(), 0);
        ASSERT_NE(display::convertImage({stored.data(), stored.size(), row, 5, 3, 0}, {back.data(), back.size(), display::kFmtARGB8888, 5, 3, 0}), 0u);
        // Truncate-then-widen of the same channel widths, from a second pass through the same row.
        std::vector<uint8_t> again(stored.size(), 0);
        ASSERT_NE(display::convertImage({back.data(), back.size(), display::kFmtARGB8888, 5, 3, 0}, {again.data(), again.size(), row, 5, 3, 0}), 0u);
        // The first pass may drop low bits, but the second must lose nothing. With 5 bits, 0x12 is
        // stored as 2, read back as 0x10 and stored as 2 again.
        EXPECT_EQ(again, stored);
        // These rows hold the full 8 bits of each colour, so the canvas itself must come back.
        // Three bytes are compared, since the fourth is alpha.
        if (row == 19 || row == 20 || row == 21 || (row >= 15 && row <= 18)) {
            for (std::size_t i = 0; i < canvas.size(); i += 4) EXPECT_EQ(std::memcmp(&back[i], &canvas[i], 3), 0) << i;
        }
    }
}

}  // namespace

namespace {

// The vector loops compute the YUV formulas in another arithmetic; every
// 24-bit colour (in strips, each colour once as the first and once as the
// second pixel of a pair) must give the per-pixel path's bytes.
TEST(ConvertRows, EveryColourGivesThePerPixelBytesInTheCommonLoops) {
    // The 2^24 colours make 64 strips of this size, which keeps the buffers small.
    constexpr uint32_t kWidth = 4096, kHeight = 64;  // 2^18 colours per strip
    const int rows[] = {display::kFmtR565, display::kFmtR888BGR, display::kFmtM8, display::FindPixelFormat("Y422.UY-VY"), display::FindPixelFormat("Y422.V-Y-U-Y")};
    std::vector<uint8_t> canvas(kWidth * kHeight * 4);
    for (int shifted = 0; shifted < 2; ++shifted)
        for (uint32_t strip = 0; strip < (1u << 24) / (kWidth * kHeight); ++strip) {
            for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
                // The shift moves each colour to the other half of its pair: colour 5 sits at
                // pixel 5 in the first round and at pixel 4 in the second. The mask turns the one
                // value past the last colour back into 0.
                const uint32_t rgb = (strip * kWidth * kHeight + i + shifted) & 0xFFFFFF;
                canvas[4 * i] = static_cast<uint8_t>(rgb);
                canvas[4 * i + 1] = static_cast<uint8_t>(rgb >> 8);
                canvas[4 * i + 2] = static_cast<uint8_t>(rgb >> 16);
                // The alpha changes from pixel to pixel, so a loop that let it leak into a colour
                // would differ from the per-pixel path.
                canvas[4 * i + 3] = static_cast<uint8_t>(i);
            }
            const display::ImageDesc src{canvas.data(), canvas.size(), display::kFmtARGB8888, kWidth, kHeight, 0};
            for (int row : rows) {
                const uint64_t bytes = display::PixelFormatImageSize(row, kWidth, kHeight);
                std::vector<uint8_t> fast(bytes), slow(bytes);
                // Assertions that stop the test keep a single fault from being reported for strip
                // after strip.
                ASSERT_EQ(convertImage(src, {fast.data(), fast.size(), row, kWidth, kHeight, 0}), bytes);
                ASSERT_EQ(convertImagePerPixel(src, {slow.data(), slow.size(), row, kWidth, kHeight, 0}), bytes);
                ASSERT_EQ(fast, slow) << display::PixelFormatName(row) << " strip " << strip;
            }
        }
}

}  // namespace

namespace {

// With any stride, the smallest buffer the converter accepts is never written
// past, and the specialised loops still equal the per-pixel path.
TEST(ConvertRows, SmallestAcceptedBufferIsNeverOverrunWithAnyStride) {
    // Bytes behind the claimed end of the buffer, filled with a known value to reveal a write past
    // it.
    constexpr std::size_t kGuard = 64;
    const Size sizes[] = {{5, 3}, {2, 1}, {17, 4}};
    for (int src : {display::kFmtARGB8888, display::kFmtR888RGB})
        for (int row = 0; row < display::kPixelFormatCount; ++row)
            for (const Size& size : sizes)
                for (uint32_t extra : {0u, 1u, 6u}) {
                    // A stride of 0 means packed lines; otherwise the gap is 1 or 6 bytes, so
                    // lines also start at odd addresses.
                    const uint32_t stride = extra ? static_cast<uint32_t>(display::PixelFormatLineSize(row, size.w)) + extra : 0;
                    SCOPED_TRACE(std::string(display::PixelFormatName(src)) + " -> " + display::PixelFormatName(row) + " " +
                                 std::to_string(size.w) + "x" + std::to_string(size.h) + " stride " + std::to_string(stride));
                    std::vector<uint8_t> in(display::PixelFormatImageSize(src, size.w, size.h));
                    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 37 + 11);
                    const display::ImageDesc from{in.data(), in.size(), src, size.w, size.h, 0};
                    vorntest::CaptureOutput quiet;
                    // The smallest buffer accepted (acceptance grows with the size).
                    std::vector<uint8_t> probe(4096);
                    // Bisection: hi is a size that is accepted, checked by the next assertion, and
                    // lo one that is taken as refused. When they are neighbours, hi is the
                    // smallest accepted size; from 4096 that takes 12 steps.
                    std::size_t lo = 0, hi = probe.size();
                    ASSERT_NE(convertImagePerPixel(from, {probe.data(), hi, row, size.w, size.h, stride}), 0u);
                    while (lo + 1 < hi) {
                        const std::size_t mid = (lo + hi) / 2;
                        (convertImagePerPixel(from, {probe.data(), mid, row, size.w, size.h, stride}) ? hi : lo) = mid;
                    }
                    // A stride can raise the minimum, but it must never fall below the size of the
                    // packed image.
                    EXPECT_GE(hi, display::PixelFormatImageSize(row, size.w, size.h));
                    std::vector<uint8_t> fast(hi + kGuard, 0xC3), slow(hi + kGuard, 0xC3);
                    EXPECT_NE(convertImage(from, {fast.data(), hi, row, size.w, size.h, stride}), 0u);
                    EXPECT_NE(convertImagePerPixel(from, {slow.data(), hi, row, size.w, size.h, stride}), 0u);
                    // The vectors include the guard bytes, so this compares those as well; the
                    // check below then holds them to their original value, in case both paths
                    // overran alike.
                    EXPECT_EQ(fast, slow);
                    EXPECT_EQ(std::vector<uint8_t>(fast.begin() + static_cast<std::ptrdiff_t>(hi), fast.end()),
                              std::vector<uint8_t>(kGuard, 0xC3));
                }
}

}  // namespace
