// convertImage, its per-pixel loop and the single-pixel write.
#include <algorithm>
#include <cstdio>

#include "display/Conv.h"
#include "display/ConvFast.h"
#include "display/PixelOps.h"
#include "display/YuvLoops.h"

namespace display {

namespace {

using Wide = unsigned __int128;

// The padding warnings go straight to standard output: neither logged nor silenced.
void Warn(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Takes the size after clipping to the smaller image. A width of 6 passes for 4:2:2 (6 & 1 is 0)
// but warns for 4:1:1 (6 & 3 is 2). The conversion goes on either way.
void PrintPaddingWarnings(int row, uint32_t width, uint32_t height) {
    switch (FamilyOf(row)) {
    case YUV_422:
        if (width & 1) Warn("WARNING: YUV 4:2:2 requires width to be a multiple of 2.  Output will be padded.\n");
        break;
    case YUV_420:
        if (width & 1) Warn("WARNING: YUV 4:2:0 requires width to be a multiple of 2.  Output will be padded.\n");
        if (height & 1) Warn("WARNING: YUV 4:2:0 requires height to be a multiple of 2. Output will be padded.\n");
        break;
    case YUV_411:
        if (width & 3) Warn("WARNING: YUV 4:1:1 requires width to be a multiple of 4.  Output will be padded.\n");
        break;
    case YUV_NONE: break;
    }
}

// Bytes from the start of the buffer up to the last one a conversion of the
// whole view may touch: the image size, or more when the stride is larger
// than a line.
uint64_t TouchedBytes(int row, const ImageView& view) {
    const uint64_t imageSize = PixelFormatImageSize(row, view.width, view.height);
    if (view.width == 0 || view.height == 0) return imageSize;
    // 128-bit arithmetic keeps stride times height from wrapping round, which could make a huge
    // extent look small enough for the buffer.
    const Wide s = view.stride, line = PixelFormatLineSize(row, view.width);
    const Wide w2 = view.width + (view.width & 1u), h = view.height, h2 = h + (h & 1u);
    const int subOrder = kPixelFormatTable[row].yuvSubOrder;
    // Counts up to the end of the last row, not of its stride: 3 plain rows of 12 bytes at stride
    // 16 need 2 * 16 + 12 = 44. Planar 4:2:0 with width 6, height 4 and stride 8 gives 8 * 4 + 1 *
    // 8 + 6 = 46.
    Wide extent;
    if (row == kFmtR666Packed || (FamilyOf(row) == YUV_420 && subOrder <= 7))
        extent = imageSize;  // packed without a stride
    else if (row == kFmtY422Planar)
        extent = s * h + (h - 1) * s + w2;
    else if (row == kFmtY420Planar)
        extent = s * h2 + (h2 / 2 - 1) * s + w2;
    else if (FamilyOf(row) == YUV_420)
        extent = (h2 - 1) * s + line;
    else
        extent = (h - 1) * s + line;
    if (IsSwappedRow(row)) extent += extent & 1;
    const Wide most = std::max<Wide>(extent, imageSize);
    // Capped instead of cut to 64 bits, so an oversized extent stays larger than any real buffer.
    return most > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(most);
}

ImageView ViewOf(const ImageDesc& image, uint32_t width, uint32_t height) {
    ImageView view;
    view.data = image.data;
    view.width = width;
    view.height = height;
    // With no stride given, rows follow one another at the width passed in. Convert passes the
    // clipped width for the target: one 6 pixels wide at 3 bytes a pixel, filled from a source 4
    // wide, gets rows 12 bytes apart, not 18.
    view.stride = image.stride ? image.stride : static_cast<std::size_t>(PixelFormatLineSize(image.format, width));
    return view;
}

// The loops follow the target's size, so the source must be at least as large, which Convert
// ensures by clipping. YUV targets leave early through ConvertToYuvBound.
void ConvertPerPixel(int srcRow, const ImageView& src, int dstRow, const ImageView& dst) {
    const BoundReader read{ReadPixelOperation(srcRow), src, FamilyOf(dstRow) != YUV_NONE};
    if (read.yuv) {
        ConvertToYuvBound(read, dst, dstRow);
        return;
    }
    const WritePixelOp write = WritePixelOperation(dstRow);
    PixelValue p{};
    for (uint32_t y = 0; y < dst.height; ++y)
        for (uint32_t x = 0; x < dst.width; ++x) {
            read(x, y, p);
            write(dst, x, y, p);
        }
}

// Returns the image size of the converted area, or 0 when refused. The tests come before the first
// write, so a 0 leaves the target untouched, though a padding warning may already have been
// printed.
uint64_t Convert(const ImageDesc& src, const ImageDesc& dst, bool fast) {
    if (!IsValidPixelFormat(src.format) || !IsValidPixelFormat(dst.format)) return 0;
    const uint32_t width = std::min(dst.width, src.width);
    const uint32_t height = std::min(dst.height, src.height);
    PrintPaddingWarnings(dst.format, width, height);
    const ImageView source = ViewOf(src, src.width, src.height);
    const ImageView target = ViewOf(dst, width, height);
    const uint64_t size = PixelFormatImageSize(dst.format, width, height);
    if (size == 0 || !src.data || !dst.data || dst.bufferSize < TouchedBytes(dst.format, target)) return 0;
    // When ConvertFast returns false, the per-pixel loop does the conversion; with `fast` off it
    // is not asked at all.
    if (!fast || !ConvertFast(src.format, source, dst.format, target, dst.streamed))
        ConvertPerPixel(src.format, source, dst.format, target);
    return size;
}

}  // namespace

uint64_t convertImage(const ImageDesc& src, const ImageDesc& dst) { return Convert(src, dst, true); }

uint64_t convertImagePerPixel(const ImageDesc& src, const ImageDesc& dst) { return Convert(src, dst, false); }

// Both sides get the same size, so nothing is clipped and true means the full picture was
// converted.
bool ConvertPicture(const uint8_t* source, std::size_t sourceSize, int srcFormat, uint8_t* dest,
                    std::size_t destSize, int destFormat, uint32_t width, uint32_t height) {
    ImageDesc src;
    src.data = const_cast<uint8_t*>(source);  // a source is only read
    src.bufferSize = sourceSize;
    src.format = srcFormat;
    src.width = width;
    src.height = height;
    ImageDesc dst;
    dst.data = dest;
    dst.bufferSize = destSize;
    dst.format = destFormat;
    dst.width = width;
    dst.height = height;
    return convertImage(src, dst) != 0;
}

// A bad format, null data or a pixel outside the image is ignored without notice.
void WritePixelARGB(const ImageDesc& image, uint32_t x, uint32_t y, uint32_t argb) {
    if (!IsValidPixelFormat(image.format) || !image.data || x >= image.width || y >= image.height) return;
    const ImageView view = ViewOf(image, image.width, image.height);
    // A `bufferSize` of 0 skips this test, so the caller then answers for the buffer being large
    // enough.
    if (image.bufferSize && image.bufferSize < TouchedBytes(image.format, view)) return;
    PixelValue p;
    // For example, 0x80FF4000 gives a 128, r 255, g 64 and b 0.
    p.a = static_cast<uint8_t>(argb >> 24);
    p.r = static_cast<uint8_t>(argb >> 16);
    p.g = static_cast<uint8_t>(argb >> 8);
    p.b = static_cast<uint8_t>(argb);
    WritePixelOperation(image.format)(view, x, y, p);
}

}  // namespace display
