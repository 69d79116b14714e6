// The painters on the host canvas: the defining pixels of each pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "display/Conv.h"
#include "display/Font8x8.h"
#include "display/PatternHelpers.h"
#include "display/PatternPainter.h"
#include "display/Pictures.h"
#include "display/Subpatterns.h"

namespace {

using namespace display;  // the painters under test

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kUntouched = 0x12345678u;

struct Painted {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    bool ok = false;
    uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
};

Painted Paint(int pattern, int w, int h, uint32_t offset = 0, display::PatternParams base = {}, uint32_t before = kUntouched) {
    Painted out;
    out.w = w;
    out.h = h;
    out.px.assign(static_cast<std::size_t>(w * h), before);
    base.pattern = pattern;
    base.width = static_cast<uint32_t>(w);
    base.height = static_cast<uint32_t>(h);
    base.offset = offset;
    base.canvas = out.px.data();
    if (base.format < 0) base.format = display::kFmtR565;
    out.ok = display::PaintPattern(base);
    return out;
}

// A canvas painted with one subpattern over a known background.
Painted Sub(int id, int w, int h) {
    Painted out;
    out.w = w;
    out.h = h;
    out.px.assign(static_cast<std::size_t>(w * h), kUntouched);
    display::Canvas cv;
    cv.pixels = out.px.data();
    cv.width = w;
    cv.height = h;
    display::PaintSubpattern(cv, id, 0, 0, w, h);
    return out;
}

TEST(Font, GlyphsAreTheDrawnTable) {
    const uint8_t a[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
    EXPECT_EQ(std::memcmp(display::GlyphOf('A'), a, 8), 0);
    EXPECT_EQ(display::GlyphOf('A'), display::kFont8x8 + (65 - 32) * 8);
    EXPECT_EQ(display::GlyphOf(31), nullptr);
    EXPECT_EQ(display::GlyphOf(128), nullptr);
    // The blank is blank, every other glyph shows something, and no two visible glyphs are alike.
    std::set<std::string> seen;
    for (int c = 32; c <= 127; ++c) {
        std::string rows(reinterpret_cast<const char*>(display::GlyphOf(static_cast<unsigned char>(c))), 8);
        EXPECT_EQ(rows == std::string(8, '\0'), c == 32) << c;
        EXPECT_TRUE(seen.insert(rows).second) << "glyph " << c << " repeats another";
    }
}

TEST(Pictures, EightDifferentPicturesOfFiftyByFifty) {
    std::set<std::string> seen;
    for (display::PictureSet set : {display::PICTURES_FRUIT, display::PICTURES_CHILD})
        for (int n = 1; n <= 4; ++n) {
            const uint8_t* p = display::PictureData(set, n);
            ASSERT_NE(p, nullptr);
            std::string bytes(reinterpret_cast<const char*>(p), display::kPictureBytes);
            std::set<std::string> colours;
            for (std::size_t i = 0; i < display::kPictureBytes; i += 3) colours.insert(bytes.substr(i, 3));
            EXPECT_GE(colours.size(), 4u) << "picture " << set << "/" << n << " is nearly flat";
            EXPECT_TRUE(seen.insert(bytes).second);
        }
    EXPECT_EQ(display::PictureData(display::PICTURES_FRUIT, 0), nullptr);
    EXPECT_EQ(display::PictureData(display::PICTURES_CHILD, 5), nullptr);
}

TEST(Patterns, NamesIgnoreCase) {
    EXPECT_EQ(display::FindPatternName("uber"), display::PAT_UBER);
    EXPECT_EQ(display::FindPatternName("Grays"), display::PAT_GRAYS);
    EXPECT_EQ(display::FindPatternName("OLD"), display::PAT_OLD);
    EXPECT_EQ(display::FindPatternName("NOSUCH"), -1);
    EXPECT_EQ(display::FindPatternName(""), -1);
    EXPECT_STREQ(display::PatternName(display::PAT_CHILD), "CHILD");
}

TEST(Patterns, RefusesWhatItCannotDraw) {
    EXPECT_FALSE(Paint(display::PAT_OLD, 1, 10).ok);
    EXPECT_FALSE(Paint(0, 10, 10).ok);
    EXPECT_FALSE(Paint(30, 10, 10).ok);
    display::PatternParams grid;
    grid.gridWidth = 1;
    EXPECT_FALSE(Paint(display::PAT_GRID, 50, 50, 0, grid).ok);
    grid.gridWidth = 100;
    grid.lineWidth = 50;
    EXPECT_TRUE(Paint(display::PAT_GRID, 50, 60, 0, grid).ok);   // still: no cross on the first frame
    EXPECT_FALSE(Paint(display::PAT_GRID, 50, 60, 4, grid).ok);  // the cross would take offset mod 0
}

TEST(Bars, SevenBarsOfAnEighthThenBlack) {
    const uint32_t full[7] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF};
    for (int pattern : {display::PAT_BARS, display::PAT_N100R, display::PAT_N075R}) {
        const Painted p = Paint(pattern, 100, 6);
        ASSERT_TRUE(p.ok);
        const uint32_t level = pattern == display::PAT_N075R ? 0xBFBFBF : 0xFFFFFF;
        for (int x = 0; x < 100; ++x) {
            const uint32_t want = (x < 84 ? full[x / 12] & level : 0) | kOpaque;
            for (int y = 0; y < 6; ++y) ASSERT_EQ(p.at(x, y), want) << pattern << " x=" << x << " y=" << y;
        }
    }
    // The second frame is the first rotated left by G.
    const Painted moved = Paint(display::PAT_BARS, 100, 2, 4);
    EXPECT_EQ(moved.at(7, 0), 0xFFFFFFFFu);   // old x 11: white
    EXPECT_EQ(moved.at(8, 0), 0xFFFFFF00u);   // old x 12: yellow
    EXPECT_EQ(moved.at(95, 1), kOpaque);      // old x 99: black
    EXPECT_EQ(moved.at(96, 1), 0xFFFFFFFFu);  // old x 0 wrapped round
}


TEST(Old, FrameRampsBandsAndTheInvertedBox) {
    display::PatternParams noLabel;
    noLabel.label = false;
    const int w = 104, h = 44;  // 100 ramp pixels, bands of 10 rows
    const Painted p = Paint(display::PAT_OLD, w, h, 0, noLabel);
    ASSERT_TRUE(p.ok);
    const uint32_t white = 0xFFFFFFFFu;
    for (int x = 0; x < w; ++x)
        for (int y : {0, 1, h - 2, h - 1}) ASSERT_EQ(p.at(x, y), white) << x << "," << y;
    for (int y = 2; y < h - 2; ++y)
        for (int x : {0, 1, w - 2, w - 1}) ASSERT_EQ(p.at(x, y), white) << x << "," << y;
    // Ramp pixel j (x = j + 1) has level j*255/100; bands red, green, blue, then grey.
    struct Band { int row; uint32_t perLevel; } bands[] = {{2, 0x10000}, {12, 0x100}, {22, 1}, {32, 0x10101}, {36, 0x10101}};
    for (const Band& b : bands) {
        const int row = b.row + 5;  // below the box rows
        EXPECT_EQ(p.at(2, row), (255 * 1 / 100) * b.perLevel | kOpaque) << b.row;
        EXPECT_EQ(p.at(51, row), (255 * 50 / 100) * b.perLevel | kOpaque) << b.row;
        EXPECT_EQ(p.at(101, row), 255 * b.perLevel | kOpaque) << b.row;
    }
    // The box: ramp pixels 46..55 (W*9/20 for W/10) in the first c/3 = 3 rows of every band.
    for (int bandTop : {2, 12, 22, 32}) {
        const uint32_t per = bandTop == 2 ? 0x10000 : bandTop == 12 ? 0x100 : bandTop == 22 ? 1 : 0x10101;
        for (int y = bandTop; y < bandTop + 4; ++y)
            for (int j : {45, 46, 55, 56}) {
                const uint32_t level = static_cast<uint32_t>(j * 255 / 100) * per;
                const bool inverted = y < bandTop + 3 && j >= 46 && j < 56;
                EXPECT_EQ(p.at(j + 1, y), (inverted ? level ^ 0xFFFFFF : level) | kOpaque)
                    << "band " << bandTop << " row " << y << " j " << j;
            }
    }
}

TEST(Old, LabelsShowTheFormatFamilyAndTheSize) {
    display::PatternParams labelled;
    labelled.label = true;
    labelled.format = display::kFmtR565;
    const int w = 200, h = 60;
    const Painted p = Paint(display::PAT_OLD, w, h, 0, labelled);
    ASSERT_TRUE(p.ok);
    // "200x60" is 6 characters: its cells begin at x = 100 - 24, y = 32; white on
    // black without the alpha mask.
    const std::string size = "200x60";
    const std::string family = display::PixelFormatFamily(display::kFmtR565);
    auto checkText = [&](const std::string& text, int x0, int y0) {
        for (std::size_t c = 0; c < text.size(); ++c) {
            const uint8_t* glyph = display::GlyphOf(static_cast<unsigned char>(text[c]));
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 8; ++column) {
                    const bool set = glyph[row] & (0x80 >> column);
                    ASSERT_EQ(p.at(x0 + static_cast<int>(c) * 8 + column, y0 + row), set ? 0xFFFFFFu : 0u)
                        << text << " char " << c << " row " << row << " column " << column;
                }
        }
    };
    checkText(size, w / 2 - 4 * static_cast<int>(size.size()), h / 2 + 2);
    checkText(family, w / 2 - 4 * static_cast<int>(family.size()), h / 2 - 10);
    // Too narrow for the text, or too low: no labels at all.
    const Painted narrow = Paint(display::PAT_OLD, 40, 60, 0, labelled);
    const Painted low = Paint(display::PAT_OLD, 200, 25, 0, labelled);
    for (const Painted* q : {&narrow, &low})
        for (uint32_t v : q->px) ASSERT_NE(v & kOpaque, 0u) << "a label pixel was drawn";
}

TEST(Old, NothingIsDrawnAtFourPixelsOrLess) {
    const Painted p = Paint(display::PAT_OLD, 4, 30);
    EXPECT_TRUE(p.ok);
    for (uint32_t v : p.px) ASSERT_EQ(v, kUntouched);
}

TEST(Fill, RampsFromTheFloorToWhiteInRasterOrder) {
    const Painted first = Paint(display::PAT_FILL, 16, 16);
    EXPECT_EQ(first.at(0, 0), kOpaque);                 // 255 * 1 / 256 = 0
    EXPECT_EQ(first.at(15, 15), 0xFFFFFFFFu);           // the last pixel is white
    EXPECT_EQ(first.at(0, 8), 0x808080u | kOpaque);     // pixel 129: 255 * 129 / 256 = 128
    // Offset 100: v 100, q 1, d 36*4 = 144: green never drops below 144.
    const Painted later = Paint(display::PAT_FILL, 16, 16, 100);
    EXPECT_EQ(later.at(0, 0), 0x009000u | kOpaque);
    EXPECT_EQ(later.at(15, 15), 0xFFFF90FFu);  // max(144, 111 * 256 / 256)
}

TEST(Grid, BorderBoxLinesTicksAndBackground) {
    display::PatternParams p;
    p.foreground = 0x00FF00;
    p.background = 0x000040;
    p.gridWidth = 20;
    p.gridHeight = 30;
    p.lineWidth = 2;
    const Painted g = Paint(display::PAT_GRID, 100, 90, 0, p);
    ASSERT_TRUE(g.ok);
    const uint32_t fg = 0x00FF00, bg = 0x000040;  // stored without the alpha mask
    // Pixel (x, y) is column k = x + 1, row j = y + 1.
    struct Case { int k, j; uint32_t want; const char* why; } cases[] = {
        {1, 50, fg, "left border"},        {2, 50, fg, "left border, second pixel"},
        {99, 50, fg, "right border"},      {50, 90, fg, "bottom border"},
        {20, 15, fg, "box line k = GW"},   {20, 20, 0, "box line broken where j mod 10 = 0"},
        {33, 30, fg, "box line j = GH"},   {30, 30, 0, "box line broken where k mod 10 = 0"},
        {33, 34, bg, "inside a box"},      {10, 35, bg, "half-box column away from the border"},
        {10, 5, fg, "tick: half-box column near the top border"},
        {5, 15, fg, "tick: half-box row near the left border"},
        {11, 4, bg, "beside the top border, off the marks"},
    };
    for (const Case& c : cases) EXPECT_EQ(g.at(c.k - 1, c.j - 1), c.want) << c.why << " (k " << c.k << ", j " << c.j << ")";
    // On the row just inside the border (j = g + 1 = 3) every tenth column is a mark.
    EXPECT_EQ(g.at(9, 2), fg);
    EXPECT_EQ(g.at(8, 2), bg);
}

TEST(Grid, AnimatedFramesDrawAMovingCross) {
    display::PatternParams p;
    p.foreground = 0xFF0000;
    p.background = 0x000000;
    p.lineWidth = 3;
    const Painted g = Paint(display::PAT_GRID, 100, 80, 25, p);
    ASSERT_TRUE(g.ok);
    // Bands: columns l = 25 mod 97 = 25 .. 27, rows h = 25 mod 77 = 25 .. 27 (1-based).
    EXPECT_EQ(g.at(24, 50), 0xFFFF0000u);  // column band only
    EXPECT_EQ(g.at(50, 26), 0xFFFF0000u);  // row band only
    EXPECT_EQ(g.at(25, 25), 0u);           // in both: the grid shows through (background)
    EXPECT_EQ(g.at(28, 50), 0u);           // beside the band
}

TEST(Frame, CheckerboardAndBorderMarkers) {
    const int w = 130, h = 120;
    const Painted p = Paint(display::PAT_WQUAD, w, h);
    ASSERT_TRUE(p.ok);
    const uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, grey = 0xFF808080u;
    // Corners red, then green and blue clockwise from each corner.
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {w - 1, 0}, {w - 2, 1}, {w - 1, h - 1}, {0, h - 2}})
        EXPECT_EQ(p.at(x, y), red) << x << "," << y;
    EXPECT_EQ(p.at(2, 0), green);
    EXPECT_EQ(p.at(5, 1), blue);
    EXPECT_EQ(p.at(w - 1, 3), green);
    EXPECT_EQ(p.at(w - 2, 4), blue);
    EXPECT_EQ(p.at(w - 4, h - 1), green);
    EXPECT_EQ(p.at(w - 6, h - 2), blue);
    EXPECT_EQ(p.at(0, h - 3), green);
    EXPECT_EQ(p.at(1, h - 5), blue);
    // Grey marks: one on the top edge, two on the right, three on the bottom, four on the left.
    auto greys = [&](auto pixel, int length) {
        int n = 0;
        for (int t = 6; t < length - 6; ++t) n += pixel(t) == grey && pixel(t + 1) == grey && pixel(t - 1) != grey;
        return n;
    };
    EXPECT_EQ(greys([&](int t) { return p.at(t, 0); }, w), 1);
    EXPECT_EQ(greys([&](int t) { return p.at(w - 1, t); }, h), 2);
    EXPECT_EQ(greys([&](int t) { return p.at(t, h - 1); }, w), 3);
    EXPECT_EQ(greys([&](int t) { return p.at(0, t); }, h), 4);
    EXPECT_EQ(p.at(8, 1), grey);
    EXPECT_EQ(p.at(w - 1, 13), grey);
    EXPECT_EQ(p.at(w - 17, h - 1), grey);
    EXPECT_EQ(p.at(0, h - 21), grey);
    EXPECT_EQ(p.at(0, h - 23), white);
    // The subpattern fills (2, 2, W-4, H-4): WQUAD's right half from x 65, lower half from y 60.
    EXPECT_EQ(p.at(2, 2), white);
    EXPECT_EQ(p.at(64, 2), white);
    EXPECT_EQ(p.at(65, 2), 0xFFC0C0C0u);
    EXPECT_EQ(p.at(2, 60), 0xFF808080u);
    EXPECT_EQ(p.at(127, 117), 0xFF404040u);
}

TEST(Frame, CheckerboardHasACornerOnTheCentre) {
    Painted p;
    p.w = 130;
    p.h = 120;
    p.px.assign(130 * 120, kUntouched);
    display::Canvas cv{p.px.data(), 130, 120, kOpaque};
    display::PaintCheckerboard(cv);
    // Squares start at x = 65 mod 50 - 50 = -35 and y = 60 mod 50 - 50 = -40.
    // Square (g, l) is black when g and l have the same parity, else grey l+1.
    EXPECT_EQ(p.at(0, 0), kOpaque);                    // (0, 0)
    EXPECT_EQ(p.at(14, 9), kOpaque);                   // still (0, 0)
    EXPECT_EQ(p.at(15, 0), 0x010101u | kOpaque);       // (1, 0)
    EXPECT_EQ(p.at(0, 10), 0x020202u | kOpaque);       // (0, 1)
    // The centre (65, 60) is a corner of four squares.
    EXPECT_EQ(p.at(65, 60), kOpaque);                  // (2, 2)
    EXPECT_EQ(p.at(64, 60), 0x030303u | kOpaque);      // (1, 2)
    EXPECT_EQ(p.at(65, 59), 0x020202u | kOpaque);      // (2, 1)
    EXPECT_EQ(p.at(64, 59), kOpaque);                  // (1, 1)
}

TEST(Frame, EveryPixelIsPaintedAndTheSquaresShowWhereNothingCoversThem) {
    // The squares are painted only where no tile will cover them, so every
    // pattern must paint every pixel: what the canvas held before never
    // shows. A wheel whose smaller inside side is odd leaves its middle row
    // or column to the squares.
    const std::pair<int, int> sizes[] = {{5, 5}, {9, 6}, {31, 64}, {130, 121}, {320, 240}, {604, 324}, {801, 481}};
    for (int pattern = 1; pattern <= display::kPatternCount; ++pattern)
        for (auto [w, h] : sizes) {
            const Painted a = Paint(pattern, w, h);
            const Painted b = Paint(pattern, w, h, 0, {}, 0);
            ASSERT_TRUE(a.px == b.px) << display::PatternName(pattern) << " " << w << "x" << h;
        }
    struct Middle { int w, h, x0, y0, x1, y1; } middles[] = {
        {130, 121, 60, 60, 70, 61},  // inside 126 x 117: 58 rings leave 10 x 1
        {31, 64, 15, 15, 16, 49},    // inside 27 x 60: 13 rings leave 1 x 34
    };
    for (const Middle& m : middles) {
        const Painted wheel = Paint(display::PAT_WHEEL, m.w, m.h);
        std::vector<uint32_t> squares(static_cast<std::size_t>(m.w * m.h), kUntouched);
        display::PaintCheckerboard(display::Canvas{squares.data(), m.w, m.h, kOpaque});
        for (int y = m.y0 - 1; y <= m.y1; ++y)
            for (int x = m.x0 - 1; x <= m.x1; ++x) {
                const bool middle = x >= m.x0 && x < m.x1 && y >= m.y0 && y < m.y1;
                EXPECT_EQ(wheel.at(x, y) == squares[static_cast<std::size_t>(y * m.w + x)], middle) << x << "," << y;
            }
    }
}

TEST(Frame, ScrollRotatesEveryRowByTheOffsetModuloTheWidth) {
    for (int w : {2, 5, 8})
        for (uint64_t offset : {uint64_t{0}, uint64_t{1}, uint64_t{3}, uint64_t{4}, uint64_t{6}, uint64_t{7}, (uint64_t{1} << 32) + 5}) {
            std::vector<uint32_t> px(static_cast<std::size_t>(w * 3));
            for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i);
            std::vector<uint32_t> want = px;
            for (int y = 0; y < 3; ++y)
                std::rotate(want.begin() + y * w, want.begin() + y * w + static_cast<int>(offset % static_cast<uint64_t>(w)),
                            want.begin() + (y + 1) * w);
            display::ScrollRows(display::Canvas{px.data(), w, 3, kOpaque}, offset);
            EXPECT_EQ(px, want) << w << " " << offset;
        }
}

uint32_t PicturePixel(display::PictureSet set, int n, int i, int j) {
    const uint8_t* p = PictureData(set, n) + (j * display::kPictureSize + i) * 3;
    return kOpaque | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

// True when the 50 x 50 area at (x, y) is picture n of the set.
bool ShowsPicture(const Painted& p, int x, int y, display::PictureSet set, int n) {
    for (int j = 0; j < display::kPictureSize; ++j)
        for (int i = 0; i < display::kPictureSize; ++i)
            if (p.at(x + i, y + j) != PicturePixel(set, n, i, j)) return false;
    return true;
}

TEST(Uber, LargeTilesOnAPanelOf800x480) {
    const Painted p = Paint(display::PAT_UBER, 800, 480);
    ASSERT_TRUE(p.ok);
    // Grid 600 x 320 centred: x0 100, y0 80; ALPHA band, three rows of tiles from y 90, RAINB and GRAYS strips.
    EXPECT_EQ(p.at(100, 80), 0xFFFFFFFFu);
    EXPECT_EQ(p.at(699, 89), 0xFFFFFFFFu);
    const uint32_t topLeft[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(p.at(100 + 100 * c, 90), topLeft[c] | kOpaque) << c;
        EXPECT_EQ(p.at(199 + 100 * c, 189), (topLeft[c] & 0x404040) | kOpaque) << c;
    }
    EXPECT_EQ(p.at(100, 190), 0xFFFFFFFFu);  // WQUAD
    EXPECT_EQ(p.at(201, 190), 0xFFFF0300u);  // WHEEL: step 1 of 400 on the outer ring
    EXPECT_TRUE(ShowsPicture(p, 300, 190, display::PICTURES_FRUIT, 1));
    EXPECT_TRUE(ShowsPicture(p, 350, 190, display::PICTURES_FRUIT, 2));
    EXPECT_TRUE(ShowsPicture(p, 300, 240, display::PICTURES_FRUIT, 3));
    EXPECT_TRUE(ShowsPicture(p, 450, 240, display::PICTURES_CHILD, 4));
    EXPECT_EQ(p.at(500, 190), 0xE10000u | kOpaque);  // SMEAR: (15-0)*(15-0) red
    EXPECT_EQ(p.at(601, 190), 0x800000u | kOpaque);  // XQUAD beside its diagonal
    // The line row: HLINE, VLINE, XLINE, DOTTE, HTCH1, HTCH2.
    EXPECT_EQ(p.at(100, 290), 0xFFFFFFFFu);
    EXPECT_EQ(p.at(101, 290), kOpaque);
    EXPECT_EQ(p.at(201, 290), 0xFFFFFFFFu);
    EXPECT_EQ(p.at(200, 291), kOpaque);
    EXPECT_EQ(p.at(401, 291), kOpaque);
    EXPECT_EQ(p.at(402, 292), 0xFFFFFFFFu);
    EXPECT_EQ(p.at(100, 390), 0xFFFF0000u);  // RAINB starts red
    EXPECT_EQ(p.at(100, 395), 0xFFFFFFFFu);  // GRAYS starts white ...
    EXPECT_EQ(p.at(699, 399), kOpaque);      // ... and ends black
    // Outside the grid: checkerboard and border.
    EXPECT_EQ(p.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(p.at(50, 240), 0x060606u | kOpaque);  // square (2, 5) of squares from (-50, -10)
    EXPECT_EQ(p.at(750, 440) & kOpaque, kOpaque);
}

TEST(Uber, SmallTilesOnAPanelOf320x240) {
    const Painted p = Paint(display::PAT_UBER, 320, 240);
    ASSERT_TRUE(p.ok);
    // 6 x 4 tiles of 50 with bands of 10: grid 300 x 220 at (10, 10).
    EXPECT_EQ(p.at(10, 10), 0xFFFFFFFFu);    // ALPHA
    EXPECT_EQ(p.at(10, 20), 0xFFFF0000u);    // RQUAD
    EXPECT_EQ(p.at(260, 20), 0xFFFFFF00u);   // YQUAD
    EXPECT_EQ(p.at(11, 70), 0xFFFF0700u);    // WHEEL: step 1 of 200
    EXPECT_TRUE(ShowsPicture(p, 60, 70, display::PICTURES_FRUIT, 1));
    EXPECT_TRUE(ShowsPicture(p, 110, 70, display::PICTURES_FRUIT, 2));
    EXPECT_TRUE(ShowsPicture(p, 160, 70, display::PICTURES_CHILD, 1));
    EXPECT_TRUE(ShowsPicture(p, 210, 70, display::PICTURES_CHILD, 2));
    EXPECT_EQ(p.at(260, 70), 0xE10000u | kOpaque);  // SMEAR
    EXPECT_EQ(p.at(10, 120), 0xFFFFFFFFu);   // WQUAD
    EXPECT_TRUE(ShowsPicture(p, 60, 120, display::PICTURES_FRUIT, 3));
    EXPECT_TRUE(ShowsPicture(p, 110, 120, display::PICTURES_FRUIT, 4));
    EXPECT_TRUE(ShowsPicture(p, 160, 120, display::PICTURES_CHILD, 3));
    EXPECT_TRUE(ShowsPicture(p, 210, 120, display::PICTURES_CHILD, 4));
    EXPECT_EQ(p.at(261, 120), 0x800000u | kOpaque);  // XQUAD
    EXPECT_EQ(p.at(10, 170), 0xFFFFFFFFu);   // HLINE
    EXPECT_EQ(p.at(11, 170), kOpaque);
    EXPECT_EQ(p.at(10, 220), 0xFFFF0000u);   // RAINB
    EXPECT_EQ(p.at(10, 225), 0xFFFFFFFFu);   // GRAYS
}

TEST(Uber, FewerColumnsAndRows) {
    // Two columns, four rows: RQUAD GQUAD / WHEEL SMEAR / WQUAD XQUAD / HLINE VLINE at x0 5, y0 10.
    const Painted two = Paint(display::PAT_UBER, 110, 240);
    EXPECT_EQ(two.at(55, 20), 0xFF00FF00u);
    EXPECT_EQ(two.at(55, 70), 0xE10000u | kOpaque);
    EXPECT_EQ(two.at(56, 120), 0x800000u | kOpaque);
    EXPECT_EQ(two.at(56, 170), 0xFFFFFFFFu);  // VLINE: row 0 lit everywhere
    EXPECT_EQ(two.at(56, 171), kOpaque);
    // One column without bands ((130-24)/50 < 4): FQUAD, then the line row at y0 15.
    const Painted one = Paint(display::PAT_UBER, 60, 130);
    EXPECT_EQ(one.at(5, 15), 0xFFFF0000u);
    EXPECT_EQ(one.at(30, 15), 0xFF00FF00u);
    EXPECT_EQ(one.at(5, 65), 0xFFFFFFFFu);
    EXPECT_EQ(one.at(6, 65), kOpaque);
    // No tile fits: FQUAD fills the framed canvas.
    const Painted none = Paint(display::PAT_UBER, 40, 40);
    EXPECT_EQ(none.at(2, 2), 0xFFFF0000u);
    EXPECT_EQ(none.at(20, 2), 0xFF00FF00u);
    EXPECT_EQ(none.at(2, 20), 0xFF0000FFu);
    EXPECT_EQ(none.at(37, 37), 0xFFFFFFFFu);
    // Later frames scroll.
    const Painted moved = Paint(display::PAT_UBER, 320, 240, 54);
    EXPECT_TRUE(ShowsPicture(moved, 6, 70, display::PICTURES_FRUIT, 1));
}

TEST(Subpatterns, HueWalksTheSixSextants) {
    struct Case { int64_t a; uint32_t want; } cases[] = {
        {0, 0xFFFF0000}, {6, 0xFFFFC000}, {10, 0xFFBFFF00}, {16, 0xFF00FF00}, {32, 0xFF0000FF}, {40, 0xFFFF00FF},
        {47, 0xFFFF001F},
    };
    for (const Case& c : cases) EXPECT_EQ(display::Hue(c.a, 48, 0xFF), c.want) << c.a;
    EXPECT_EQ(display::Hue(0, 48, 0x12), 0x12FF0000u);
}

TEST(Subpatterns, HueRunsAreHueOnBothSidesOfTheFixedPointLimit) {
    // A run steps the hue in 32-bit fixed point while position x total stays
    // below 2^32 (totals up to 65536 over the whole circle) and walks the
    // quotient beyond; both ways, up and down, give Hue's colours. 67891 is
    // the smallest total whose circle fixed point alone would get wrong.
    for (int64_t b : {1, 2, 3, 7, 48, 1535, 1536, 1537, 2560, 65535, 65536, 65537, 67891}) {
        const std::size_t n = static_cast<std::size_t>(b);
        std::vector<uint32_t> up(n), down(n);
        display::HueRun(up.data(), 1, static_cast<int>(b), 0, b, false, 0xFF000000u);
        display::HueRun(down.data() + n - 1, -1, static_cast<int>(b), b - 1, b, true, 0);
        for (std::size_t s = 0; s < n; ++s) {
            ASSERT_EQ(up[s], display::Hue(static_cast<int64_t>(s), b, 0xFF)) << s << " of " << b;
            ASSERT_EQ(down[s], display::Hue(static_cast<int64_t>(s), b, 0)) << s << " of " << b;
        }
    }
    // Past the end of the circle the last sextant's formula goes on.
    uint32_t past[10];
    display::HueRun(past, 1, 10, 43, 48, false, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(past[i], display::Hue(43 + i, 48, 0)) << 43 + i;
}

TEST(Subpatterns, XQuadHasABlackCentreAndWhiteDiagonals) {
    const Painted p = Sub(display::SUB_XQUAD, 60, 40);
    // m = 40, diagonals start at x 10: (10 + t, t) and (10 + t, 39 - t).
    EXPECT_EQ(p.at(10, 0), 0xFFFFFFFFu);
    EXPECT_EQ(p.at(49, 39), 0xFFFFFFFFu);
    EXPECT_EQ(p.at(10, 39), 0xFFFFFFFFu);
    EXPECT_EQ(p.at(9, 0), 0x800000u | kOpaque);
    EXPECT_EQ(p.at(59, 0), 0x008000u | kOpaque);
    EXPECT_EQ(p.at(0, 39), 0x000080u | kOpaque);
    EXPECT_EQ(p.at(59, 39), 0x808080u | kOpaque);
    EXPECT_EQ(p.at(12, 8), kOpaque);   // inside (12, 8) .. (48, 32)
    EXPECT_EQ(p.at(47, 31), kOpaque);
    EXPECT_EQ(p.at(11, 8), 0x800000u | kOpaque);
}

TEST(Subpatterns, WheelRingsFadeInward) {
    const Painted p = Sub(display::SUB_WHEEL, 20, 10);
    // Ring 0 is 60 steps: top edge 0..19, right edge 20..29, bottom 30..49, left 50..59.
    // Corners are reached twice; the later step wins, so (0, 0) holds step 59.
    EXPECT_EQ(p.at(1, 0), 0xFFFF1900u);   // step 1: f = 1536 / 60 = 25
    EXPECT_EQ(p.at(19, 5), 0xFF00FF80u);  // step 25: sextant 2, f 128
    EXPECT_EQ(p.at(0, 0), 0xFFFF0019u);   // step 59: sextant 5, f 230
    // Five rings cover the whole tile.
    for (uint32_t v : p.px) ASSERT_NE(v, kUntouched);
}

TEST(Subpatterns, WheelIsItsRingsWalkedOneByOne) {
    // The wheel is painted row by row in fixed-point hue steps when its outer
    // ring has fewer than 65536 positions and ring by ring beyond; both give
    // the rings walked pixel by pixel, each side over the corner before it.
    for (auto [w, h] : {std::pair{20, 10}, {31, 17}, {8, 33}, {32760, 6}, {32765, 6}}) {
        const Painted p = Sub(display::SUB_WHEEL, w, h);
        std::vector<uint32_t> want(p.px.size(), kUntouched);
        const Canvas cv{want.data(), w, h, kOpaque};
        const int rings = std::min(w, h) / 2;
        for (int t = 0; t < rings; ++t) {
            const int rw = w - 2 * t, rh = h - 2 * t, x1 = t + rw - 1, y1 = t + rh - 1;
            const int64_t n = 2 * (int64_t{rw} + rh);
            const uint32_t alpha = static_cast<uint32_t>(255 - t * 256 / rings);
            int64_t s = 0;
            for (int i = 0; i < rw; ++i) cv.Plot(t + i, t, display::Hue(s++, n, alpha));
            for (int i = 0; i < rh; ++i) cv.Plot(x1, t + i, display::Hue(s++, n, alpha));
            for (int i = 0; i < rw; ++i) cv.Plot(x1 - i, y1, display::Hue(s++, n, alpha));
            for (int i = 0; i < rh; ++i) cv.Plot(t, y1 - i, display::Hue(s++, n, alpha));
        }
        EXPECT_TRUE(p.px == want) << w << "x" << h;
    }
}

TEST(Subpatterns, SmearDotsLinesAndHatches) {
    const Painted smear = Sub(display::SUB_SMEAR, 32, 32);
    EXPECT_EQ(smear.at(0, 0), 0xE10000u | kOpaque);
    EXPECT_EQ(smear.at(31, 0), 0x00E100u | kOpaque);   // c 15, d 0: G 225
    EXPECT_EQ(smear.at(31, 31), 0x0000E1u | kOpaque);  // c 15, d 15: B 225
    // Lit pixels: white on the left half, grey on the right; the lower half is coarser.
    const uint32_t W = 0xFFFFFFFFu, G = 0xFF808080u, K = kOpaque;
    struct Case { int id, x, y; uint32_t want; } cases[] = {
        {display::SUB_DOTTE, 0, 0, W}, {display::SUB_DOTTE, 1, 0, K}, {display::SUB_DOTTE, 2, 2, W}, {display::SUB_DOTTE, 14, 0, G},
        {display::SUB_DOTTE, 1, 10, W}, {display::SUB_DOTTE, 2, 10, K}, {display::SUB_DOTTE, 1, 12, K}, {display::SUB_DOTTE, 4, 15, W},
        {display::SUB_HTCH1, 1, 1, W}, {display::SUB_HTCH1, 1, 0, K}, {display::SUB_HTCH1, 2, 12, W}, {display::SUB_HTCH1, 2, 10, K},
        {display::SUB_HTCH2, 3, 3, W}, {display::SUB_HTCH2, 4, 0, K}, {display::SUB_HTCH2, 7, 17, W}, {display::SUB_HTCH2, 8, 10, K},
        {display::SUB_HLINE, 2, 3, W}, {display::SUB_HLINE, 3, 3, K}, {display::SUB_HLINE, 4, 11, W}, {display::SUB_HLINE, 2, 11, K},
        {display::SUB_VLINE, 3, 2, W}, {display::SUB_VLINE, 3, 3, K}, {display::SUB_VLINE, 3, 14, W}, {display::SUB_VLINE, 3, 12, K},
        {display::SUB_XLINE, 3, 2, W}, {display::SUB_XLINE, 2, 3, W}, {display::SUB_XLINE, 3, 3, K}, {display::SUB_XLINE, 2, 12, K},
        {display::SUB_XLINE, 16, 11, G},
    };
    for (const Case& c : cases) EXPECT_EQ(Sub(c.id, 20, 20).at(c.x, c.y), c.want) << c.id << " at " << c.x << "," << c.y;
}

TEST(Subpatterns, AlphaTileIsOpaqueWhiteRainbowAndGrays) {
    for (uint32_t v : Sub(display::SUB_ALPHA, 300, 20).px) ASSERT_EQ(v, 0xFFFFFFFFu);
    const Painted rainbow = Sub(display::SUB_RAINB, 60, 4);
    EXPECT_EQ(rainbow.at(0, 3), 0xFFFF0000u);
    EXPECT_EQ(rainbow.at(20, 0), 0xFF00FF00u);  // a = 20 of 60: sextant 2, f 0
    const Painted grays = Sub(display::SUB_GRAYS, 64, 2);
    EXPECT_EQ(grays.at(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(grays.at(1, 1), 0xFFFBFBFBu);  // 255 - 256/64
    EXPECT_EQ(grays.at(63, 0), 0xFF030303u);
}

TEST(Subpatterns, FruitAndChildSetsRepeatEveryHundredPixels) {
    const Painted set = Sub(display::SUB_CHILD_SET, 150, 150);
    EXPECT_TRUE(ShowsPicture(set, 0, 0, display::PICTURES_CHILD, 1));
    EXPECT_TRUE(ShowsPicture(set, 50, 0, display::PICTURES_CHILD, 2));
    EXPECT_TRUE(ShowsPicture(set, 0, 50, display::PICTURES_CHILD, 3));
    EXPECT_TRUE(ShowsPicture(set, 50, 50, display::PICTURES_CHILD, 4));
    EXPECT_TRUE(ShowsPicture(set, 100, 100, display::PICTURES_CHILD, 1));
    const Painted single = Sub(display::SUB_FRUIT3, 100, 60);
    EXPECT_TRUE(ShowsPicture(single, 50, 0, display::PICTURES_FRUIT, 3));
    EXPECT_EQ(single.at(0, 50), PicturePixel(display::PICTURES_FRUIT, 3, 0, 0));
}

}  // namespace
