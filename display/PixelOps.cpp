// The bound read and write operations of every row.
#include <array>
#include <utility>

#include "display/PixelOps.h"
#include "display/YuvLoops.h"

namespace display {

namespace {

// The branch not taken by if constexpr is discarded in a template, so ReadPixelAt, whose
// static_assert refuses YUV rows, is never instantiated for one.
template <int ROW>
void ReadOp(const ImageView& image, uint32_t x, uint32_t y, PixelValue& p) {
    if constexpr (ROW < kFirstYuvFormat) {
        ReadPixelAt<ROW>(image, x, y, p);
    } else {
        (void)image, (void)x, (void)y;
        p = PixelValue{};  // no part of VORN reads YUV images
    }
}

template <int ROW>
void WriteOp(const ImageView& image, uint32_t x, uint32_t y, const PixelValue& p) {
    if constexpr (ROW < kFirstYuvFormat)
        WritePixelAt<ROW>(image, x, y, p);
    else
        WriteYuvPixel(image, ROW, x, y, p);
}

// The pack holds 0, 1, 2 and so on in order, so entry n of the array is the function bound to row
// n.
template <std::size_t... R>
constexpr std::array<ReadPixelOp, kPixelFormatCount> ReadOps(std::index_sequence<R...>) {
    return {&ReadOp<static_cast<int>(R)>...};
}
template <std::size_t... R>
constexpr std::array<WritePixelOp, kPixelFormatCount> WriteOps(std::index_sequence<R...>) {
    return {&WriteOp<static_cast<int>(R)>...};
}

constexpr auto kReadOps = ReadOps(std::make_index_sequence<kPixelFormatCount>());
constexpr auto kWriteOps = WriteOps(std::make_index_sequence<kPixelFormatCount>());

}  // namespace

// The row is not range-checked: it must lie from 0 to kPixelFormatCount - 1, as a negative value
// would turn into a huge index.
ReadPixelOp ReadPixelOperation(int row) { return kReadOps[static_cast<std::size_t>(row)]; }
WritePixelOp WritePixelOperation(int row) { return kWriteOps[static_cast<std::size_t>(row)]; }

}  // namespace display
