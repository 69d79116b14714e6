// Inside the converter: the byte layouts of the YUV rows and the three family
// loops, as templates over the pixel reader so that the per-pixel path (bound
// operations) and the fast path (inlined reads) walk the destination alike.
// Not for use outside display/.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/PixelOps.h"

namespace display {

// Byte offsets of the luma of each pixel and of U and V inside one group.
struct YuvGroupLayout {
    uint8_t y[4];
    uint8_t u, v;
};

// 4:1:1, sub-orders 0..3: four pixels in six bytes.
inline constexpr YuvGroupLayout kLayout411[4] = {
    {{0, 2, 5, 4}, 1, 3},  // Y0 U Y1 V Y3 Y2
    {{0, 2, 5, 4}, 3, 1},  // Y0 V Y1 U Y3 Y2
    {{1, 3, 4, 5}, 0, 2},  // U Y0 V Y1 Y2 Y3
    {{1, 3, 4, 5}, 2, 0},  // V Y0 U Y1 Y2 Y3
};
// 4:2:2 sub-orders 0..3, and the first line of 4:2:0 sub-orders 0..7 (two per
// entry, by sub-order / 2): two pixels in four bytes.
inline constexpr YuvGroupLayout kLayout422[4] = {
    {{0, 2, 0, 0}, 1, 3},  // Y0 U Y1 V
    {{0, 2, 0, 0}, 3, 1},  // Y0 V Y1 U
    {{1, 3, 0, 0}, 0, 2},  // U Y0 V Y1
    {{1, 3, 0, 0}, 2, 0},  // V Y0 U Y1
};
inline constexpr YuvGroupLayout kLayout420First[4] = {
    {{1, 3, 0, 0}, 0, 2},  // U Y0 V Y1
    {{1, 3, 0, 0}, 2, 0},  // V Y0 U Y1
    {{0, 2, 0, 0}, 1, 3},  // Y0 U Y1 V
    {{0, 2, 0, 0}, 3, 1},  // Y0 V Y1 U
};

inline uint8_t ChromaByte(int value) { return static_cast<uint8_t>(static_cast<int8_t>(value)); }
inline uint32_t LastOf(uint32_t x, uint32_t width) { return x < width ? x : width - 1; }

// The per-pixel path's reader: the bound read operation of the source row;
// outside the source a black pixel.
struct BoundReader {
    ReadPixelOp read;
    ImageView source;
    bool yuv;
    void operator()(uint32_t x, uint32_t y, PixelValue& p) const {
        if (x >= source.width || y >= source.height) {
            p = PixelValue{};
            return;
        }
        read(source, x, y, p);
        if (yuv) ComputeYuv(p);
    }
};

template <class Reader>
inline void Loop411(const Reader& read, const ImageView& dst, int subOrder) {
    const YuvGroupLayout& g = kLayout411[subOrder];
    PixelValue p[4] = {};
    for (uint32_t y = 0; y < dst.height; ++y) {
        uint8_t* line = dst.data + static_cast<std::size_t>(y) * dst.stride;
        for (uint32_t x = 0; x < dst.width; x += 4) {
            for (uint32_t i = 0; i < 4; ++i) read(LastOf(x + i, dst.width), y, p[i]);
            uint8_t* at = line + static_cast<std::size_t>(x / 4) * 6;
            for (int i = 0; i < 4; ++i) at[g.y[i]] = p[i].y;
            at[g.u] = ChromaByte((p[0].u + p[1].u + p[2].u + p[3].u) / 4);
            at[g.v] = ChromaByte((p[0].v + p[1].v + p[2].v + p[3].v) / 4);
        }
    }
}

template <class Reader>
inline void Loop422(const Reader& read, const ImageView& dst, int subOrder) {
    PixelValue p0{}, p1{};
    // The planar row's chroma plane follows the whole luma plane (stride x
    // height), so that with an odd width the two planes cannot overlap.
    const std::size_t chromaPlane = dst.stride * dst.height;
    for (uint32_t y = 0; y < dst.height; ++y) {
        uint8_t* line = dst.data + static_cast<std::size_t>(y) * dst.stride;
        for (uint32_t x = 0; x < dst.width; x += 2) {
            read(x, y, p0);
            read(LastOf(x + 1, dst.width), y, p1);
            const uint8_t u = ChromaByte((p0.u + p1.u) / 2), v = ChromaByte((p0.v + p1.v) / 2);
            if (subOrder == 4) {
                uint8_t* luma = line + x;
                luma[0] = p0.y;
                luma[1] = p1.y;
                luma[chromaPlane] = u;
                luma[chromaPlane + 1] = v;
            } else {
                const YuvGroupLayout& g = kLayout422[subOrder];
                uint8_t* at = line + static_cast<std::size_t>(x / 2) * 4;
                at[g.y[0]] = p0.y;
                at[g.y[1]] = p1.y;
                at[g.u] = u;
                at[g.v] = v;
            }
        }
    }
}

template <class Reader>
inline void Loop420(const Reader& read, const ImageView& dst, int subOrder) {
    const std::size_t evenWidth = dst.width + (dst.width & 1u);
    const std::size_t evenHeight = dst.height + (dst.height & 1u);
    PixelValue a0{}, a1{}, b0{}, b1{};
    for (uint32_t y = 0; y < dst.height; y += 2) {
        const uint32_t y1 = LastOf(y + 1, dst.height);
        for (uint32_t x = 0; x < dst.width; x += 2) {
            const uint32_t x1 = LastOf(x + 1, dst.width);
            read(x, y, a0);
            read(x1, y, a1);
            read(x, y1, b0);
            read(x1, y1, b1);
            if (subOrder <= 7) {
                // Line pairs packed without a stride: 2W' bytes, then W' bytes.
                uint8_t* first = dst.data + static_cast<std::size_t>(y / 2) * 3 * evenWidth;
                uint8_t* second = first + 2 * evenWidth + x;
                first += static_cast<std::size_t>(x / 2) * 4;
                const YuvGroupLayout& g = kLayout420First[subOrder / 2];
                first[g.y[0]] = a0.y;
                first[g.y[1]] = a1.y;
                first[g.u] = ChromaByte((a0.u + a1.u) / 2);
                first[g.v] = ChromaByte((a0.v + a1.v) / 2);
                second[subOrder & 1] = b0.y;
                second[(subOrder & 1) ^ 1] = b1.y;
            } else if (subOrder == 10) {
                uint8_t* luma = dst.data + static_cast<std::size_t>(y) * dst.stride + x;
                luma[0] = a0.y;
                luma[1] = a1.y;
                luma[dst.stride] = b0.y;
                luma[dst.stride + 1] = b1.y;
                uint8_t* chroma = dst.data + dst.stride * evenHeight + static_cast<std::size_t>(y / 2) * dst.stride + x;
                chroma[0] = ChromaByte((a0.u + a1.u) / 2);
                chroma[1] = ChromaByte((a0.v + a1.v) / 2);
            } else {
                // Sub-orders 8, 9 and 11: U Y0 Y1 on the first line, V Y0 Y1 one stride on.
                const int u = subOrder == 8 ? (a0.u + a1.u + b0.u + b1.u) / 4 : (a0.u + a1.u) / 2;
                const int v = subOrder == 8 ? (a0.v + a1.v + b0.v + b1.v) / 4 : (a0.v + a1.v) / 2;
                const std::size_t o = static_cast<std::size_t>(y) * dst.stride + static_cast<std::size_t>(x / 2) * 3;
                const std::size_t o2 = o + dst.stride;
                const std::size_t swap = subOrder == 9 ? 1 : 0;
                dst.data[o ^ swap] = ChromaByte(u);
                dst.data[(o + 1) ^ swap] = a0.y;
                dst.data[(o + 2) ^ swap] = a1.y;
                dst.data[o2 ^ swap] = ChromaByte(v);
                dst.data[(o2 + 1) ^ swap] = b0.y;
                dst.data[(o2 + 2) ^ swap] = b1.y;
            }
        }
    }
}

// Runs the destination family's loop.
template <class Reader>
inline void ConvertToYuv(const Reader& read, const ImageView& dst, int row) {
    const int subOrder = kPixelFormatTable[row].yuvSubOrder;
    switch (FamilyOf(row)) {
    case YUV_411: Loop411(read, dst, subOrder); break;
    case YUV_422: Loop422(read, dst, subOrder); break;
    case YUV_420: Loop420(read, dst, subOrder); break;
    case YUV_NONE: break;
    }
}

// Stores one pixel of a YUV row: its luma, and the chroma bytes of its group
// that lie on its own line (both for 4:1:1, 4:2:2 and the planar rows).
void WriteYuvPixel(const ImageView& image, int row, uint32_t x, uint32_t y, PixelValue p);

// The YUV loops of the per-pixel path.
void ConvertToYuvBound(const BoundReader& read, const ImageView& dst, int row);

}  // namespace display
