// VORN's own 4:2:0 / 4:2:2 to BGR rows against FFmpeg's scaler, which the
// video module would otherwise call, and the vector rows against the plain
// ones.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/VideoYuvRows.h"

namespace platform {
namespace {

// Converts random YUV pictures to BGR and RGB 5:6:5 and demands the same bytes as libswscale
// gives. Picture owns a frame that Fill loads with samples, and PlanesOf describes that frame to
// the row functions. ScalerBgr produces the reference picture and, from the same scaler context,
// the factors the row functions need, so it has to run before them in the comparing tests. The
// last test needs no scaler and looks only at the bytes beyond each row.
bool HalfHeight(AVPixelFormat f) { return f == AV_PIX_FMT_YUV420P || f == AV_PIX_FMT_YUVJ420P; }
void Fill(AVFrame* f, std::mt19937& random);

// A picture of random samples.
struct Picture {
    // Owned by this struct and freed with it, so a Picture must not be copied: both copies would
    // free the same frame.
    AVFrame* frame = av_frame_alloc();
    ~Picture() { av_frame_free(&frame); }
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them. Returns false when no buffer can be had.
    bool Make(AVPixelFormat format, int width, int height, std::mt19937& random) {
        frame->format = format;
        frame->width = width;
        frame->height = height;
        if (av_frame_get_buffer(frame, 0) < 0) return false;
        Fill(frame, random);
        return true;
    }
};

// A picture of random samples, with runs of the extremes (0 and 255) in
// every plane so that the saturating steps are reached.
void Fill(AVFrame* f, std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 9);
    // A 320x240 picture has 120 chroma rows in 4:2:0 and 240 in 4:2:2.
    const int chromaRows = HalfHeight(static_cast<AVPixelFormat>(f->format)) ? f->height / 2 : f->height;
    auto sample = [&] {
        // Of ten equally likely picks, 0 gives the sample 0, 1 gives 255 and the other eight give
        // a random byte.
        const int p = pick(random);
        return static_cast<uint8_t>(p == 0 ? 0 : p == 1 ? 255 : byte(random));
    };
    // Rows are linesize bytes apart, which can be more than the width, so the padding is stepped
    // over and not filled.
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x) f->data[0][y * f->linesize[0] + x] = sample();
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < chromaRows; ++y)
            for (int x = 0; x < f->width / 2; ++x) f->data[plane][y * f->linesize[plane] + x] = sample();
}

YuvPlanes PlanesOf(const AVFrame* f) {
    return YuvPlanesOf(f->data, f->linesize, static_cast<uint32_t>(f->width),
                       HalfHeight(static_cast<AVPixelFormat>(f->format)));
}

// The scaler's BGR rows of the whole picture, `stride` bytes apart.
std::vector<uint8_t> ScalerBgr(const AVFrame* f, int stride, YuvFactors* factors) {
    // Source and target have the same size, which leaves the colour conversion and the chroma
    // upsampling as the scaler's work. The options must be set before sws_init_context.
    SwsContext* c = sws_alloc_context();
    av_opt_set_int(c, "srcw", f->width, 0);
    av_opt_set_int(c, "srch", f->height, 0);
    av_opt_set_int(c, "src_format", f->format, 0);
    av_opt_set_int(c, "dstw", f->width, 0);
    av_opt_set_int(c, "dsth", f->height, 0);
    av_opt_set_int(c, "dst_format", AV_PIX_FMT_BGR24, 0);
    av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0);
    EXPECT_GE(sws_init_context(c, nullptr, nullptr), 0);
    int *inverse = nullptr, *table = nullptr;
    int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // The factors come from the context that does the conversion, so both sides use the same
    // matrix and range. The matrix pointer leads into the context, hence the factors are worked
    // out before it is freed.
    EXPECT_GE(sws_getColorspaceDetails(c, &inverse, &sourceRange, &table, &targetRange, &brightness, &contrast,
                                       &saturation),
              0);
    *factors = YuvFactorsFor(inverse, sourceRange != 0, brightness, contrast, saturation);
    // Room for every row at the given stride, with 64 spare bytes after the last.
    std::vector<uint8_t> out(static_cast<std::size_t>(stride) * f->height + 64);
    uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {stride, 0, 0, 0};
    EXPECT_EQ(sws_scale(c, f->data, f->linesize, 0, f->height, dst, dstStride), f->height);
    sws_freeContext(c);
    return out;
}

struct Case {
    AVPixelFormat format;
    int width, height;
};

TEST(VideoYuvRows, RowsAreTheScalersByteForByte) {
    const Case cases[] = {
        {AV_PIX_FMT_YUV420P, 1280, 72},  {AV_PIX_FMT_YUV420P, 320, 240},  {AV_PIX_FMT_YUV420P, 48, 6},
        {AV_PIX_FMT_YUV420P, 40, 4},     {AV_PIX_FMT_YUVJ420P, 320, 64},  {AV_PIX_FMT_YUV422P, 336, 30},
        {AV_PIX_FMT_YUVJ422P, 1280, 16}, {AV_PIX_FMT_YUVJ422P, 24, 10},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(c.format) << " " << c.width << "x" << c.height);
        Picture p;
        ASSERT_TRUE(p.Make(c.format, c.width, c.height, random));
        // Rounds the row up to a multiple of 64 bytes and adds 64 more: a width of 40 needs 120
        // bytes, which become 128 and then 192.
        const int stride = ((c.width * 3 + 63) & ~63) + 64;
        YuvFactors factors;
        const std::vector<uint8_t> theirs = ScalerBgr(p.frame, stride, &factors);
        // Whole (streamed where the vector stores align), and in bands of 8 rows
        // from every band start.
        std::vector<uint8_t> whole(theirs.size()), banded(theirs.size()), plain(theirs.size());
        YuvRowsToBgr(factors, PlanesOf(p.frame), 0, static_cast<uint32_t>(c.height), whole.data(), stride,
                     true);
        YuvRowsToBgrPlain(factors, PlanesOf(p.frame), 0, static_cast<uint32_t>(c.height), plain.data(), stride);
        // The last band may be shorter: 30 rows run as 8, 8, 8 and 6. Bands start on even rows, so
        // in 4:2:0 no band splits two rows that share chroma.
        for (int first = 0; first < c.height; first += 8)
            YuvRowsToBgr(factors, PlanesOf(p.frame), static_cast<uint32_t>(first),
                         static_cast<uint32_t>(std::min(8, c.height - first)), banded.data() + first * stride,
                         stride);
        // Compared row by row over width * 3 bytes, because the padding between rows is not part
        // of the picture and may differ.
        for (int y = 0; y < c.height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * stride;
            const std::size_t n = static_cast<std::size_t>(c.width) * 3;
            ASSERT_EQ(0, std::memcmp(theirs.data() + at, whole.data() + at, n)) << "row " << y;
            ASSERT_EQ(0, std::memcmp(theirs.data() + at, banded.data() + at, n)) << "row " << y << " in bands";
            ASSERT_EQ(0, std::memcmp(theirs.data() + at, plain.data() + at, n)) << "row " << y << " plain";
        }
    }
}

// RGB 5:6:5 rows: the top bits of the scaler's BGR, through the vector
// rows (streamed to buffers aligned to 32 and 16 bytes and to a misaligned
// one, or stored) and the plain ones.
TEST(VideoYuvRows, R565RowsAreTheScalersColoursTopBits) {
    const Case cases[] = {{AV_PIX_FMT_YUV420P, 1280, 32}, {AV_PIX_FMT_YUV420P, 72, 6}, {AV_PIX_FMT_YUVJ422P, 336, 8}};
    std::mt19937 random(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(c.format) << " " << c.width << "x" << c.height);
        Picture p;
        ASSERT_TRUE(p.Make(c.format, c.width, c.height, random));
        const int bgrStride = ((c.width * 3 + 63) & ~63) + 64;
        YuvFactors factors;
        const std::vector<uint8_t> bgr = ScalerBgr(p.frame, bgrStride, &factors);
        // These rows are packed without padding, which lets whole buffers be compared at once
        // below.
        const std::size_t stride = static_cast<std::size_t>(c.width) * 2;
        std::vector<uint8_t> expected(stride * c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* px = &bgr[static_cast<std::size_t>(y) * bgrStride + x * 3];
                // The scaler's bytes are in the order B, G, R. For B FFh, G 80h, R 10h the parts
                // are 1000h, 0400h and 001Fh, together 141Fh, stored low byte first as 1F 14.
                const int word = (px[2] & 0xF8) << 8 | (px[1] & 0xFC) << 3 | px[0] >> 3;
                expected[y * stride + x * 2] = static_cast<uint8_t>(word);
                expected[y * stride + x * 2 + 1] = static_cast<uint8_t>(word >> 8);
            }
        // Sized for the largest case, 1280x32 at two bytes a pixel, plus room for the shift. A
        // larger case needs a larger buffer.
        alignas(32) static uint8_t buffer[1280 * 2 * 32 + 64];
        for (int shift : {0, 16, 2}) {
            uint8_t* out = buffer + shift;
            // Cleared before each pass, so that correct pixels left by the previous shift can't
            // hide rows that were not written.
            std::memset(buffer, 0, sizeof buffer);
            YuvRowsToR565(factors, PlanesOf(p.frame), 0, static_cast<uint32_t>(c.height), out, stride, true);
            ASSERT_EQ(0, std::memcmp(out, expected.data(), expected.size())) << "streamed, shifted " << shift;
        }
        std::vector<uint8_t> stored(expected.size()), plain(expected.size());
        // Bands of 4 rows keep even starts as well; the picture of 6 rows runs as 4 and 2.
        for (int first = 0; first < c.height; first += 4)
            YuvRowsToR565(factors, PlanesOf(p.frame), static_cast<uint32_t>(first),
                          static_cast<uint32_t>(std::min(4, c.height - first)), stored.data() + first * stride, stride,
                          false);
        YuvRowsToR565Plain(factors, PlanesOf(p.frame), 0, static_cast<uint32_t>(c.height), plain.data(), stride);
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(plain, expected);
    }
}

// Nothing lands past a row's pixels, whatever the width's remainder.
TEST(VideoYuvRows, WritesOnlyTheRowsPixels) {
    std::mt19937 random(3);
    // Modulo 32 these widths leave 16, 24, 8, 24 and 8, so the end of a row falls at different
    // places in a vector.
    for (int width : {16, 24, 40, 56, 72}) {
        Picture p;
        p.frame->format = AV_PIX_FMT_YUV420P;
        p.frame->width = width;
        p.frame->height = 4;
        ASSERT_GE(av_frame_get_buffer(p.frame, 0), 0);
        Fill(p.frame, random);
        const int inverse[4] = {117489, 138438, 13975, 34925};
        // Each row is followed by 32 guard bytes holding A5h. At width 24 the pixels take bytes 0
        // to 71 and the guard 72 to 103.
        const int stride = width * 3 + 32;
        std::vector<uint8_t> out(static_cast<std::size_t>(stride) * 4, 0xA5);
        // Brightness 0 with contrast and saturation at 1 << 16, which is 1.0 in the scaler's 16.16
        // fixed point, leaves the colours unadjusted.
        YuvRowsToBgr(YuvFactorsFor(inverse, false, 0, 1 << 16, 1 << 16), PlanesOf(p.frame), 0, 4, out.data(),
                     stride);
        for (int y = 0; y < 4; ++y)
            for (int i = width * 3; i < stride; ++i) ASSERT_EQ(out[y * stride + i], 0xA5) << width << " row " << y;
    }
}

}  // namespace
}  // namespace platform
