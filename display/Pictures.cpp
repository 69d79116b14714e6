#include "display/Pictures.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace display {

// The eight pictures are VORN's own: drawn here from circles, boxes,
// triangles and thick lines in integer arithmetic, so that every build
// produces the same bytes. No outside image went into them.
namespace {

struct Rgb {
    uint8_t r, g, b;
};

using Picture = std::array<uint8_t, kPictureBytes>;

class Drawing {
public:
    explicit Drawing(Picture& p) : p_(p) {}

    void Dot(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= kPictureSize || y >= kPictureSize) return;
        uint8_t* px = &p_[static_cast<std::size_t>((y * kPictureSize + x) * 3)];
        px[0] = c.r;
        px[1] = c.g;
        px[2] = c.b;
    }
    void Fill(Rgb c) { Box(0, 0, kPictureSize, kPictureSize, c); }
    // x0 <= x < x1, y0 <= y < y1.
    void Box(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Dot(x, y, c);
    }
    // Ellipse with radii rx, ry around (cx, cy).
    void Oval(int cx, int cy, int rx, int ry, Rgb c) {
        for (int y = cy - ry; y <= cy + ry; ++y)
            for (int x = cx - rx; x <= cx + rx; ++x) {
                const long dx = x - cx, dy = y - cy;
                if (dx * dx * ry * ry + dy * dy * rx * rx <= long{rx} * rx * ry * ry) Dot(x, y, c);
            }
    }
    void Disc(int cx, int cy, int r, Rgb c) { Oval(cx, cy, r, r, c); }
    // Ring between radius r - width (exclusive) and r.
    void Ring(int cx, int cy, int r, int width, Rgb c) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 <= r * r && d2 > (r - width) * (r - width)) Dot(x, y, c);
            }
    }
    // A line of the given thickness (a disc stamped along it).
    void Line(int x0, int y0, int x1, int y1, int thickness, Rgb c) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        const int r = thickness / 2;
        for (int s = 0; s <= steps; ++s) {
            const int x = steps ? x0 + (x1 - x0) * s / steps : x0;
            const int y = steps ? y0 + (y1 - y0) * s / steps : y0;
            if (r == 0)
                Dot(x, y, c);
            else
                Disc(x, y, r, c);
        }
    }
    // Triangle with a horizontal base from (x0, yBase) to (x1, yBase) and its apex at (ax, ay), ay < yBase.
    void Roof(int x0, int x1, int yBase, int ax, int ay, Rgb c) {
        for (int y = ay; y <= yBase; ++y) {
            const int left = ax + (x0 - ax) * (y - ay) / (yBase - ay);
            const int right = ax + (x1 - ax) * (y - ay) / (yBase - ay);
            for (int x = left; x <= right; ++x) Dot(x, y, c);
        }
    }
    // Darkens the pixels of colour `match` that lie below and right of the
    // line x + y = threshold, giving a round fruit its shadow side.
    void Shade(Rgb match, int threshold, Rgb dark) {
        for (int y = 0; y < kPictureSize; ++y)
            for (int x = 0; x < kPictureSize; ++x) {
                uint8_t* px = &p_[static_cast<std::size_t>((y * kPictureSize + x) * 3)];
                if (px[0] == match.r && px[1] == match.g && px[2] == match.b && x + y > threshold) Dot(x, y, dark);
            }
    }

private:
    Picture& p_;
};

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr Rgb kSky{150, 205, 250}, kGrass{60, 170, 50}, kSun{255, 220, 0};
constexpr Rgb kLeaf{40, 150, 40}, kStem{110, 70, 30};

// FRUIT 1: a red apple with stem and leaf on cream.
void DrawApple(Drawing& d) {
    d.Fill({255, 246, 220});
    const Rgb red{215, 25, 30};
    d.Disc(19, 29, 15, red);
    d.Disc(31, 29, 15, red);
    d.Shade(red, 62, {160, 15, 20});
    d.Disc(16, 22, 3, {250, 140, 140});  // highlight
    d.Line(25, 15, 27, 5, 2, kStem);
    d.Oval(33, 9, 6, 3, kLeaf);
}

// FRUIT 2: two cherries on one stalk over pale blue.
void DrawCherries(Drawing& d) {
    d.Fill({215, 235, 255});
    d.Line(15, 33, 28, 6, 2, kStem);
    d.Line(35, 35, 28, 6, 2, kStem);
    d.Oval(35, 8, 7, 3, kLeaf);
    const Rgb cherry{170, 0, 35};
    d.Disc(14, 37, 9, cherry);
    d.Disc(35, 38, 9, cherry);
    d.Disc(11, 34, 2, {240, 120, 140});
    d.Disc(32, 35, 2, {240, 120, 140});
}

// FRUIT 3: a slice of orange with its segments, on white.
void DrawOrangeSlice(Drawing& d) {
    d.Fill(kWhite);
    const int c = 25;
    d.Disc(c, c, 22, {240, 130, 0});   // peel
    d.Disc(c, c, 19, {255, 245, 210}); // pith
    d.Disc(c, c, 17, {255, 165, 30});  // flesh
    for (int y = c - 17; y <= c + 17; ++y)
        for (int x = c - 17; x <= c + 17; ++x) {
            const int dx = x - c, dy = y - c;
            if (dx * dx + dy * dy > 17 * 17) continue;
            const bool spoke = std::abs(dx) <= 0 || std::abs(dy) <= 0 || std::abs(dx - dy) <= 1 ||
                               std::abs(dx + dy) <= 1;
            if (spoke) d.Dot(x, y, {255, 245, 210});
        }
    d.Disc(c, c, 2, {255, 245, 210});
}

// FRUIT 4: a green pear with a brown stem on pale pink.
void DrawPear(Drawing& d) {
    d.Fill({255, 225, 230});
    const Rgb pear{170, 205, 50};
    d.Disc(25, 34, 13, pear);
    d.Disc(25, 18, 8, pear);
    d.Line(18, 22, 14, 30, 4, pear);
    d.Line(32, 22, 36, 30, 4, pear);
    d.Shade(pear, 58, {130, 165, 30});
    d.Line(25, 10, 28, 3, 2, kStem);
    d.Oval(31, 6, 4, 2, kLeaf);
}

// CHILD 1: a house with a red roof, a door and a window, the sun in the corner.
void DrawHouse(Drawing& d) {
    d.Fill(kSky);
    d.Box(0, 41, 50, 50, kGrass);
    d.Disc(43, 7, 5, kSun);
    d.Box(10, 23, 38, 42, {235, 200, 120});    // wall
    d.Roof(6, 42, 23, 24, 8, {200, 30, 30});   // roof
    d.Box(14, 31, 21, 42, {120, 70, 30});      // door
    d.Dot(19, 36, kSun);                       // door knob
    d.Box(26, 27, 34, 34, {250, 250, 180});    // window
    d.Box(29, 27, 31, 34, kBlack);
    d.Box(26, 30, 34, 31, kBlack);
    d.Box(32, 11, 36, 19, {120, 60, 40});      // chimney
}

// CHILD 2: a smiling stick figure on the grass.
void DrawFigure(Drawing& d) {
    d.Fill(kWhite);
    d.Box(0, 44, 50, 50, kGrass);
    const Rgb pen{20, 20, 160};
    d.Ring(25, 11, 7, 2, pen);
    d.Dot(22, 9, pen);
    d.Dot(28, 9, pen);
    d.Line(22, 13, 25, 15, 0, {200, 0, 0});
    d.Line(25, 15, 28, 13, 0, {200, 0, 0});
    d.Line(25, 18, 25, 33, 2, pen);  // body
    d.Line(13, 21, 25, 25, 2, pen);  // arms
    d.Line(25, 25, 37, 21, 2, pen);
    d.Line(25, 33, 17, 44, 2, pen);  // legs
    d.Line(25, 33, 33, 44, 2, pen);
}

// CHILD 3: a round tree with red apples in a meadow.
void DrawTree(Drawing& d) {
    d.Fill(kSky);
    d.Box(0, 40, 50, 50, kGrass);
    d.Box(22, 26, 29, 45, kStem);
    d.Disc(25, 17, 14, kLeaf);
    d.Disc(16, 22, 8, kLeaf);
    d.Disc(34, 22, 8, kLeaf);
    const Rgb apple{230, 20, 20};
    d.Disc(19, 13, 2, apple);
    d.Disc(30, 10, 2, apple);
    d.Disc(33, 23, 2, apple);
    d.Disc(16, 24, 2, apple);
    d.Disc(25, 20, 2, apple);
}

// CHILD 4: a big sun with rays over a flower.
void DrawSunAndFlower(Drawing& d) {
    d.Fill(kSky);
    d.Box(0, 42, 50, 50, kGrass);
    d.Disc(12, 11, 7, kSun);
    d.Line(12, 0, 12, 2, 0, kSun);
    d.Line(0, 11, 2, 11, 0, kSun);
    d.Line(22, 11, 24, 11, 0, kSun);
    d.Line(12, 20, 12, 23, 0, kSun);
    d.Line(3, 2, 5, 4, 0, kSun);
    d.Line(19, 4, 21, 2, 0, kSun);
    d.Line(3, 20, 5, 18, 0, kSun);
    d.Line(19, 18, 21, 20, 0, kSun);
    d.Line(35, 27, 35, 46, 2, kLeaf);  // stem
    d.Oval(30, 38, 4, 2, kLeaf);
    const Rgb petal{240, 60, 160};
    d.Disc(35, 15, 4, petal);
    d.Disc(35, 27, 4, petal);
    d.Disc(29, 21, 4, petal);
    d.Disc(41, 21, 4, petal);
    d.Disc(35, 21, 4, {255, 230, 0});
}

struct PictureTable {
    std::array<Picture, 8> pictures{};
    PictureTable() {
        void (*const kPainters[8])(Drawing&) = {DrawApple, DrawCherries, DrawOrangeSlice, DrawPear,
                                                DrawHouse, DrawFigure,   DrawTree,        DrawSunAndFlower};
        for (int i = 0; i < 8; ++i) {
            Drawing d(pictures[static_cast<std::size_t>(i)]);
            kPainters[i](d);
        }
    }
};

}  // namespace

const uint8_t* PictureData(PictureSet set, int n) {
    if (n < 1 || n > 4 || (set != PICTURES_FRUIT && set != PICTURES_CHILD)) return nullptr;
    static const PictureTable table;
    return table.pictures[static_cast<std::size_t>(set * 4 + n - 1)].data();
}

}  // namespace display
