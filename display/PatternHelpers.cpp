#include "display/PatternHelpers.h"

#include <algorithm>

#include "display/Conv.h"
#include "display/Font8x8.h"

namespace display {

void FillRect(const Canvas& canvas, int x0, int y0, int x1, int y1, uint32_t c) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, canvas.width);
    y1 = std::min(y1, canvas.height);
    if (x0 >= x1) return;
    const uint32_t v = c | canvas.alphaMask;
    for (int y = y0; y < y1; ++y) std::fill(canvas.Row(y) + x0, canvas.Row(y) + x1, v);
}

void DrawText(const Canvas& canvas, int x, int y, const char* text, uint32_t fg, uint32_t bg) {
    ImageDesc image;
    image.data = reinterpret_cast<uint8_t*>(canvas.pixels);
    image.bufferSize = static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height) * 4;
    image.format = kFmtARGB8888;
    image.width = static_cast<uint32_t>(canvas.width);
    image.height = static_cast<uint32_t>(canvas.height);
    image.stride = static_cast<uint32_t>(canvas.width) * 4;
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
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                const int px = x + column, py = y + row;
                if (px < 0 || py < 0 || px >= canvas.width || py >= canvas.height) continue;
                if (glyph[row] & (0x80 >> column))
                    WritePixelARGB(image, static_cast<uint32_t>(px), static_cast<uint32_t>(py), fg);
                else if (fg != bg)
                    WritePixelARGB(image, static_cast<uint32_t>(px), static_cast<uint32_t>(py), bg);
            }
        x += 8;
    }
}

uint32_t Hue(int64_t a, int64_t b, uint32_t c) {
    const int64_t sextant = a * 6 / b;
    const uint32_t f = static_cast<uint32_t>((a * 1536 / b) & 0xFF);
    uint32_t r = 0, g = 0, bl = 0;
    switch (sextant) {
        case 0: r = 255, g = f, bl = 0; break;
        case 1: r = 255 - f, g = 255, bl = 0; break;
        case 2: r = 0, g = 255, bl = f; break;
        case 3: r = 0, g = 255 - f, bl = 255; break;
        case 4: r = f, g = 0, bl = 255; break;
        default: r = 255, g = 0, bl = 255 - f; break;
    }
    return (c & 0xFF) << 24 | r << 16 | g << 8 | bl;
}

void ScrollRows(const Canvas& canvas, uint64_t offset) {
    const int shift = static_cast<int>(offset % static_cast<uint64_t>(canvas.width));
    if (shift == 0) return;
    for (int y = 0; y < canvas.height; ++y)
        std::rotate(canvas.Row(y), canvas.Row(y) + shift, canvas.Row(y) + canvas.width);
}

void PaintCheckerboard(const Canvas& canvas) {
    constexpr int kSquare = 50;
    const int x0 = canvas.width / 2 > 0 ? canvas.width / 2 % kSquare - kSquare : 0;
    const int y0 = canvas.height / 2 > 0 ? canvas.height / 2 % kSquare - kSquare : 0;
    for (int y = 0; y < canvas.height; ++y) {
        const int l = (y - y0) / kSquare;
        const uint32_t grey = static_cast<uint32_t>(l + 1) & 0xFF;
        const uint32_t dark = grey << 16 | grey << 8 | grey;
        uint32_t* row = canvas.Row(y);
        for (int g = 0, x = x0; x < canvas.width; ++g, x += kSquare) {
            const uint32_t c = ((g ^ l) & 1) ? dark : kBlack;
            std::fill(row + std::max(x, 0), row + std::min(x + kSquare, canvas.width), c | canvas.alphaMask);
        }
    }
}

namespace {

// A 2 x 2 mark at (x, y), clipped.
void Mark(const Canvas& canvas, int x, int y, uint32_t c) { FillRect(canvas, x, y, x + 2, y + 2, c); }

}  // namespace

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
