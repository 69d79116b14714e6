// A picture read back from a chip is composed at the first frame of the
// PIP effect: what each effect shows there.
#include <gtest/gtest.h>

#include "compose/ComposeSnapshot.h"
#include "panel/PanelLayout.h"

namespace {

TEST(ComposePhase, TheReadBackFrameIsTheEffectsFirstFrame) {
    struct Case {
        uint16_t effect;
        bool shown, black;
        unsigned alpha;
    };
    // Ratio 40, step 1, period 3 frames.
    const Case cases[] = {
        {0, false, false, 40}, {1, true, false, 40}, {2, true, false, 40}, {3, true, false, 40},
        {4, true, false, 40},  {5, true, false, 0},  {6, true, false, 0},  {7, true, false, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        composetest::Chip chip(16, 8);
        chip.Main(0, 0);
        chip.Pip(0x1000, 0, 0, 0, 0, 4, 4);
        chip.SetRegister(0x60, static_cast<uint16_t>(3u << 9 | c.effect));
        chip.SetRegister(0x62, 40);
        const compose::PanelLayout layout = compose::DescribePanel(chip.View(), compose::kReadBackFrame);
        EXPECT_EQ(layout.effect.shown, c.shown);
        EXPECT_EQ(layout.effect.black, c.black);
        EXPECT_EQ(layout.effect.alpha, c.alpha);
        EXPECT_EQ(layout.pip.shown, c.shown && c.alpha > 0);
    }
}

}  // namespace
