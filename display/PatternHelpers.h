// Drawing helpers shared by the pattern and subpattern painters: plotting
// with the alpha mask, rectangles, the 8x8 text, hue, scrolling, and the
// checkerboard and border markers that frame most patterns.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace display {

// The canvas a painter draws on: width x height pixels 0xAARRGGBB.
struct Canvas {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    uint32_t alphaMask = 0xFF000000u;

    uint32_t* Row(int y) const { return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); }
    // canvas[x + y*W] = c | alpha mask (no clipping: callers stay inside).
    void Plot(int x, int y, uint32_t c) const { Row(y)[x] = c | alphaMask; }
    // Stored as it is, without the alpha mask.
    void Store(int x, int y, uint32_t c) const { Row(y)[x] = c; }
    uint32_t At(int x, int y) const { return Row(y)[x]; }
};

// Plots every x0 <= x < x1, y0 <= y < y1 (clipped to the canvas).
void FillRect(const Canvas& canvas, int x0, int y0, int x1, int y1, uint32_t c);

// Stores v into n pixels from p, as it is (written so that it vectorises).
void FillPixels(uint32_t* p, std::size_t n, uint32_t v);

// dst[i] = src[i] | v for n pixels; the two ranges do not overlap.
void OrPixels(uint32_t* dst, const uint32_t* src, std::size_t n, uint32_t v);

// Copies row `from` of the canvas over row `to`, pixels x .. x+n-1.
void CopyRowPart(const Canvas& canvas, int from, int to, int x, int n);

// 8x8 text at (x, y): codes below 32 and from 128 are skipped without
// moving, a line feed returns to x and moves 8 rows down; set glyph bits in
// fg and, unless fg equals bg, clear bits in bg. Written through the
// converter's single-pixel write (no alpha mask); off-canvas pixels are dropped.
void DrawText(const Canvas& canvas, int x, int y, const char* text, uint32_t fg, uint32_t bg);

// Colour of position a of total b on the hue circle, with alpha c.
uint32_t Hue(int64_t a, int64_t b, uint32_t c);

// Hue(a, b, 0) of every q = a * 1536 / b below 1536 (every a < b), by q.
extern const std::array<uint32_t, 1536> kHueCircle;

// out[i * stride] = Hue(a + i, b, 0) | v, or Hue(a - i, b, 0) | v when
// `down` (then a - count + 1 >= 0), for i < count: additions per pixel only.
void HueRun(uint32_t* out, std::ptrdiff_t stride, int count, int64_t a, int64_t b, bool down, uint32_t v);

// Rotates every row left by offset mod width pixels.
void ScrollRows(const Canvas& canvas, uint64_t offset);

// 50 x 50 squares, a corner on the centre, black and very dark grey.
void PaintCheckerboard(const Canvas& canvas);
// The same squares, only inside x0 <= x < x1, y0 <= y < y1 (clipped).
void PaintCheckerboardIn(const Canvas& canvas, int x0, int y0, int x1, int y1);
// The same squares everywhere except inside x0 <= x < x1, y0 <= y < y1,
// which a painter then covers.
void PaintCheckerboardAround(const Canvas& canvas, int x0, int y0, int x1, int y1);
// The 2-pixel white frame with its red corners and the clockwise marks.
void PaintBorderMarkers(const Canvas& canvas);

inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kRed = 0xFF0000;
inline constexpr uint32_t kGreen = 0x00FF00;
inline constexpr uint32_t kBlue = 0x0000FF;
inline constexpr uint32_t kGrey = 0x808080;

}  // namespace display
