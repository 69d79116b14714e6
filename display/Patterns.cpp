#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/Conv.h"
#include "display/PatternHelpers.h"
#include "display/PatternPainter.h"
#include "display/Subpatterns.h"
#include "value/Helper.h"

namespace display {

namespace {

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
    for (int y = 2; y < h - 2; ++y) {
        const int which = std::min((y - 2) / band, 3);  // 0 red, 1 green, 2 blue, 3 grey
        const int rowInBand = (y - 2) - which * band + 1;  // 1-based
        const bool boxRow = rowInBand < 1 + band / 3;
        uint32_t* row = cv.Row(y);
        row[0] = row[1] = row[w - 2] = row[w - 1] = kWhite | cv.alphaMask;
        for (int j = 1; j <= ramp; ++j) {
            uint32_t v = static_cast<uint32_t>(int64_t{j} * 255 / ramp);
            const uint32_t shift = which == 0 ? 16 : which == 1 ? 8 : 0;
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
    const uint32_t v = static_cast<uint32_t>(p.offset % 255), q = v / 64, d = (v & 0x3F) * 4;
    const uint32_t floorR = (q == 0 || q == 3) ? d : 0;
    const uint32_t floorG = (q == 1 || q == 3) ? d : 0;
    const uint32_t floorB = (q == 2 || q == 3) ? d : 0;
    const uint64_t total = uint64_t(cv.width) * uint64_t(cv.height);
    uint64_t i = 0;
    auto level = [&](uint32_t floor) {
        const uint32_t ramp = static_cast<uint32_t>((255 - floor) * i / total);
        return std::max(floor, ramp);
    };
    for (int y = 0; y < cv.height; ++y) {
        uint32_t* row = cv.Row(y);
        for (int x = 0; x < cv.width; ++x) {
            ++i;
            row[x] = (level(floorR) << 16 | level(floorG) << 8 | level(floorB)) | cv.alphaMask;
        }
    }
}

// GRID: a border of LW pixels, box lines every GW and GH pixels broken
// every 10 pixels, half-box tick marks; a moving cross when animated.
bool PaintGrid(const Canvas& cv, const PatternParams& p) {
    const int64_t W = cv.width, H = cv.height, g = p.lineWidth;
    const int64_t gw = p.gridWidth, gh = p.gridHeight;
    if (gw < 2 || gh < 2) return false;
    const int64_t hw = gw / 2, hh = gh / 2;
    const uint32_t fg = p.foreground, bg = p.background;
    const bool cross = p.offset != 0;
    int64_t crossX = 0, crossY = 0;
    if (cross) {
        if (W - g <= 0 || H - g <= 0) return false;
        crossY = static_cast<int64_t>(p.offset % static_cast<uint64_t>(H - g));
        crossX = static_cast<int64_t>(p.offset % static_cast<uint64_t>(W - g));
    }
    for (int64_t j = 1; j <= H; ++j) {
        uint32_t* row = cv.Row(static_cast<int>(j - 1));
        const bool inCrossRow = cross && crossY <= j && j < crossY + g;
        for (int64_t k = 1; k <= W; ++k) {
            if (cross && ((crossX <= k && k < crossX + g) != inCrossRow)) {
                row[k - 1] = fg | 0xFF000000u;
                continue;
            }
            uint32_t c;
            if (k <= g || j <= g || k > W - g || j > H - g)
                c = fg;
            else if (k % gw == 0)
                c = j % 10 == 0 ? kBlack : fg;
            else if (j % gh == 0)
                c = k % 10 == 0 ? kBlack : fg;
            else if (((g + 3 < j && j <= H - g - 3) || k % hw != 0) && ((g + 3 < k && k <= W - g - 3) || j % hh != 0))
                c = ((k % hw != 0 || j % hh != 0) && ((g + 1 < j && j <= H - g - 1) || k % 10 != 0) &&
                     ((g + 1 < k && k <= W - g - 1) || j % 10 != 0))
                        ? bg
                        : fg;
            else
                c = fg;
            row[k - 1] = c;
        }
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
    for (int x = 0; x < cv.width; ++x) {
        const int index = bar > 0 ? x / bar : 7;
        first[x] = (index < 7 ? kBars[index] & scale : kBlack) | cv.alphaMask;
    }
    for (int y = 1; y < cv.height; ++y) std::copy(first, first + cv.width, cv.Row(y));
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
    PaintCheckerboard(cv);
    PaintBorderMarkers(cv);
    if (columns == 0 && rows == 0) {
        PaintSubpattern(cv, SUB_FQUAD, 2, 2, W - 4, H - 4);
        return;
    }
    const int gridW = columns * tile, gridH = rows * tile + 2 * band;
    const int x0 = (W - gridW) / 2, y0 = (H - gridH) / 2;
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
            PaintCheckerboard(cv);
            PaintBorderMarkers(cv);
            PaintSubpattern(cv, SubpatternOf(p.pattern), 2, 2, cv.width - 4, cv.height - 4);
            break;
    }
    ScrollRows(cv, p.offset);
    return true;
}

bool PaintFrame(const PatternParams& p, uint8_t* picture, std::size_t pictureSize) {
    if (!IsValidPixelFormat(p.format) || !PaintPattern(p)) return false;
    return ConvertPicture(reinterpret_cast<const uint8_t*>(p.canvas), std::size_t{p.width} * p.height * 4, kFmtARGB8888,
                          picture, pictureSize, p.format, p.width, p.height);
}

}  // namespace display
