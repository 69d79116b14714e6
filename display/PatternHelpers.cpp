#include "display/PatternHelpers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "display/Conv.h"
#include "display/Font8x8.h"

namespace display {

void FillPixels(uint32_t* p, std::size_t n, uint32_t v) {
    // Blocks of eight with a fixed count, which compilers turn into vector stores.
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (std::size_t k = 0; k < 8; ++k) p[i + k] = v;
    for (; i < n; ++i) p[i] = v;
}

void OrPixels(uint32_t* __restrict dst, const uint32_t* __restrict src, std::size_t n, uint32_t v) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (std::size_t k = 0; k < 8; ++k) dst[i + k] = src[i + k] | v;
    for (; i < n; ++i) dst[i] = src[i] | v;
}

void CopyRowPart(const Canvas& canvas, int from, int to, int x, int n) {
    if (n > 0) std::memcpy(canvas.Row(to) + x, canvas.Row(from) + x, static_cast<std::size_t>(n) * sizeof(uint32_t));
}

void FillRect(const Canvas& canvas, int x0, int y0, int x1, int y1, uint32_t c) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, canvas.width);
    y1 = std::min(y1, canvas.height);
    if (x0 >= x1 || y0 >= y1) return;
    FillPixels(canvas.Row(y0) + x0, static_cast<std::size_t>(x1 - x0), c | canvas.alphaMask);
    for (int y = y0 + 1; y < y1; ++y) CopyRowPart(canvas, y0, y, x0, x1 - x0);
}

namespace {

// The value the converter's single-pixel write leaves in one canvas pixel.
uint32_t StoredPixel(uint32_t argb) {
    uint32_t pixel = 0;
    ImageDesc image;
    image.data = reinterpret_cast<uint8_t*>(&pixel);
    image.bufferSize = sizeof pixel;
    image.format = kFmtARGB8888;
    image.width = 1;
    image.height = 1;
    image.stride = sizeof pixel;
    WritePixelARGB(image, 0, 0, argb);
    return pixel;
}

}  // namespace

void DrawText(const Canvas& canvas, int x, int y, const char* text, uint32_t fg, uint32_t bg) {
    const uint32_t fgPixel = StoredPixel(fg), bgPixel = StoredPixel(bg);
    const int startX = x;
    for (const char* p = text; *p; ++p) {
        const unsigned char code = static_cast<unsigned char>(*p);
        if (code == '\n') {
            x = startX;
            y += 8;
            continue;
        }
        const uint8_t* glyph = GlyphOf(code);
        if (!glyph) continue;
        for (int row = 0; row < 8; ++row) {
            const int py = y + row;
            if (py < 0 || py >= canvas.height) continue;
            uint32_t* line = canvas.Row(py);
            for (int column = 0; column < 8; ++column) {
                const int px = x + column;
                if (px < 0 || px >= canvas.width) continue;
                if (glyph[row] & (0x80 >> column))
                    line[px] = fgPixel;
                else if (fg != bg)
                    line[px] = bgPixel;
            }
        }
        x += 8;
    }
}

namespace {

// Sextant s (0..5, anything above is the last) at fraction f of 256.
constexpr uint32_t HueRgb(int64_t sextant, uint32_t f) {
    uint32_t r = 0, g = 0, bl = 0;
    switch (sextant) {
        case 0: r = 255, g = f, bl = 0; break;
        case 1: r = 255 - f, g = 255, bl = 0; break;
        case 2: r = 0, g = 255, bl = f; break;
        case 3: r = 0, g = 255 - f, bl = 255; break;
        case 4: r = f, g = 0, bl = 255; break;
        default: r = 255, g = 0, bl = 255 - f; break;
    }
    return r << 16 | g << 8 | bl;
}

constexpr std::array<uint32_t, 1536> HueCircle() {
    std::array<uint32_t, 1536> circle{};
    for (uint32_t q = 0; q < 1536; ++q) circle[q] = HueRgb(q >> 8, q & 0xFF);
    return circle;
}

}  // namespace

constexpr std::array<uint32_t, 1536> kHueCircle = HueCircle();

uint32_t Hue(int64_t a, int64_t b, uint32_t c) {
    const int64_t sextant = a * 6 / b;
    const uint32_t f = static_cast<uint32_t>((a * 1536 / b) & 0xFF);
    return (c & 0xFF) << 24 | HueRgb(sextant, f);
}

namespace {

// Hue(a, b, 0) for positions a, a + 1, ... (or a - 1, ...): one division to
// start, then additions. a * 6 / b is (a * 1536 / b) / 256 for a >= 0, so
// the sextant and the fraction both come from q = a * 1536 / b, which a step
// moves by 1536 / b with the remainder carried.
class HueWalk {
public:
    HueWalk(int64_t a, int64_t b) : b_(b), q_(a * 1536 / b), r_(a * 1536 % b), stepQ_(1536 / b), stepR_(1536 % b) {}
    uint32_t Colour() const {
        return static_cast<uint64_t>(q_) < kHueCircle.size() ? kHueCircle[static_cast<std::size_t>(q_)]
                                                             : HueRgb(q_ >> 8, static_cast<uint32_t>(q_ & 0xFF));
    }
    void Next() {
        r_ += stepR_;
        const bool carry = r_ >= b_;
        q_ += stepQ_ + carry;
        r_ -= carry ? b_ : 0;
    }
    void Previous() {
        r_ -= stepR_;
        const bool borrow = r_ < 0;
        q_ -= stepQ_ + borrow;
        r_ += borrow ? b_ : 0;
    }

private:
    int64_t b_, q_, r_, stepQ_, stepR_;  // a * 1536 = q_ * b_ + r_
};

}  // namespace

void HueRun(uint32_t* out, std::ptrdiff_t stride, int count, int64_t a, int64_t b, bool down, uint32_t v) {
    if (count <= 0) return;
    const int64_t last = down ? a - (count - 1) : a + (count - 1);
    const int64_t lowest = std::min(a, last), highest = std::max(a, last);
    if (lowest >= 0 && highest < b && b <= 0xFFFFFFFF && static_cast<uint64_t>(highest) * static_cast<uint64_t>(b) < (uint64_t{1} << 32)) {
        // q = s * 1536 / b is (s * k) >> 32 with k = 1536 * 2^32 / b rounded
        // up: the excess s * (k - 1536 * 2^32 / b) / 2^32 stays below the
        // 1/b that separates s * 1536 / b from the next integer while
        // s * b < 2^32. So a step only adds k.
        const uint64_t k = ((uint64_t{1536} << 32) + static_cast<uint64_t>(b) - 1) / static_cast<uint64_t>(b);
        // Steps down wrap modulo 2^64 and come back to the exact value.
        const uint64_t step = down ? 0 - k : k, twoSteps = 2 * step;
        uint64_t even = static_cast<uint64_t>(a) * k, odd = even + step;
        const uint32_t* circle = kHueCircle.data();
        uint32_t* p = out;
        int i = 0;
        for (; i + 2 <= count; i += 2, p += 2 * stride, even += twoSteps, odd += twoSteps) {
            p[0] = circle[even >> 32] | v;
            p[stride] = circle[odd >> 32] | v;
        }
        if (i < count) p[0] = circle[even >> 32] | v;
        return;
    }
    HueWalk hue(a, b);
    for (int i = 0; i < count; ++i) {
        out[i * stride] = hue.Colour() | v;
        if (i + 1 == count) break;
        if (down)
            hue.Previous();
        else
            hue.Next();
    }
}

void ScrollRows(const Canvas& canvas, uint64_t offset) {
    const std::size_t w = static_cast<std::size_t>(canvas.width);
    const std::size_t shift = static_cast<std::size_t>(offset % w);
    if (shift == 0) return;
    // The shorter part waits in a buffer while the longer one moves in place.
    const std::size_t rest = w - shift, shorter = std::min(shift, rest);
    std::vector<uint32_t> buffer(shorter);
    uint32_t* const held = buffer.data();
    const std::size_t px = sizeof(uint32_t);
    for (int y = 0; y < canvas.height; ++y) {
        uint32_t* row = canvas.Row(y);
        if (shift == shorter) {
            std::memcpy(held, row, shift * px);
            std::memmove(row, row + shift, rest * px);
            std::memcpy(row + rest, held, shift * px);
        } else {
            std::memcpy(held, row + shift, rest * px);
            std::memmove(row + rest, row, shift * px);
            std::memcpy(row, held, rest * px);
        }
    }
}

void PaintCheckerboardIn(const Canvas& canvas, int x0, int y0, int x1, int y1) {
    constexpr int kSquare = 50;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, canvas.width);
    y1 = std::min(y1, canvas.height);
    if (x0 >= x1 || y0 >= y1) return;
    // Squares start at (sx, sy), a square before the centre's corner.
    const int sx = canvas.width / 2 > 0 ? canvas.width / 2 % kSquare - kSquare : 0;
    const int sy = canvas.height / 2 > 0 ? canvas.height / 2 % kSquare - kSquare : 0;
    const int firstColumn = (x0 - sx) / kSquare;
    int l = (y0 - sy) / kSquare;
    int nextBand = sy + (l + 1) * kSquare;  // first row of square row l + 1
    int painted = -1;  // the last row painted square by square
    for (int y = y0; y < y1; ++y) {
        if (y == nextBand) {
            ++l;
            nextBand += kSquare;
        }
        if (painted >= 0 && y < nextBand && painted >= nextBand - kSquare) {
            CopyRowPart(canvas, painted, y, x0, x1 - x0);
            continue;
        }
        const uint32_t grey = static_cast<uint32_t>(l + 1) & 0xFF;
        const uint32_t dark = (grey << 16 | grey << 8 | grey) | canvas.alphaMask, black = kBlack | canvas.alphaMask;
        uint32_t* row = canvas.Row(y);
        for (int g = firstColumn, x = sx + firstColumn * kSquare; x < x1; ++g, x += kSquare) {
            const int from = std::max(x, x0), to = std::min(x + kSquare, x1);
            FillPixels(row + from, static_cast<std::size_t>(to - from), ((g ^ l) & 1) ? dark : black);
        }
        painted = y;
    }
}

void PaintCheckerboard(const Canvas& canvas) { PaintCheckerboardIn(canvas, 0, 0, canvas.width, canvas.height); }

void PaintCheckerboardAround(const Canvas& canvas, int x0, int y0, int x1, int y1) {
    if (x0 >= x1 || y0 >= y1) {
        PaintCheckerboard(canvas);
        return;
    }
    PaintCheckerboardIn(canvas, 0, 0, canvas.width, y0);
    PaintCheckerboardIn(canvas, 0, y0, x0, y1);
    PaintCheckerboardIn(canvas, x1, y0, canvas.width, y1);
    PaintCheckerboardIn(canvas, 0, y1, canvas.width, canvas.height);
}

namespace {

// A 2 x 2 mark at (x, y), clipped.
void Mark(const Canvas& canvas, int x, int y, uint32_t c) { FillRect(canvas, x, y, x + 2, y + 2, c); }

}  // namespace

// The white frame goes first because the coloured marks are painted over it.
void PaintBorderMarkers(const Canvas& canvas) {
    const int w = canvas.width, h = canvas.height;
    FillRect(canvas, 0, 0, w, 2, kWhite);
    FillRect(canvas, 0, h - 2, w, h, kWhite);
    FillRect(canvas, 0, 0, 2, h, kWhite);
    FillRect(canvas, w - 2, 0, w, h, kWhite);
    Mark(canvas, 0, 0, kRed);
    Mark(canvas, w - 2, 0, kRed);
    Mark(canvas, w - 2, h - 2, kRed);
    Mark(canvas, 0, h - 2, kRed);
    // Clockwise from each corner: green, blue, then 1, 2, 3 and 4 grey marks.
    Mark(canvas, 2, 0, kGreen);
    Mark(canvas, 4, 0, kBlue);
    Mark(canvas, 8, 0, kGrey);
    Mark(canvas, w - 2, 2, kGreen);
    Mark(canvas, w - 2, 4, kBlue);
    for (int k = 0; k < 2; ++k) Mark(canvas, w - 2, 8 + 4 * k, kGrey);
    Mark(canvas, w - 4, h - 2, kGreen);
    Mark(canvas, w - 6, h - 2, kBlue);
    for (int k = 0; k < 3; ++k) Mark(canvas, w - 10 - 4 * k, h - 2, kGrey);
    Mark(canvas, 0, h - 4, kGreen);
    Mark(canvas, 0, h - 6, kBlue);
    for (int k = 0; k < 4; ++k) Mark(canvas, 0, h - 10 - 4 * k, kGrey);
}

}  // namespace display
