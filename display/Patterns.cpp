#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/Conv.h"
#include "display/PatternHelpers.h"
#include "display/PatternPainter.h"
#include "display/Subpatterns.h"
#include "value/Helper.h"

namespace display {

namespace {

// Indexed by PatternId, so the order must follow the enum; the empty entry 0 stands in because ids
// start at 1.
const char* const kPatternNames[kPatternCount + 1] = {
    "",      "UBER",  "FILL",  "GRID",  "BARS",  "N075R", "N100R", "OLD",   "FQUAD", "WQUAD",
    "RQUAD", "GQUAD", "BQUAD", "CQUAD", "MQUAD", "YQUAD", "XQUAD", "WHEEL", "SMEAR", "FRUIT",
    "CHILD", "DOTTE", "HTCH1", "HTCH2", "HLINE", "VLINE", "XLINE", "ALPHA", "RAINB", "GRAYS",
};

// OLD: four ramps (red, green, blue, grey) in a white frame, a box of each
// ramp inverted to show its direction, and the format and size in text.
void PaintOld(const Canvas& cv, const PatternParams& p) {
    const int w = cv.width, h = cv.height;
    if (w <= 4 || h <= 4) return;
    FillRect(cv, 0, 0, w, 2, kWhite);
    FillRect(cv, 0, h - 2, w, h, kWhite);
    const int band = std::max((h - 4) / 4, 1);
    const int ramp = w - 4;
    const int boxFrom = w * 9 / 20, boxTo = boxFrom + w / 10;
    // The ramp's levels j * 255 / ramp for j = 1 .. ramp, the same in every row.
    std::vector<uint32_t> level(static_cast<std::size_t>(ramp) + 1);
    {
        const int stepQ = 255 / ramp, stepR = 255 % ramp;
        int q = 0, r = 0;
        for (int j = 1; j <= ramp; ++j) {
            q += stepQ;
            r += stepR;
            if (r >= ramp) {
                r -= ramp;
                ++q;
            }
            level[static_cast<std::size_t>(j)] = static_cast<uint32_t>(q);
        }
    }
    // A row depends only on its band and on whether it crosses the box.
    int which = 0, rowInBand = 1;  // 0 red, 1 green, 2 blue, 3 grey; rowInBand is 1-based
    int lastKey = -1;
    for (int y = 2; y < h - 2; ++y) {
        if (y > 2 && ++rowInBand > band && which < 3) {
            ++which;
            rowInBand = 1;
        }
        const bool boxRow = rowInBand < 1 + band / 3;
        const int key = which * 2 + (boxRow ? 1 : 0);
        if (key == lastKey) {
            CopyRowPart(cv, y - 1, y, 0, w);
            continue;
        }
        lastKey = key;
        uint32_t* row = cv.Row(y);
        row[0] = row[1] = row[w - 2] = row[w - 1] = kWhite | cv.alphaMask;
        const uint32_t shift = which == 0 ? 16 : which == 1 ? 8 : 0;
        for (int j = 1; j <= ramp; ++j) {
            const uint32_t v = level[static_cast<std::size_t>(j)];
            uint32_t c = which == 3 ? (v << 16 | v << 8 | v) : v << shift;
            if (boxRow && j >= boxFrom && j < boxTo) c ^= 0xFFFFFF;
            row[1 + j] = c | cv.alphaMask;
        }
    }
    if (!p.label) return;
    const char* family = PixelFormatFamily(p.format);
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", w, h);
    for (int k = 0; k < 2; ++k) {
        const char* text = k == 0 ? family : size;
        const int length = static_cast<int>(std::strlen(text));
        if (8 * length + 4 < w && h > 25)
            DrawText(cv, w / 2 - 4 * length, k == 0 ? h / 2 - 10 : h / 2 + 2, text, kWhite, kBlack);
    }
}

// FILL: a ramp from a floor colour up to white over the whole picture in
// raster order; the floor walks through the channels as the frames go by.
void PaintFill(const Canvas& cv, const PatternParams& p) {
    const uint32_t v = static_cast<uint32_t>(p.offset % 255u), q = v / 64, d = (v & 0x3F) * 4;
    const uint32_t floorR = (q == 0 || q == 3) ? d : 0;
    const uint32_t floorG = (q == 1 || q == 3) ? d : 0;
    const uint32_t floorB = (q == 2 || q == 3) ? d : 0;
    using Wide = unsigned __int128;
    const uint64_t total = uint64_t(cv.width) * uint64_t(cv.height);
    // Pixel i (1-based, raster order) of a channel with floor f has level
    // max(f, (255 - f) * i / total). That ramp holds a value over a run of
    // pixels: `next` is the first pixel of the next run.
    struct Ramp {
        uint64_t k, total, value = 0, next = 0;
        void Start(uint64_t i) {
            value = static_cast<uint64_t>(Wide{k} * i / total);
            next = static_cast<uint64_t>((Wide{value + 1} * total + k - 1) / k);
        }
    };
    Ramp full{255, total}, floored{255 - d, total};
    full.Start(1);
    floored.Start(1);
    auto level = [&](uint32_t floor) {
        const uint64_t ramp = floor == d ? floored.value : full.value;
        return std::max(floor, static_cast<uint32_t>(ramp));
    };
    uint64_t i = 1;
    for (int y = 0; y < cv.height; ++y) {
        uint32_t* row = cv.Row(y);
        for (int x = 0; x < cv.width;) {
            const uint64_t run = std::min({full.next - i, floored.next - i, uint64_t(cv.width - x)});
            FillPixels(row + x, static_cast<std::size_t>(run),
                       (level(floorR) << 16 | level(floorG) << 8 | level(floorB)) | cv.alphaMask);
            x += static_cast<int>(run);
            i += run;
            if (i == full.next) full.Start(i);
            if (i == floored.next) floored.Start(i);
        }
    }
}

// GRID: a border of LW pixels, box lines every GW and GH pixels broken
// every 10 pixels, half-box tick marks; a moving cross when animated.
namespace grid {

// What a pixel's colour depends on, for its column k (1..W) or row j (1..H).
enum Line : uint8_t {
    kBorder = 1,     // within LW of the edge
    kBoxLine = 2,    // a multiple of GW (GH)
    kTenth = 4,      // a multiple of 10
    kOffHalf = 8,    // not a multiple of GW/2 (GH/2)
    kInside3 = 16,   // more than LW + 3 from both edges
    kInside1 = 32,   // more than LW + 1 from both edges
    kCross = 64,     // inside the moving cross's bar
};

// Flags of positions 1..n (index 0 unused).
std::vector<uint8_t> Lines(int64_t n, int64_t g, int64_t box, bool cross, int64_t crossAt) {
    std::vector<uint8_t> flags(static_cast<std::size_t>(n) + 1);
    const int64_t half = box / 2;
    int64_t inBox = 0, inHalf = 0, inTen = 0;  // k mod box, half and 10
    for (int64_t k = 1; k <= n; ++k) {
        if (++inBox == box) inBox = 0;
        if (++inHalf == half) inHalf = 0;
        if (++inTen == 10) inTen = 0;
        uint8_t f = 0;
        if (k <= g || k > n - g) f |= kBorder;
        if (inBox == 0) f |= kBoxLine;
        if (inTen == 0) f |= kTenth;
        if (inHalf != 0) f |= kOffHalf;
        if (g + 3 < k && k <= n - g - 3) f |= kInside3;
        if (g + 1 < k && k <= n - g - 1) f |= kInside1;
        if (cross && crossAt <= k && k < crossAt + g) f |= kCross;
        flags[static_cast<std::size_t>(k)] = f;
    }
    return flags;
}

uint32_t Pixel(uint8_t col, uint8_t row, bool cross, uint32_t fg, uint32_t bg) {
    if (cross && ((col & kCross) != 0) != ((row & kCross) != 0)) return fg | 0xFF000000u;
    if ((col | row) & kBorder) return fg;
    if (col & kBoxLine) return (row & kTenth) ? kBlack : fg;
    if (row & kBoxLine) return (col & kTenth) ? kBlack : fg;
    if (((row & kInside3) || (col & kOffHalf)) && ((col & kInside3) || (row & kOffHalf)))
        return (((col | row) & kOffHalf) && ((row & kInside1) || !(col & kTenth)) &&
                ((col & kInside1) || !(row & kTenth)))
                   ? bg
                   : fg;
    return fg;
}

}  // namespace grid

bool PaintGrid(const Canvas& cv, const PatternParams& p) {
    const int64_t W = cv.width, H = cv.height, g = p.lineWidth;
    const int64_t gw = p.gridWidth, gh = p.gridHeight;
    if (gw < 2 || gh < 2) return false;
    const uint32_t fg = p.foreground, bg = p.background;
    const bool cross = p.offset != 0;
    int64_t crossX = 0, crossY = 0;
    if (cross) {
        if (W - g <= 0 || H - g <= 0) return false;
        crossY = static_cast<int64_t>(p.offset % static_cast<uint64_t>(H - g));
        crossX = static_cast<int64_t>(p.offset % static_cast<uint64_t>(W - g));
    }
    const std::vector<uint8_t> columns = grid::Lines(W, g, gw, cross, crossX);
    const std::vector<uint8_t> rows = grid::Lines(H, g, gh, cross, crossY);
    // Rows with the same flags are the same: each kind is drawn once, then copied.
    int drawn[128];
    std::fill(std::begin(drawn), std::end(drawn), -1);
    for (int64_t j = 1; j <= H; ++j) {
        const int y = static_cast<int>(j - 1);
        const uint8_t rowFlags = rows[static_cast<std::size_t>(j)];
        if (drawn[rowFlags] >= 0) {
            CopyRowPart(cv, drawn[rowFlags], y, 0, cv.width);
            continue;
        }
        drawn[rowFlags] = y;
        uint32_t* row = cv.Row(y);
        for (int64_t k = 1; k <= W; ++k) row[k - 1] = grid::Pixel(columns[static_cast<std::size_t>(k)], rowFlags, cross, fg, bg);
    }
    return true;
}

// BARS, N100R (full level) and N075R (level BFh): seven colour bars of W/8
// pixels, black after them.
void PaintBars(const Canvas& cv, uint32_t level) {
    static const uint32_t kBars[7] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF};
    const uint32_t scale = level * 0x010101u;
    const int bar = cv.width / 8;
    uint32_t* first = cv.Row(0);
    for (int index = 0; index < 7; ++index)
        FillPixels(first + index * bar, static_cast<std::size_t>(bar), (kBars[index] & scale) | cv.alphaMask);
    FillPixels(first + 7 * bar, static_cast<std::size_t>(cv.width - 7 * bar), kBlack | cv.alphaMask);
    for (int y = 1; y < cv.height; ++y) CopyRowPart(cv, 0, y, 0, cv.width);
}

// The checkerboard, the border markers and a subpattern filling the canvas
// inside the border. Every subpattern but the wheel covers its rectangle, so
// the squares are painted only where they show: nowhere, the wheel's middle
// (the rows or columns its rings leave when the smaller side is odd), or
// everywhere when the border leaves no inside.
void PaintFramed(const Canvas& cv, int id) {
    const int x = 2, y = 2, w = cv.width - 4, h = cv.height - 4;
    if (w <= 0 || h <= 0) {
        PaintCheckerboard(cv);
    } else if (id == SUB_WHEEL) {
        const int rings = std::min(w, h) / 2;
        PaintCheckerboardIn(cv, x + rings, y + rings, x + w - rings, y + h - rings);
    }
    PaintBorderMarkers(cv);
    PaintSubpattern(cv, id, x, y, w, h);
}

// UBER: a grid of subpattern tiles over the checkerboard and border markers.
void PaintUber(const Canvas& cv) {
    const int W = cv.width, H = cv.height;
    int tile, band, columns, rows;
    if (W < 604 || H < 324) {
        tile = 50;
        band = (H - 24) / 50 < 4 ? 0 : 10;
        columns = std::clamp((W - 4) / 50, 0, 6);
        rows = std::clamp((H - 4 - 2 * band) / 50, 0, 4);
    } else {
        tile = 100;
        band = 10;
        columns = 6;
        rows = 3;
    }
    if (columns == 0 && rows == 0) {
        PaintFramed(cv, SUB_FQUAD);
        return;
    }
    const int gridW = columns * tile, gridH = rows * tile + 2 * band;
    const int x0 = (W - gridW) / 2, y0 = (H - gridH) / 2;
    // The tiles and bands cover the whole grid: the squares only show around it.
    PaintCheckerboardAround(cv, x0, y0, x0 + gridW, y0 + gridH);
    PaintBorderMarkers(cv);
    if (band) PaintSubpattern(cv, SUB_ALPHA, x0, y0, gridW, band);

    static const int kTop[6] = {SUB_RQUAD, SUB_GQUAD, SUB_BQUAD, SUB_CQUAD, SUB_MQUAD, SUB_YQUAD};
    static const int kLines[6] = {SUB_HLINE, SUB_VLINE, SUB_XLINE, SUB_DOTTE, SUB_HTCH1, SUB_HTCH2};
    static const int kBig[6] = {SUB_WQUAD, SUB_WHEEL, SUB_FRUIT_SET, SUB_CHILD_SET, SUB_SMEAR, SUB_XQUAD};
    // Rows 1 and 2 of the small tiles, by the number of columns.
    static const int kSmall1[6][6] = {
        {SUB_WHEEL},
        {SUB_WHEEL, SUB_SMEAR},
        {SUB_WHEEL, SUB_CHILD2, SUB_SMEAR},
        {SUB_WHEEL, SUB_FRUIT1, SUB_CHILD2, SUB_SMEAR},
        {SUB_WHEEL, SUB_FRUIT1, SUB_CHILD1, SUB_CHILD2, SUB_SMEAR},
        {SUB_WHEEL, SUB_FRUIT1, SUB_FRUIT2, SUB_CHILD1, SUB_CHILD2, SUB_SMEAR},
    };
    static const int kSmall2[6][6] = {
        {SUB_WQUAD},
        {SUB_WQUAD, SUB_XQUAD},
        {SUB_WQUAD, SUB_CHILD4, SUB_XQUAD},
        {SUB_WQUAD, SUB_FRUIT3, SUB_CHILD4, SUB_XQUAD},
        {SUB_WQUAD, SUB_FRUIT3, SUB_CHILD3, SUB_CHILD4, SUB_XQUAD},
        {SUB_WQUAD, SUB_FRUIT3, SUB_FRUIT4, SUB_CHILD3, SUB_CHILD4, SUB_XQUAD},
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            int id;
            if (rows > 1 && r == rows - 1)
                id = kLines[c];
            else if (r == 0)
                id = columns == 1 ? SUB_FQUAD : kTop[c];
            else if (tile == 100)
                id = kBig[c];
            else
                id = r == 1 ? kSmall1[columns - 1][c] : kSmall2[columns - 1][c];
            PaintSubpattern(cv, id, x0 + c * tile, y0 + band + r * tile, tile, tile);
        }
    if (band) {
        const int y = y0 + band + rows * tile;
        PaintSubpattern(cv, SUB_RAINB, x0, y, gridW, band / 2);
        PaintSubpattern(cv, SUB_GRAYS, x0, y + band / 2, gridW, band / 2);
    }
}

// Subpattern of the patterns that fill the framed canvas with one.
int SubpatternOf(int pattern) {
    // Relies on the subpattern numbers running from 0 in the same order as PAT_FQUAD to PAT_FRUIT,
    // so neither enum can be reordered alone.
    if (pattern >= PAT_FQUAD && pattern <= PAT_FRUIT) return pattern - PAT_FQUAD;
    if (pattern == PAT_CHILD) return SUB_CHILD_SET;
    return pattern;  // PAT_DOTTE .. PAT_GRAYS share their numbers
}

}  // namespace

int FindPatternName(const char* name) {
    for (int id = 1; id <= kPatternCount; ++id)
        if (EqualNoCase(name, kPatternNames[id])) return id;
    return -1;
}

const char* PatternName(int pattern) {
    return pattern >= 1 && pattern <= kPatternCount ? kPatternNames[pattern] : "";
}

bool PaintPattern(const PatternParams& p) {
    if (!p.canvas || p.width < 2 || p.height < 2 || p.width > 0x7FFFFFFF || p.height > 0x7FFFFFFF) return false;
    Canvas cv;
    cv.pixels = p.canvas;
    cv.width = static_cast<int>(p.width);
    cv.height = static_cast<int>(p.height);
    cv.alphaMask = p.alphaMask;
    switch (p.pattern) {
        case PAT_OLD: PaintOld(cv, p); return true;
        case PAT_FILL: PaintFill(cv, p); return true;
        case PAT_GRID: return PaintGrid(cv, p);
        case PAT_BARS:
        case PAT_N100R: PaintBars(cv, 0xFF); break;
        case PAT_N075R: PaintBars(cv, 0xBF); break;
        case PAT_UBER: PaintUber(cv); break;
        default:
            if (p.pattern < PAT_FQUAD || p.pattern > PAT_GRAYS) return false;
            PaintFramed(cv, SubpatternOf(p.pattern));
            break;
    }
    ScrollRows(cv, p.offset);
    return true;
}

bool PaintFrame(const PatternParams& p, uint8_t* picture, std::size_t pictureSize) {
    // The format is checked first, so a bad one leaves the canvas untouched.
    if (!IsValidPixelFormat(p.format) || !PaintPattern(p)) return false;
    // Widening before the multiplication keeps the byte count from wrapping at 32 bits where
    // size_t is wider.
    return ConvertPicture(reinterpret_cast<const uint8_t*>(p.canvas), std::size_t{p.width} * p.height * 4, kFmtARGB8888,
                          picture, pictureSize, p.format, p.width, p.height);
}

}  // namespace display
