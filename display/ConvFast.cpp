// Specialised loops: for the source rows that occur (painted canvases, image
// files, dumps) every destination row gets a loop with both row operations
// inlined, so no call is made per pixel.
#include <array>
#include <utility>

#include "display/ConvFast.h"
#include "display/PixelOps.h"
#include "display/YuvLoops.h"

namespace display {

namespace {

using FastLoop = void (*)(const ImageView& src, const ImageView& dst);

// Pixel source handed to ConvertToYuv; y, u and v are filled right after the read.
template <int SRC>
struct InlineReader {
    ImageView source;
    void operator()(uint32_t x, uint32_t y, PixelValue& p) const {
        ReadPixelAt<SRC>(source, x, y, p);
        ComputeYuv(p);
    }
};

// Runs over dst's size, so src must be at least as wide and high.
template <int SRC, int DST>
void Loop(const ImageView& src, const ImageView& dst) {
    // Decided at compile time: rows 0..27 are written pixel by pixel, while rows from 28 on go to
    // ConvertToYuv as a whole image.
    if constexpr (DST < kFirstYuvFormat) {
        PixelValue p{};
        for (uint32_t y = 0; y < dst.height; ++y)
            for (uint32_t x = 0; x < dst.width; ++x) {
                ReadPixelAt<SRC>(src, x, y, p);
                WritePixelAt<DST>(dst, x, y, p);
            }
    } else {
        ConvertToYuv(InlineReader<SRC>{src}, dst, DST);
    }
}

template <int SRC, std::size_t... D>
constexpr std::array<FastLoop, kPixelFormatCount> LoopsFrom(std::index_sequence<D...>) {
    // D runs 0..53 in order, so the element at index n is the loop that writes row n.
    return {&Loop<SRC, static_cast<int>(D)>...};
}
template <int SRC>
constexpr std::array<FastLoop, kPixelFormatCount> LoopsFrom() {
    return LoopsFrom<SRC>(std::make_index_sequence<kPixelFormatCount>());
}

struct FastSource {
    int row;
    std::array<FastLoop, kPixelFormatCount> loops;
};

// Seven source rows times 54 destinations make 378 instantiated loops; another source row adds 54
// more.
const FastSource kFastSources[] = {
    {kFmtARGB8888, LoopsFrom<kFmtARGB8888>()}, {kFmtR888RGB, LoopsFrom<kFmtR888RGB>()},
    {kFmtR888BGR, LoopsFrom<kFmtR888BGR>()},   {kFmtR565, LoopsFrom<kFmtR565>()},
    {kFmtR555, LoopsFrom<kFmtR555>()},         {kFmtR332, LoopsFrom<kFmtR332>()},
    {kFmtM8, LoopsFrom<kFmtM8>()},
};

}  // namespace

bool ConvertFast(int srcRow, const ImageView& src, int dstRow, const ImageView& dst, bool stream) {
    // False here means nothing was written, so the scalar loops can start afresh; they take no
    // stream flag.
    if (ConvertHot(srcRow, src, dstRow, dst, stream)) return true;
    for (const FastSource& s : kFastSources)
        if (s.row == srcRow) {
            // dstRow indexes the array unchecked, so it must be 0..53.
            s.loops[static_cast<std::size_t>(dstRow)](src, dst);
            return true;
        }
    return false;
}

}  // namespace display
