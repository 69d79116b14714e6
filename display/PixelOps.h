// Inside the converter: the table row of each format, a resolved view of one
// image, and the per-row read and write operations as inline templates so
// that the fast loops can fold the row away. Not for use outside display/.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/Conv.h"

namespace display {

// One row of the format table.
struct PixelFormatInfo {
    int accessSize;
    int yuvSubOrder;  // -1 for RGB and mono rows
    int bitsShown;    // negative for YUV rows
    int storageBits;
    const char* family;
    const char* subOrder;
    const char* name;
};

// The 54 rows and the terminating row with the empty name.
extern const PixelFormatInfo kPixelFormatTable[kPixelFormatCount + 1];

inline constexpr int kFmtR444Packed = 1;   // "R444.GB-R": pixels share bytes
inline constexpr int kFmtR666Packed = 8;   // "R666.RG-gB-b": the whole image is one bit stream
inline constexpr int kFmtY422Planar = 36;  // "Y422.Y1Y0@VU"
inline constexpr int kFmtY420Planar = 42;  // "Y420.Y1Y0-Y3Y2@VU"
inline constexpr int kFirstY422Format = 32;
inline constexpr int kFirstY420Format = 41;

enum YuvFamily { YUV_NONE, YUV_411, YUV_422, YUV_420 };
inline constexpr YuvFamily FamilyOf(int row) {
    return row < kFirstYuvFormat ? YUV_NONE : row < kFirstY422Format ? YUV_411 : row < kFirstY420Format ? YUV_422 : YUV_420;
}
// Rows whose bytes are stored with the two bytes of every 16-bit unit swapped.
inline constexpr bool IsSwappedRow(int row) { return row == 10 || row == 21 || row == 52; }

// An image with its stride resolved (never 0 unless the image is empty).
struct ImageView {
    uint8_t* data = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    std::size_t stride = 0;
};

using ReadPixelOp = void (*)(const ImageView& image, uint32_t x, uint32_t y, PixelValue& p);
using WritePixelOp = void (*)(const ImageView& image, uint32_t x, uint32_t y, const PixelValue& p);

// The bound operations of the per-pixel path, by row. Reads of YUV rows give
// black; writes of YUV rows store the pixel's luma and its group's chroma.
ReadPixelOp ReadPixelOperation(int row);
WritePixelOp WritePixelOperation(int row);

// BT.601 full range, integer arithmetic truncating toward zero.
inline void ComputeYuv(PixelValue& p) {
    const int r = p.r, g = p.g, b = p.b;
    int y = (299 * r + 587 * g + 114 * b) / 1000;
    int u = (500 * b - 169 * r - 331 * g) / 1000;
    int v = (500 * r - 419 * g - 81 * b) / 1000;
    y = y < 0 ? 0 : y > 255 ? 255 : y;
    u = u < -128 ? -128 : u > 127 ? 127 : u;
    v = v < -128 ? -128 : v > 127 ? 127 : v;
    p.y = static_cast<uint8_t>(y);
    p.u = static_cast<int8_t>(u);
    p.v = static_cast<int8_t>(v);
}

inline uint8_t GreyOf(const PixelValue& p) { return static_cast<uint8_t>((299 * p.r + 587 * p.g + 114 * p.b) / 1000); }

// An n-bit channel widened to 8 bits: shifted up, the freed low bits filled
// with ones when the channel's top bit is set.
template <int N>
inline uint8_t Widen(uint32_t v) {
    v = (v & ((1u << N) - 1)) << (8 - N);
    if (v & 0x80) v |= (1u << (8 - N)) - 1;
    return static_cast<uint8_t>(v);
}

inline uint8_t* PixelAddress(const ImageView& image, uint32_t x, uint32_t y, int storageBits) {
    return image.data + static_cast<std::size_t>(y) * image.stride + static_cast<std::size_t>(x) * storageBits / 8;
}
inline uint16_t Load16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
inline uint32_t Load32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}
inline void Store16(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
inline void Store32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}
inline void Put4(uint8_t* at, uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
    at[0] = static_cast<uint8_t>(b0);
    at[1] = static_cast<uint8_t>(b1);
    at[2] = static_cast<uint8_t>(b2);
    at[3] = static_cast<uint8_t>(b3);
}

// Bit offset of pixel (x, y) in the image-wide stream of "R666.RG-gB-b".
inline uint64_t PackedR666Bit(const ImageView& image, uint32_t x, uint32_t y) {
    return (static_cast<uint64_t>(y) * image.width + x) * 18;
}

// Reads pixel (x, y) of an RGB or mono row into A, R, G, B (A = 0 without
// alpha). The caller keeps (x, y) inside the image.
template <int ROW>
inline void ReadPixelAt(const ImageView& image, uint32_t x, uint32_t y, PixelValue& p) {
    static_assert(ROW >= 0 && ROW < kFirstYuvFormat);
    constexpr int kStore = ROW == 0 || ROW == 27 ? 8 : ROW == 1 ? 12 : ROW == 8 ? 18
                           : (ROW >= 9 && ROW <= 11) || ROW == 19 || ROW == 20 || ROW == 21 ? 24
                           : (ROW >= 12 && ROW <= 18) || ROW >= 24 ? 32 : 16;
    p.a = 0;
    if constexpr (ROW == 8) {
        const uint64_t bit = PackedR666Bit(image, x, y);
        const uint8_t* at = image.data + bit / 8;
        const uint32_t v = (static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                            static_cast<uint32_t>(at[2]) << 16) >> (bit % 8);
        p.r = Widen<6>(v >> 12);
        p.g = Widen<6>(v >> 6);
        p.b = Widen<6>(v);
        return;
    } else if constexpr (ROW == 10 || ROW == 21) {
        const std::size_t o = static_cast<std::size_t>(y) * image.stride + static_cast<std::size_t>(x) * 3;
        const uint8_t c0 = image.data[o ^ 1], c1 = image.data[(o + 1) ^ 1], c2 = image.data[(o + 2) ^ 1];
        if constexpr (ROW == 10) {
            p.r = Widen<6>(c0 >> 2);
            p.g = Widen<6>(c1 >> 2);
            p.b = Widen<6>(c2 >> 2);
        } else {
            p.r = c0;
            p.g = c1;
            p.b = c2;
        }
        return;
    } else {
        const uint8_t* at = PixelAddress(image, x, y, kStore);
        if constexpr (ROW == 0) {
            p.r = Widen<3>(at[0] >> 5);
            p.g = Widen<3>(at[0] >> 2);
            p.b = Widen<2>(at[0]);
        } else if constexpr (ROW == 1) {
            const uint32_t v = x & 1 ? (at[0] >> 4 | at[1] << 4) : (at[0] | (at[1] & 0x0F) << 8);
            p.r = Widen<4>(v >> 8);
            p.g = Widen<4>(v >> 4);
            p.b = Widen<4>(v);
        } else if constexpr (ROW == 2 || ROW == 3) {
            p.r = Widen<4>(ROW == 2 ? at[1] : at[1] >> 4);
            p.g = Widen<4>(at[0] >> 4);
            p.b = Widen<4>(at[0]);
        } else if constexpr (ROW == 4) {
            const uint32_t v = Load16(at);
            p.r = Widen<5>(v >> 10);
            p.g = Widen<5>(v >> 5);
            p.b = Widen<5>(v);
        } else if constexpr (ROW == 5 || ROW == 6 || ROW == 7) {
            const uint32_t v = ROW == 6 ? static_cast<uint32_t>(at[0] << 8 | at[1]) : Load16(at);
            p.r = Widen<5>(v >> 11);
            p.g = Widen<6>(v >> 5);
            p.b = Widen<5>(v);
        } else if constexpr (ROW == 9 || ROW == 12 || ROW == 13 || ROW == 14) {
            constexpr int kR = ROW == 9 ? 0 : ROW == 12 ? 1 : ROW == 13 ? 0 : 2;
            constexpr int kG = ROW == 9 ? 1 : ROW == 12 ? 2 : ROW == 13 ? 3 : 1;
            constexpr int kB = ROW == 9 ? 2 : ROW == 12 ? 3 : ROW == 13 ? 2 : 0;
            p.r = Widen<6>(at[kR] >> 2);
            p.g = Widen<6>(at[kG] >> 2);
            p.b = Widen<6>(at[kB] >> 2);
        } else if constexpr (ROW == 11) {
            const uint32_t v = static_cast<uint32_t>(at[0]) << 16 | static_cast<uint32_t>(at[1]) << 8 | at[2];
            p.r = Widen<6>(v >> 12);
            p.g = Widen<6>(v >> 6);
            p.b = Widen<6>(v);
        } else if constexpr ((ROW >= 15 && ROW <= 20) || ROW == 25 || ROW == 26) {
            // Byte positions of R, G, B (and A) inside the pixel.
            constexpr int kR = ROW == 15 || ROW == 16 || ROW == 20 || ROW == 25 ? 2 : ROW == 17 || ROW == 19 ? 0 : ROW == 18 ? 1 : 3;
            constexpr int kG = ROW == 17 ? 3 : ROW == 18 ? 2 : ROW == 19 || ROW == 20 || ROW == 15 || ROW == 16 || ROW == 25 ? 1 : 2;
            constexpr int kB = ROW == 17 ? 2 : ROW == 18 ? 3 : ROW == 19 ? 2 : ROW == 26 ? 1 : 0;
            p.r = at[kR];
            p.g = at[kG];
            p.b = at[kB];
            if constexpr (ROW == 25) p.a = at[3];
            if constexpr (ROW == 26) p.a = at[0];
        } else if constexpr (ROW == 22) {
            const uint32_t v = Load16(at);
            p.a = Widen<1>(v >> 15);
            p.r = Widen<5>(v >> 10);
            p.g = Widen<5>(v >> 5);
            p.b = Widen<5>(v);
        } else if constexpr (ROW == 23) {
            const uint32_t v = Load16(at);
            p.a = Widen<4>(v >> 12);
            p.r = Widen<4>(v >> 8);
            p.g = Widen<4>(v >> 4);
            p.b = Widen<4>(v);
        } else if constexpr (ROW == 24) {
            p.b = Widen<5>(at[0] >> 3);
            p.g = Widen<6>(at[1] >> 2);
            p.r = Widen<5>(at[2] >> 3);
            p.a = at[3];
        } else if constexpr (ROW == 27) {
            p.r = p.g = p.b = at[0];
        }
    }
}

// Stores A, R, G, B of `p` at (x, y) of an RGB or mono row, each channel
// truncated to its width; padding is written as zero except in the bytes
// that rows 1 and 8 share between pixels. The caller keeps (x, y) inside.
template <int ROW>
inline void WritePixelAt(const ImageView& image, uint32_t x, uint32_t y, const PixelValue& p) {
    static_assert(ROW >= 0 && ROW < kFirstYuvFormat);
    constexpr int kStore = ROW == 0 || ROW == 27 ? 8 : ROW == 1 ? 12 : ROW == 8 ? 18
                           : (ROW >= 9 && ROW <= 11) || ROW == 19 || ROW == 20 || ROW == 21 ? 24
                           : (ROW >= 12 && ROW <= 18) || ROW >= 24 ? 32 : 16;
    const uint32_t r = p.r, g = p.g, b = p.b, a = p.a;
    if constexpr (ROW == 8) {
        const uint64_t bit = PackedR666Bit(image, x, y);
        uint8_t* at = image.data + bit / 8;
        const unsigned shift = static_cast<unsigned>(bit % 8);
        const uint32_t v = ((r >> 2) << 12 | (g >> 2) << 6 | b >> 2) << shift;
        const uint32_t mask = 0x3FFFFu << shift;
        for (int i = 0; i < 3; ++i) {
            const uint32_t m = (mask >> (8 * i)) & 0xFF;
            if (m) at[i] = static_cast<uint8_t>((at[i] & ~m) | ((v >> (8 * i)) & m));
        }
    } else if constexpr (ROW == 10 || ROW == 21) {
        const std::size_t o = static_cast<std::size_t>(y) * image.stride + static_cast<std::size_t>(x) * 3;
        const uint32_t keep = ROW == 10 ? 0xFC : 0xFF;
        image.data[o ^ 1] = static_cast<uint8_t>(r & keep);
        image.data[(o + 1) ^ 1] = static_cast<uint8_t>(g & keep);
        image.data[(o + 2) ^ 1] = static_cast<uint8_t>(b & keep);
    } else {
        uint8_t* at = PixelAddress(image, x, y, kStore);
        if constexpr (ROW == 0) {
            at[0] = static_cast<uint8_t>((r & 0xE0) | (g >> 5) << 2 | b >> 6);
        } else if constexpr (ROW == 1) {
            if (x & 1) {
                at[0] = static_cast<uint8_t>((at[0] & 0x0F) | (b >> 4) << 4);
                at[1] = static_cast<uint8_t>((r & 0xF0) | g >> 4);
            } else {
                at[0] = static_cast<uint8_t>((g & 0xF0) | b >> 4);
                at[1] = static_cast<uint8_t>((at[1] & 0xF0) | r >> 4);
            }
        } else if constexpr (ROW == 2 || ROW == 3) {
            at[0] = static_cast<uint8_t>((g & 0xF0) | b >> 4);
            at[1] = static_cast<uint8_t>(ROW == 2 ? r >> 4 : r & 0xF0);
        } else if constexpr (ROW == 4) {
            Store16(at, (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        } else if constexpr (ROW == 5 || ROW == 7) {
            Store16(at, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        } else if constexpr (ROW == 6) {
            const uint32_t v = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
            at[0] = static_cast<uint8_t>(v >> 8);
            at[1] = static_cast<uint8_t>(v);
        } else if constexpr (ROW == 9) {
            at[0] = static_cast<uint8_t>(r & 0xFC);
            at[1] = static_cast<uint8_t>(g & 0xFC);
            at[2] = static_cast<uint8_t>(b & 0xFC);
        } else if constexpr (ROW == 11) {
            const uint32_t v = (r >> 2) << 12 | (g >> 2) << 6 | b >> 2;
            at[0] = static_cast<uint8_t>(v >> 16);
            at[1] = static_cast<uint8_t>(v >> 8);
            at[2] = static_cast<uint8_t>(v);
        } else if constexpr (ROW == 12) {
            Put4(at, 0, r & 0xFC, g & 0xFC, b & 0xFC);
        } else if constexpr (ROW == 13) {
            Put4(at, r & 0xFC, 0, b & 0xFC, g & 0xFC);
        } else if constexpr (ROW == 14) {
            Put4(at, b & 0xFC, g & 0xFC, r & 0xFC, 0);
        } else if constexpr (ROW == 15 || ROW == 16) {
            Store32(at, r << 16 | g << 8 | b);
        } else if constexpr (ROW == 17) {
            Put4(at, r, 0, b, g);
        } else if constexpr (ROW == 18) {
            Put4(at, 0, r, g, b);
        } else if constexpr (ROW == 19) {
            at[0] = static_cast<uint8_t>(r);
            at[1] = static_cast<uint8_t>(g);
            at[2] = static_cast<uint8_t>(b);
        } else if constexpr (ROW == 20) {
            at[0] = static_cast<uint8_t>(b);
            at[1] = static_cast<uint8_t>(g);
            at[2] = static_cast<uint8_t>(r);
        } else if constexpr (ROW == 22) {
            Store16(at, (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        } else if constexpr (ROW == 23) {
            Store16(at, (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
        } else if constexpr (ROW == 24) {
            Store32(at, a << 24 | (r >> 3) << 19 | (g >> 2) << 10 | (b >> 3) << 3);
        } else if constexpr (ROW == 25) {
            Store32(at, a << 24 | r << 16 | g << 8 | b);
        } else if constexpr (ROW == 26) {
            Store32(at, r << 24 | g << 16 | b << 8 | a);
        } else if constexpr (ROW == 27) {
            at[0] = GreyOf(p);
        }
    }
}

}  // namespace display
