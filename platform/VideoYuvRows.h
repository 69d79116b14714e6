// Decoded 4:2:0 and 4:2:2 pictures to BGR (or RGB 5:6:5) rows with the 16-bit fixed-point
// arithmetic of FFmpeg's unscaled vector converter (yuv to 24-bit RGB), so
// that the rows are byte for byte the rows that converter writes, at twice
// its width. The video module uses it only once it has checked, on the
// scaler it would otherwise call, that the two agree (see VideoFfmpeg.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// The converter's factors, each a signed 16-bit number.
struct YuvFactors {
    int16_t y = 0, vr = 0, ub = 0, vg = 0, ug = 0;
    int16_t yOffset = 0, uOffset = 0, vOffset = 0;
};

// The factors for the colour details a scaler reports: its inverse matrix
// (crv, cbu, cgu, cgv in 16.16), whether the source uses the full range,
// and brightness, contrast and saturation (16.16).
YuvFactors YuvFactorsFor(const int inverse[4], bool fullRange, int brightness, int contrast, int saturation);

// A picture's three planes. `halfHeightChroma`: one chroma row for two
// luma rows (4:2:0); otherwise one each (4:2:2). Chroma is always half
// the width.
struct YuvPlanes {
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    std::ptrdiff_t yStride = 0, uStride = 0, vStride = 0;
    uint32_t width = 0;
    bool halfHeightChroma = true;
};

// The planes of a picture held as plane pointers and row strides (Y, U, V).
YuvPlanes YuvPlanesOf(const uint8_t* const* data, const int* strides, uint32_t width, bool halfHeightChroma);

// Rows `first` .. `first` + `count` - 1 as BGR, `width` pixels each, row
// `first` at `bits`, rows `stride` bytes apart. For 4:2:0, `first` is even.
// Nothing is written past a row's width x 3 bytes. `stream`: stores that
// pass the cache (for rows another thread reads later).
void YuvRowsToBgr(const YuvFactors& factors, const YuvPlanes& planes, uint32_t first, uint32_t count,
                  uint8_t* bits, std::size_t stride, bool stream = false);

// The same, one pixel at a time with no vector code (the reference the
// vector code is tested against, and the path on CPUs without AVX2).
void YuvRowsToBgrPlain(const YuvFactors& factors, const YuvPlanes& planes, uint32_t first, uint32_t count,
                       uint8_t* bits, std::size_t stride);

// The same rows as RGB 5:6:5, each pixel a little-endian 16-bit word of
// the top five bits of red, six of green and five of blue of the pixel
// above; `width` x 2 bytes a row.
void YuvRowsToR565(const YuvFactors& factors, const YuvPlanes& planes, uint32_t first, uint32_t count,
                   uint8_t* bits, std::size_t stride, bool stream);
void YuvRowsToR565Plain(const YuvFactors& factors, const YuvPlanes& planes, uint32_t first, uint32_t count,
                        uint8_t* bits, std::size_t stride);

}  // namespace platform
