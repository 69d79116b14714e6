// Comparing panel pictures: the count, the largest difference and the box
// of the pixels that differ by more than the tolerance, and the difference
// picture.
#include <gtest/gtest.h>

#include "panel/PanelCompare.h"

namespace {

compose::PanelImage Grey(uint32_t w, uint32_t h, uint8_t level) {
    compose::PanelImage image;
    image.width = w;
    image.height = h;
    image.rgb.assign(std::size_t{w} * h * 3, level);
    return image;
}

void Set(compose::PanelImage* image, uint32_t x, uint32_t y, int channel, uint8_t value) {
    image->rgb[(std::size_t{y} * image->width + x) * 3 + channel] = value;
}

TEST(ComposeCompare, CountLargestDifferenceAndBox) {
    const compose::PanelImage panel = Grey(10, 6, 100);
    compose::PanelImage golden = panel;
    compose::PanelDifference d = compose::ComparePanels(panel, golden, 0);
    EXPECT_EQ(d.differing, 0u);
    EXPECT_EQ(d.largest, 0u);

    Set(&golden, 2, 1, 0, 103);  // red 3 up
    Set(&golden, 7, 4, 2, 90);   // blue 10 down
    Set(&golden, 5, 3, 1, 101);  // green 1 up
    struct Case {
        unsigned tolerance;
        uint32_t differing, left, top, right, bottom;
    };
    for (Case c : {Case{0, 3, 2, 1, 7, 4}, Case{1, 2, 2, 1, 7, 4}, Case{3, 1, 7, 4, 7, 4}, Case{10, 0, 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.tolerance);
        d = compose::ComparePanels(panel, golden, c.tolerance);
        EXPECT_EQ(d.differing, c.differing);
        EXPECT_EQ(d.largest, 10u);
        if (c.differing == 0) continue;
        EXPECT_EQ(d.left, c.left);
        EXPECT_EQ(d.top, c.top);
        EXPECT_EQ(d.right, c.right);
        EXPECT_EQ(d.bottom, c.bottom);
    }

    const compose::PanelImage diff = compose::DifferencePicture(panel, golden, 1);
    EXPECT_EQ(diff.At(2, 1), 0xFF0000u);
    EXPECT_EQ(diff.At(7, 4), 0xFF0000u);
    EXPECT_EQ(diff.At(5, 3), 0xD8D8D8u);  // within the tolerance: faded, (100 + 765) / 4
    EXPECT_EQ(diff.At(0, 0), 0xD8D8D8u);
}

}  // namespace
