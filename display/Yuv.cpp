// The YUV family loops of the per-pixel path and the single-pixel YUV write.
#include <cstddef>
#include <cstdint>

#include "display/YuvLoops.h"

namespace display {

// Instantiates the shared family loops with the bound reader; a row of family YUV_NONE leaves the
// destination untouched.
void ConvertToYuvBound(const BoundReader& read, const ImageView& dst, int row) { ConvertToYuv(read, dst, row); }

// The pixel's own chroma replaces its group's without averaging, so neighbours sharing those bytes
// change colour too and the last write wins.
void WriteYuvPixel(const ImageView& image, int row, uint32_t x, uint32_t y, PixelValue p) {
    ComputeYuv(p);
    const int subOrder = kPixelFormatTable[row].yuvSubOrder;
    const uint8_t u = ChromaByte(p.u), v = ChromaByte(p.v);
    uint8_t* line = image.data + static_cast<std::size_t>(y) * image.stride;
    switch (FamilyOf(row)) {
    case YUV_411: {
        const YuvGroupLayout& g = kLayout411[subOrder];
        // For x = 6 and sub-order 0 the group starts at byte 6 and the luma lands at 6 + 5 = 11.
        uint8_t* at = line + static_cast<std::size_t>(x / 4) * 6;
        at[g.y[x % 4]] = p.y;
        at[g.u] = u;
        at[g.v] = v;
        break;
    }
    case YUV_422:
        if (subOrder == 4) {
            line[x] = p.y;
            // Since line already includes y strides, adding the whole luma plane reaches the same
            // row of the chroma plane; x = 5 puts U at 4 and V at 5.
            line[image.stride * image.height + (x & ~1u)] = u;
            line[image.stride * image.height + (x | 1u)] = v;
        } else {
            const YuvGroupLayout& g = kLayout422[subOrder];
            uint8_t* at = line + static_cast<std::size_t>(x / 2) * 4;
            at[g.y[x % 2]] = p.y;
            at[g.u] = u;
            at[g.v] = v;
        }
        break;
    case YUV_420: {
        const std::size_t evenWidth = image.width + (image.width & 1u);
        const std::size_t evenHeight = image.height + (image.height & 1u);
        if (subOrder <= 7) {
            // The stride is ignored here: width 5 rounds up to 6, so each line pair takes 18
            // bytes.
            uint8_t* first = image.data + static_cast<std::size_t>(y / 2) * 3 * evenWidth;
            if (y & 1) {
                // Odd lines hold luma only, so this pixel's chroma is dropped; odd sub-orders swap
                // neighbours.
                first[2 * evenWidth + (x ^ (subOrder & 1))] = p.y;
            } else {
                const YuvGroupLayout& g = kLayout420First[subOrder / 2];
                uint8_t* at = first + static_cast<std::size_t>(x / 2) * 4;
                at[g.y[x % 2]] = p.y;
                at[g.u] = u;
                at[g.v] = v;
            }
        } else if (subOrder == 10) {
            line[x] = p.y;
            uint8_t* chroma = image.data + image.stride * evenHeight + static_cast<std::size_t>(y / 2) * image.stride;
            chroma[x & ~1u] = u;
            chroma[x | 1u] = v;
        } else {
            const std::size_t o = static_cast<std::size_t>(y) * image.stride + static_cast<std::size_t>(x / 2) * 3;
            const std::size_t swap = subOrder == 9 ? 1 : 0;
            // The swap acts on the offset from the image start: with y = 0, x = 3 and sub-order 9,
            // U goes to byte 2 and luma to 4.
            image.data[o ^ swap] = y & 1 ? v : u;
            image.data[(o + 1 + x % 2) ^ swap] = p.y;
        }
        break;
    }
    case YUV_NONE: break;
    }
}

}  // namespace display
