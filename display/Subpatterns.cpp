#include "display/Subpatterns.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/Pictures.h"

namespace display {

namespace {

// The word ALPHA in 3 x 6 letters, 19 columns, most significant bit leftmost.
constexpr uint32_t kAlphaLabel[6] = {0xE8EAE000u, 0xA8AAA000u, 0xA8AAA000u,
                                     0xE8EEE000u, 0xA88AA000u, 0xAE8AA000u};
// Five letters of 3 columns and four gaps of 1: 5 * 3 + 4 = 19.
constexpr int kAlphaLabelWidth = 19;

// Quadrants split at w/2, h/2: top-left, top-right, bottom-left, bottom-right.
void Quadrants(const Canvas& cv, int x, int y, int w, int h, const uint32_t (&c)[4]) {
    // The halves meet at x + w / 2 and y + h / 2, and the division rounds down, so an odd size
    // gives the extra pixel to the right or bottom: w = 5 splits into 2 and 3.
    FillRect(cv, x, y, x + w / 2, y + h / 2, c[0]);
    FillRect(cv, x + w / 2, y, x + w, y + h / 2, c[1]);
    FillRect(cv, x, y + h / 2, x + w / 2, y + h, c[2]);
    FillRect(cv, x + w / 2, y + h / 2, x + w, y + h, c[3]);
}

// A full colour and its levels C0h, 80h and 40h.
void ColourQuad(const Canvas& cv, int x, int y, int w, int h, uint32_t colour) {
    // Masking dims the channels that are FF and leaves those that are 00 alone, so one routine
    // serves primaries and mixtures: FFFF00 becomes C0C000, 808000 and 404000.
    const uint32_t c[4] = {colour, colour & 0xC0C0C0, colour & 0x808080, colour & 0x404040};
    Quadrants(cv, x, y, w, h, c);
}

// The order matters: the black middle covers the quadrants except for a margin of a fifth on each
// side, and the cross goes on last so that it runs over both.
void XQuad(const Canvas& cv, int x, int y, int w, int h) {
    Quadrants(cv, x, y, w, h, {0x800000, 0x008000, 0x000080, 0x808080});
    FillRect(cv, x + w / 5, y + h / 5, x + 4 * w / 5, y + 4 * h / 5, kBlack);
    const int m = std::min(w, h);
    // Centres a square of side m, which keeps the diagonals at 45 degrees in an oblong tile: 100 x
    // 60 gives m = 60, dx = x + 20 and dy = y.
    const int dx = x + (w - m) / 2, dy = y + (h - m) / 2;
    for (int t = 0; t < m; ++t) {
        cv.Plot(dx + t, dy + t, kWhite);
        cv.Plot(dx + t, dy + m - 1 - t, kWhite);
    }
}

// Rings of hue, each walked clockwise from its top-left pixel: ring t is the
// frame of (x + t, y + t, w - 2t, h - 2t) with n = 2 (rw + rh) positions,
// the top from the left, the right side down, the bottom from the right
// and the left side up, each side drawn over the corner it shares with the
// one before.
void Wheel(const Canvas& cv, int x, int y, int w, int h) {
    const int rings = std::min(w, h) / 2;
    if (rings == 0) return;
    std::vector<uint32_t> alpha(static_cast<std::size_t>(rings));
    for (int t = 0; t < rings; ++t)
        alpha[static_cast<std::size_t>(t)] = static_cast<uint32_t>(255 - t * 256 / rings) << 24 | cv.alphaMask;
    const int64_t outer = 2 * (int64_t{w} + h);
    if (outer * outer >= (int64_t{1} << 32)) {
        // Too large for the fixed-point steps: ring by ring, side by side.
        const std::ptrdiff_t down = cv.width;
        for (int t = 0; t < rings; ++t) {
            const int rw = w - 2 * t, rh = h - 2 * t;
            const int x0 = x + t, y0 = y + t, x1 = x0 + rw - 1, y1 = y0 + rh - 1;
            const int64_t n = 2 * (int64_t{rw} + rh);
            const uint32_t a = alpha[static_cast<std::size_t>(t)];
            HueRun(cv.Row(y0) + x0, 1, rw, 0, n, false, a);
            HueRun(cv.Row(y0) + x1, down, rh, rw, n, false, a);
            HueRun(cv.Row(y1) + x1, -1, rw, int64_t{rw} + rh, n, false, a);
            HueRun(cv.Row(y1) + x0, -down, rh, 2 * int64_t{rw} + rh, n, false, a);
        }
        return;
    }
    // Row by row. Position s of ring t has q = s * 1536 / n = (s * k) >> 32
    // (see HueRun); the side pixels of each ring step s by one per row.
    struct Sides {
        uint64_t left, right, step;  // s * k of the left and right pixels, k
        uint32_t alpha;
    };
    std::vector<Sides> ring(static_cast<std::size_t>(rings));
    for (int t = 0; t < rings; ++t) {
        const uint64_t rw = uint64_t(w - 2 * t), n = 2 * (rw + uint64_t(h - 2 * t)), k = ((uint64_t{1536} << 32) + n - 1) / n;
        // Starting at (x0, y0): the left side's last position and the right side's first.
        ring[static_cast<std::size_t>(t)] = {(n - 1) * k, rw * k, k, alpha[static_cast<std::size_t>(t)]};
    }
    const uint32_t* circle = kHueCircle.data();
    for (int v = 0; v < h; ++v) {
        uint32_t* row = cv.Row(y + v) + x;
        const int tv = std::min(v, h - 1 - v);
        const int sides = std::min(tv + 1, rings);  // rings with a pixel at both ends of this row
        // Rings before the last of them are in the middle of their sides.
        for (int t = 0; t + 1 < sides; ++t) {
            Sides& r = ring[static_cast<std::size_t>(t)];
            r.left -= r.step;
            r.right += r.step;
            row[t] = circle[r.left >> 32] | r.alpha;
            row[w - 1 - t] = circle[r.right >> 32] | r.alpha;
        }
        // The last may be on its top row (first pixels) or bottom row.
        const int t = sides - 1;
        Sides& r = ring[static_cast<std::size_t>(t)];
        if (v > t) {
            r.left -= r.step;
            r.right += r.step;
        }
        row[t] = circle[r.left >> 32] | r.alpha;
        if (v == h - 1 - t) r.right += r.step;  // the bottom's first pixel, (x1, y1)
        row[w - 1 - t] = circle[r.right >> 32] | r.alpha;
        if (tv >= rings) continue;  // the middle the rings leave
        // The rest of ring tv's top or bottom row, between its corners.
        const int64_t rw = w - 2 * tv, rh = h - 2 * tv, n = 2 * (rw + rh);
        const uint32_t a = alpha[static_cast<std::size_t>(tv)];
        if (v == tv)
            HueRun(row + tv + 1, 1, static_cast<int>(rw - 2), 1, n, false, a);
        else
            HueRun(row + tv + 1, 1, static_cast<int>(rw - 2), rw + rh + rw - 2, n, true, a);
    }
}

// A running quotient: i * num / den for i = 0, 1, 2, ... without a division per step.
class Quotient {
public:
    Quotient(int64_t num, int64_t den) : den_(den), stepQ_(num / den), stepR_(num % den) {}
    int64_t Value() const { return q_; }
    void Next() {
        q_ += stepQ_;
        r_ += stepR_;
        if (r_ >= den_) {
            r_ -= den_;
            ++q_;
        }
    }

private:
    int64_t den_, stepQ_, stepR_, q_ = 0, r_ = 0;
};

void Smear(const Canvas& cv, int x, int y, int w, int h) {
    // Column i is in sixteenth c = i * 16 / w, row j in sixteenth d = j * 16 / h.
    std::vector<uint8_t> sixteenth(static_cast<std::size_t>(w));
    Quotient c(16, w);
    for (int i = 0; i < w; ++i, c.Next()) sixteenth[static_cast<std::size_t>(i)] = static_cast<uint8_t>(c.Value());
    Quotient d(16, h);
    int64_t lastD = -1;
    for (int j = 0; j < h; ++j, d.Next()) {
        if (d.Value() == lastD) {
            CopyRowPart(cv, y + j - 1, y + j, x, w);
            continue;
        }
        lastD = d.Value();
        const uint32_t dd = static_cast<uint32_t>(lastD);
        uint32_t colours[16];
        for (uint32_t cc = 0; cc < 16; ++cc)
            colours[cc] = ((15 - cc) * (15 - dd) << 16 | cc * (15 - dd) << 8 | cc * dd) | cv.alphaMask;
        uint32_t* row = cv.Row(y + j) + x;
        for (int i = 0; i < w; ++i) row[i] = colours[sixteenth[static_cast<std::size_t>(i)]];
    }
}

// One picture everywhere, or the 100 x 100 block of all four (n = 0).
void Pictures(const Canvas& cv, int x, int y, int w, int h, PictureSet set, int n) {
    const uint8_t* pictures[4];
    for (int k = 0; k < 4; ++k) pictures[k] = PictureData(set, n ? n : k + 1);
    // Rows and columns repeat every picture, or every two pictures for the block.
    const int period = n ? kPictureSize : 2 * kPictureSize;
    int pictureRow = 0;  // j mod 50
    for (int j = 0; j < h; ++j, pictureRow = pictureRow + 1 == kPictureSize ? 0 : pictureRow + 1) {
        if (j >= period) {
            CopyRowPart(cv, y + j - period, y + j, x, w);
            continue;
        }
        const int lowerHalf = j >= kPictureSize ? 2 : 0;
        uint32_t* row = cv.Row(y + j) + x;
        const int first = std::min(w, period);
        for (int i = 0; i < first; ++i) {
            const int right = i >= kPictureSize ? 1 : 0;
            const uint8_t* px = pictures[n ? 0 : right + lowerHalf] +
                                (pictureRow * kPictureSize + (i - right * kPictureSize)) * 3;
            row[i] = (uint32_t{px[0]} << 16 | uint32_t{px[1]} << 8 | px[2]) | cv.alphaMask;
        }
        for (int i = first; i < w; i += period)
            std::memcpy(row + i, row + i - period, static_cast<std::size_t>(std::min(period, w - i)) * sizeof(uint32_t));
    }
}

// The two halves of the dot, hatch and line tiles: a lit pixel is white
// on the left and grey on the right, the rest black. `lit` gets i, j (j
// counted from the middle in the lower half) and whether it is the lower
// half; in each half it repeats every `upperPeriod` or `lowerPeriod` rows,
// so only the first rows of a half are worked out and the rest copied.
template <typename Lit>
void Halves(const Canvas& cv, int x, int y, int w, int h, int upperPeriod, int lowerPeriod, Lit lit) {
    const uint32_t white = kWhite | cv.alphaMask, grey = kGrey | cv.alphaMask, black = kBlack | cv.alphaMask;
    for (int j = 0; j < h; ++j) {
        const bool lower = j >= h / 2;
        const int jj = lower ? j - h / 2 : j;
        const int period = lower ? lowerPeriod : upperPeriod;
        if (jj >= period) {
            CopyRowPart(cv, y + j - period, y + j, x, w);
            continue;
        }
        uint32_t* row = cv.Row(y + j) + x;
        for (int i = 0; i < w; ++i) row[i] = lit(i, jj, lower) ? (i < w / 2 ? white : grey) : black;
    }
}

// Squares of 2^kShift pixels in the upper half, twice that in the lower half.
template <int kShift>
void Hatch(const Canvas& cv, int x, int y, int w, int h) {
    Halves(cv, x, y, w, h, 2 << kShift, 4 << kShift, [](int i, int j, bool lower) {
        const int shift = lower ? kShift + 1 : kShift;
        return ((i >> shift) & 1) == ((j >> shift) & 1);
    });
}

void AlphaRamp(const Canvas& cv, int x, int y, int w, int h) {
    // Opaque white, with the ramp of 256 steps of s pixels from column 25 on;
    // the lower half has 16 levels only. Every row of a half is the same.
    const int s = (w - 25) / 256;
    for (int j = 0; j < h; ++j) {
        const bool lower = j >= h / 2;
        if (j != 0 && j != h / 2) {
            CopyRowPart(cv, lower ? y + h / 2 : y, y + j, x, w);
            continue;
        }
        uint32_t* row = cv.Row(y + j) + x;
        FillPixels(row, static_cast<std::size_t>(w), (0xFFu << 24 | kWhite) | cv.alphaMask);
        if (s <= 0) continue;
        for (uint32_t alpha = 0; alpha < 256; ++alpha)
            FillPixels(row + 25 + static_cast<int>(alpha) * s, static_cast<std::size_t>(s),
                       ((lower ? alpha & 0xF0 : alpha) << 24 | kWhite) | cv.alphaMask);
    }
    for (int row = 0; row < 6 && row + 2 < h; ++row)
        for (int column = 0; column < kAlphaLabelWidth && column + 2 < w; ++column)
            if (kAlphaLabel[row] & (0x80000000u >> column)) cv.Plot(x + 2 + column, y + 2 + row, kWhite);
}

void Rainbow(const Canvas& cv, int x, int y, int w, int h) {
    // The first row has alpha 0; the others are it with their alpha ORed in.
    uint32_t* first = cv.Row(y) + x;
    HueRun(first, 1, w, 0, w, false, cv.alphaMask);
    for (int j = 1; j < h; ++j) {
        const uint32_t alpha = static_cast<uint32_t>(int64_t{j} * 256 / h);
        OrPixels(cv.Row(y + j) + x, first, static_cast<std::size_t>(w), (alpha & 0xFF) << 24);
    }
}

void Grays(const Canvas& cv, int x, int y, int w, int h) {
    uint32_t* first = cv.Row(y) + x;
    Quotient step(256, w);
    for (int i = 0; i < w; ++i, step.Next()) {
        const uint32_t v = static_cast<uint32_t>(255 - step.Value());
        first[i] = (v << 16 | v << 8 | v) | cv.alphaMask;
    }
    for (int j = 1; j < h; ++j) CopyRowPart(cv, y, y + j, x, w);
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
        // i and j are never negative: bit tests stand for the divisions by 2 and 4.
        case SUB_DOTTE:
            Halves(cv, x, y, w, h, 2, 4, [](int i, int j, bool lower) {
                return lower ? ((i | j) & 2) == 0 : ((i | j) & 1) == 0;
            });
            break;
        case SUB_HTCH1: Hatch<0>(cv, x, y, w, h); break;
        case SUB_HTCH2: Hatch<2>(cv, x, y, w, h); break;
        case SUB_HLINE:
            Halves(cv, x, y, w, h, 1, 1, [](int i, int, bool lower) { return (i & (lower ? 3 : 1)) == 0; });
            break;
        case SUB_VLINE:
            Halves(cv, x, y, w, h, 2, 4, [](int, int j, bool lower) { return (j & (lower ? 3 : 1)) == 0; });
            break;
        case SUB_XLINE:
            Halves(cv, x, y, w, h, 2, 4, [](int i, int j, bool lower) {
                const int mask = lower ? 3 : 1;
                return (i & mask) == 0 || (j & mask) == 0;
            });
            break;
        case SUB_ALPHA: AlphaRamp(cv, x, y, w, h); break;
        case SUB_RAINB: Rainbow(cv, x, y, w, h); break;
        case SUB_GRAYS: Grays(cv, x, y, w, h); break;
        default: break;
    }
}

}  // namespace display
