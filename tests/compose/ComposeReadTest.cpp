// What the composition reads: the memory runs and LUT entries a layout
// names are all it needs (the rest of the chip may hold anything) and no
// more than the layers shown on the panel.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "compose/ComposeSnapshot.h"
#include "panel/PanelLayout.h"

namespace {

using compose::MemoryRange;

uint64_t Bytes(const std::vector<MemoryRange>& runs) {
    uint64_t n = 0;
    for (const MemoryRange& r : runs) n += r.length;
    return n;
}

// A copy of `chip` that keeps only what the layout says is read; every other
// byte of memory and the LUTs is noise.
composetest::Chip OnlyWhatIsRead(const composetest::Chip& chip, uint32_t seed) {
    composetest::Chip kept = chip;
    std::mt19937 random(seed);
    for (uint8_t& b : kept.memory) b = static_cast<uint8_t>(random());
    for (auto& table : kept.lut)
        for (uint8_t& b : table) b = static_cast<uint8_t>(random());
    const compose::PanelLayout layout = compose::DescribePanel(chip.View(), compose::kReadBackFrame);
    for (const MemoryRange& r : compose::MemoryRead(layout))
        std::copy_n(chip.memory.begin() + r.start, r.length, kept.memory.begin() + r.start);
    for (int t = 0; t < 2; ++t)
        std::copy_n(chip.lut[t].begin(), compose::LutEntriesRead(layout, t) * 4, kept.lut[t].begin());
    return kept;
}

TEST(ComposeRead, TheRunsAndEntriesReadAreAllTheCompositionNeeds) {
    struct Case {
        unsigned mainFormat, mainRotation;
        uint32_t mainStart;
        unsigned pipFormat, pipRotation;
        uint32_t pipStart, x, y, w, h;
        uint16_t trans;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0x10000, 3, 2, 4, 2, 0},
        {1, 1, 0x100, 4, 1, 0x20000, 20, 10, 9, 5, 1},     // PIP cut at the right edge, turned
        {5, 2, 0x5FF00, 5, 2, 0x30001, 18, 12, 7, 9, 1},   // main runs past the end of memory
        {6, 3, 0x40000, 6, 3, 0x5FFF0, 0, 13, 11, 6, 0},   // PIP cut at the bottom, past the end
        {2, 0, 0x7FF00, 2, 0, 0x1000, 5, 5, 30, 30, 1},    // main wholly beyond memory; PIP cut twice
        {4, 0, 0x12345, 1, 3, 0x2000, 23, 0, 3, 40, 0},
        {3, 0, 0, 7, 1, 0x2000, 1, 1, 4, 4, 1},            // unassigned formats read nothing
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n++));
        composetest::Chip chip(24, 16);
        chip.Main(c.mainStart, c.mainFormat, c.mainRotation);
        chip.Pip(c.pipStart, c.pipFormat, c.pipRotation, c.x, c.y, c.w, c.h);
        chip.SetRegister(0x62, 40);
        chip.SetRegister(0x64, c.trans);
        chip.SetRegister(0x66, 0x3456);
        std::mt19937 random(n);
        for (uint8_t& b : chip.memory) b = static_cast<uint8_t>(random() % 3 == 0 ? 0x56 : random());
        for (auto& table : chip.lut)
            for (uint8_t& b : table) b = static_cast<uint8_t>(random());
        const compose::PanelImage all = chip.Compose();
        EXPECT_TRUE(OnlyWhatIsRead(chip, 99).Compose() == all);
        const compose::PanelLayout layout = compose::DescribePanel(chip.View(), compose::kReadBackFrame);
        if (c.mainFormat == 3) {
            EXPECT_TRUE(compose::MemoryRead(layout).empty());
        }
    }
}

TEST(ComposeRead, OnlyThePixelsShownAreRead) {
    composetest::Chip chip(24, 16);
    chip.Main(0x1000, 1);                   // 24 x 16 x 2 bytes, whole lines: one run
    chip.Pip(0x20000, 0, 0, 20, 14, 8, 4);  // 8 x 4 at (20, 14): 4 x 2 of it on the panel
    compose::PanelLayout layout = compose::DescribePanel(chip.View(), compose::kReadBackFrame);
    std::vector<MemoryRange> runs = compose::MemoryRead(layout);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].start, 0x1000u);
    EXPECT_EQ(runs[0].length, 24u * 16 * 2);
    EXPECT_EQ(runs[1].start, 0x20000u);     // line 0, pixels 0..3
    EXPECT_EQ(runs[1].length, 12u);
    EXPECT_EQ(runs[2].start, 0x20000u + 24);  // line 1
    EXPECT_EQ(runs[2].length, 12u);
    // Lines 12 bytes apart are read in one run when the gap may be read through.
    runs = compose::MemoryRead(layout, 12);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].length, 36u);

    // Turned by 90 degrees the 8 x 4 window takes 4 x 8 of the panel: 4 x 2
    // of it shown are memory columns 0..1 of lines 0..3.
    chip.Pip(0x20000, 0, 1, 20, 14, 8, 4);
    layout = compose::DescribePanel(chip.View(), compose::kReadBackFrame);
    runs = compose::MemoryRead(layout);
    ASSERT_EQ(runs.size(), 5u);
    for (uint32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(runs[1 + y].start, 0x20000u + y * 24);
        EXPECT_EQ(runs[1 + y].length, 6u);
    }

    // Nothing of the PIP when it is not shown; nothing at all on a dark panel.
    for (uint16_t effect : {0x0000, 0x0005}) {  // Blank; Fade In starts at alpha 0
        chip.SetRegister(0x60, effect);
        layout = compose::DescribePanel(chip.View(), compose::kReadBackFrame);
        EXPECT_EQ(Bytes(compose::MemoryRead(layout)), 24u * 16 * 2);
    }
    chip.SetRegister(0x22, 0x0011);  // blank
    EXPECT_TRUE(compose::MemoryRead(compose::DescribePanel(chip.View(), 0)).empty());

    // LUT entries: 64 for 5:6:5 + LUT, 256 for the others, none unused.
    struct Lut {
        unsigned mainFormat, pipFormat;
        uint32_t lut1, lut2;
    };
    for (Lut l : {Lut{0, 1, 0, 0}, Lut{5, 4, 64, 256}, Lut{6, 5, 256, 64}, Lut{4, 2, 256, 0}}) {
        composetest::Chip c(24, 16);
        c.Main(0, l.mainFormat);
        c.Pip(0x20000, l.pipFormat, 0, 0, 0, 4, 4);
        layout = compose::DescribePanel(c.View(), compose::kReadBackFrame);
        EXPECT_EQ(compose::LutEntriesRead(layout, 0), l.lut1);
        EXPECT_EQ(compose::LutEntriesRead(layout, 1), l.lut2);
    }
}

}  // namespace
