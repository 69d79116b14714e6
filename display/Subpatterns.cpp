#include "display/Subpatterns.h"

#include <algorithm>

#include "display/Pictures.h"

namespace display {

namespace {

// The word ALPHA in 3 x 6 letters, 19 columns, most significant bit leftmost.
constexpr uint32_t kAlphaLabel[6] = {0xE8EAE000u, 0xA8AAA000u, 0xA8AAA000u,
                                     0xE8EEE000u, 0xA88AA000u, 0xAE8AA000u};
constexpr int kAlphaLabelWidth = 19;

// Quadrants split at w/2, h/2: top-left, top-right, bottom-left, bottom-right.
void Quadrants(const Canvas& cv, int x, int y, int w, int h, const uint32_t (&c)[4]) {
    FillRect(cv, x, y, x + w / 2, y + h / 2, c[0]);
    FillRect(cv, x + w / 2, y, x + w, y + h / 2, c[1]);
    FillRect(cv, x, y + h / 2, x + w / 2, y + h, c[2]);
    FillRect(cv, x + w / 2, y + h / 2, x + w, y + h, c[3]);
}

// A full colour and its levels C0h, 80h and 40h.
void ColourQuad(const Canvas& cv, int x, int y, int w, int h, uint32_t colour) {
    const uint32_t c[4] = {colour, colour & 0xC0C0C0, colour & 0x808080, colour & 0x404040};
    Quadrants(cv, x, y, w, h, c);
}

void XQuad(const Canvas& cv, int x, int y, int w, int h) {
    Quadrants(cv, x, y, w, h, {0x800000, 0x008000, 0x000080, 0x808080});
    FillRect(cv, x + w / 5, y + h / 5, x + 4 * w / 5, y + 4 * h / 5, kBlack);
    const int m = std::min(w, h);
    const int dx = x + (w - m) / 2, dy = y + (h - m) / 2;
    for (int t = 0; t < m; ++t) {
        cv.Plot(dx + t, dy + t, kWhite);
        cv.Plot(dx + t, dy + m - 1 - t, kWhite);
    }
}

// Rings of hue, each walked clockwise from its top-left pixel.
void Wheel(const Canvas& cv, int x, int y, int w, int h) {
    const int rings = std::min(w, h) / 2;
    for (int t = 0; t < rings; ++t) {
        const int rw = w - 2 * t, rh = h - 2 * t;
        const int x0 = x + t, y0 = y + t, x1 = x0 + rw - 1, y1 = y0 + rh - 1;
        const int64_t n = 2 * (int64_t{rw} + rh);
        const uint32_t alpha = static_cast<uint32_t>(255 - t * 256 / rings);
        int64_t s = 0;
        for (int i = 0; i < rw; ++i) cv.Plot(x0 + i, y0, Hue(s++, n, alpha));
        for (int i = 0; i < rh; ++i) cv.Plot(x1, y0 + i, Hue(s++, n, alpha));
        for (int i = 0; i < rw; ++i) cv.Plot(x1 - i, y1, Hue(s++, n, alpha));
        for (int i = 0; i < rh; ++i) cv.Plot(x0, y1 - i, Hue(s++, n, alpha));
    }
}

void Smear(const Canvas& cv, int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j) {
        const uint32_t d = static_cast<uint32_t>(j * 16 / h);
        for (int i = 0; i < w; ++i) {
            const uint32_t c = static_cast<uint32_t>(int64_t{i} * 16 / w);
            cv.Plot(x + i, y + j, (15 - c) * (15 - d) << 16 | c * (15 - d) << 8 | c * d);
        }
    }
}

uint32_t PicturePixel(const uint8_t* picture, int i, int j) {
    const uint8_t* p = picture + ((j % kPictureSize) * kPictureSize + i % kPictureSize) * 3;
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

// One picture everywhere, or the 100 x 100 block of all four (n = 0).
void Pictures(const Canvas& cv, int x, int y, int w, int h, PictureSet set, int n) {
    const uint8_t* pictures[4];
    for (int k = 0; k < 4; ++k) pictures[k] = PictureData(set, n ? n : k + 1);
    for (int j = 0; j < h; ++j) {
        uint32_t* row = cv.Row(y + j) + x;
        for (int i = 0; i < w; ++i) {
            const int quarter = n ? 0 : (i % 100 >= 50) + 2 * (j % 100 >= 50);
            row[i] = PicturePixel(pictures[quarter], i, j) | cv.alphaMask;
        }
    }
}

// The two halves of the dot, hatch and line tiles: a lit pixel is white
// on the left and grey on the right, the rest black. `lit` gets i, j (j
// counted from the middle in the lower half) and whether it is the lower half.
template <typename Lit>
void Halves(const Canvas& cv, int x, int y, int w, int h, Lit lit) {
    for (int j = 0; j < h; ++j) {
        const bool lower = j >= h / 2;
        const int jj = lower ? j - h / 2 : j;
        for (int i = 0; i < w; ++i)
            cv.Plot(x + i, y + j, lit(i, jj, lower) ? (i < w / 2 ? kWhite : kGrey) : kBlack);
    }
}

void Hatch(const Canvas& cv, int x, int y, int w, int h, int e) {
    Halves(cv, x, y, w, h, [e](int i, int j, bool lower) {
        const int s = lower ? 2 * e : e;
        return (i / s) % 2 == (j / s) % 2;
    });
}

void AlphaRamp(const Canvas& cv, int x, int y, int w, int h) {
    const int s = (w - 25) / 256;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            uint32_t alpha = 0xFF;
            if (s > 0 && i >= 25 && i < 25 + 256 * s) {
                alpha = static_cast<uint32_t>((i - 25) / s);
                if (j >= h / 2) alpha &= 0xF0;
            }
            cv.Plot(x + i, y + j, alpha << 24 | kWhite);
        }
    for (int row = 0; row < 6 && row + 2 < h; ++row)
        for (int column = 0; column < kAlphaLabelWidth && column + 2 < w; ++column)
            if (kAlphaLabel[row] & (0x80000000u >> column)) cv.Plot(x + 2 + column, y + 2 + row, kWhite);
}

void Rainbow(const Canvas& cv, int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j) {
        const uint32_t alpha = static_cast<uint32_t>(int64_t{j} * 256 / h);
        for (int i = 0; i < w; ++i) cv.Plot(x + i, y + j, Hue(i, w, alpha));
    }
}

void Grays(const Canvas& cv, int x, int y, int w, int h) {
    for (int i = 0; i < w; ++i) {
        const uint32_t v = static_cast<uint32_t>(255 - int64_t{i} * 256 / w);
        const uint32_t c = v << 16 | v << 8 | v;
        for (int j = 0; j < h; ++j) cv.Plot(x + i, y + j, c);
    }
}

}  // namespace

void PaintSubpattern(const Canvas& cv, int id, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    switch (id) {
        case SUB_FQUAD: Quadrants(cv, x, y, w, h, {kRed, kGreen, kBlue, kWhite}); break;
        case SUB_WQUAD: Quadrants(cv, x, y, w, h, {kWhite, 0xC0C0C0, 0x808080, 0x404040}); break;
        case SUB_RQUAD: ColourQuad(cv, x, y, w, h, 0xFF0000); break;
        case SUB_GQUAD: ColourQuad(cv, x, y, w, h, 0x00FF00); break;
        case SUB_BQUAD: ColourQuad(cv, x, y, w, h, 0x0000FF); break;
        case SUB_CQUAD: ColourQuad(cv, x, y, w, h, 0x00FFFF); break;
        case SUB_MQUAD: ColourQuad(cv, x, y, w, h, 0xFF00FF); break;
        case SUB_YQUAD: ColourQuad(cv, x, y, w, h, 0xFFFF00); break;
        case SUB_XQUAD: XQuad(cv, x, y, w, h); break;
        case SUB_WHEEL: Wheel(cv, x, y, w, h); break;
        case SUB_SMEAR: Smear(cv, x, y, w, h); break;
        case SUB_FRUIT_SET: Pictures(cv, x, y, w, h, PICTURES_FRUIT, 0); break;
        case SUB_FRUIT1: case SUB_FRUIT2: case SUB_FRUIT3: case SUB_FRUIT4:
            Pictures(cv, x, y, w, h, PICTURES_FRUIT, id - SUB_FRUIT_SET);
            break;
        case SUB_CHILD_SET: Pictures(cv, x, y, w, h, PICTURES_CHILD, 0); break;
        case SUB_CHILD1: case SUB_CHILD2: case SUB_CHILD3: case SUB_CHILD4:
            Pictures(cv, x, y, w, h, PICTURES_CHILD, id - SUB_CHILD_SET);
            break;
        case SUB_DOTTE:
            Halves(cv, x, y, w, h, [](int i, int j, bool lower) {
                return lower ? (i / 2) % 2 == 0 && (j / 2) % 2 == 0 : i % 2 == 0 && j % 2 == 0;
            });
            break;
        case SUB_HTCH1: Hatch(cv, x, y, w, h, 1); break;
        case SUB_HTCH2: Hatch(cv, x, y, w, h, 4); break;
        case SUB_HLINE:
            Halves(cv, x, y, w, h, [](int i, int, bool lower) { return lower ? i % 4 == 0 : i % 2 == 0; });
            break;
        case SUB_VLINE:
            Halves(cv, x, y, w, h, [](int, int j, bool lower) { return lower ? j % 4 == 0 : j % 2 == 0; });
            break;
        case SUB_XLINE:
            Halves(cv, x, y, w, h, [](int i, int j, bool lower) {
                const int step = lower ? 4 : 2;
                return i % step == 0 || j % step == 0;
            });
            break;
        case SUB_ALPHA: AlphaRamp(cv, x, y, w, h); break;
        case SUB_RAINB: Rainbow(cv, x, y, w, h); break;
        case SUB_GRAYS: Grays(cv, x, y, w, h); break;
        default: break;
    }
}

}  // namespace display
