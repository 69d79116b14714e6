// Pixels at the end of display memory: the bytes inside it are read, those
// beyond it read 0, also within one pixel that straddles the end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compose/ComposeSnapshot.h"

namespace {

TEST(ComposeEdge, APixelThatStraddlesTheEndKeepsItsBytesInsideMemory) {
    struct Case {
        const char* name;
        unsigned format;
        uint32_t start;     // main layer start: pixel (0, 0) straddles the end
        uint32_t expected;  // pixel (0, 0) with its bytes past the end read as 0
    };
    // The last bytes of display memory are 11h, 22h, 33h (5FFFDh..5FFFFh).
    const Case cases[] = {
        {"RGB 8:8:8, blue and green inside", 0, 0x5FFFE, 0x003322},     // B 22h, G 33h, R past the end
        {"RGB 8:8:8, blue inside", 0, 0x5FFFF, 0x000033},                // B 33h
        {"RGB 5:6:5, low byte inside", 1, 0x5FFFF, 0x00049C},            // 0033h: g6 1, b5 13h widened
        {"RGB 8:8:8 + LUT1, blue inside", 4, 0x5FFFF, 0x0000C3},         // LUT[33h].blue, LUT[0] red and green
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        composetest::Chip chip(8, 1);
        chip.Main(c.start, c.format);
        chip.memory[0x5FFFD] = 0x11, chip.memory[0x5FFFE] = 0x22, chip.memory[0x5FFFF] = 0x33;
        for (uint32_t i = 0; i < 256; ++i) chip.SetLutEntry(0, i, i == 0x33 ? 0x0000C3 : 0);
        const compose::PanelImage image = chip.Compose();
        EXPECT_EQ(image.At(0, 0), c.expected);
        EXPECT_EQ(image.At(1, 0), 0u) << "wholly beyond the end";
    }
    // A PIP pixel straddling the end, turned by 180 degrees: memory (1, 0)
    // at 5FFFEh shows at panel (0, 0).
    composetest::Chip chip(8, 1);
    chip.Main(0, 0);
    chip.Pip(0x5FFFB, 0, 2, 0, 0, 2, 1);
    chip.memory[0x5FFFB] = 0x01, chip.memory[0x5FFFE] = 0x44, chip.memory[0x5FFFF] = 0x55;
    const compose::PanelImage image = chip.Compose();
    EXPECT_EQ(image.At(0, 0), 0x005544u);
    EXPECT_EQ(image.At(1, 0), 0x000001u);
}

}  // namespace
