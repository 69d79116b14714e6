// The host's default look-up tables (seLcdInitLut, as L1 INIT and the
// initialisation program them) make every LUT format look exactly like its
// twin without a LUT, on the simulated board through the whole host stack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hcl/Hcl.h"
#include "hcl/HclAssert.h"
#include "hcl/HclOps.h"
#include "hcl/Lut.h"
#include "hcl/usbibridge.h"
#include "sim/Board.h"
#include "sim/PanelFeed.h"
#include "simdriver/SimDriver.h"
#include "tests/sim/HostOnSim.h"

namespace {

class DefaultLut : public simtest::HostOnSim {
protected:
    void SetUp() override {
        HostOnSim::SetUp();
        if (HasFatalFailure()) return;
        seWriteReg16(0x04, 0x0002);
        seWriteReg16(0x20, 0x0009);  // colour TFT
        seWriteReg16(0x22, 0x0001);
        seWriteReg16(0x24, 256 / 8);
        seWriteReg16(0x28, 256);
        seWriteReg16(0x60, 0x0000);
    }
    sim::Chip& chip() { return simdriver::SimBoard().chip(); }
    sim::PanelImage ComposeAs(uint16_t format, bool initLut) {
        seWriteReg16(0x40, format);
        if (initLut) seLcdInitLut(0);
        sim::PanelImage image;
        sim::ComposePanel(chip().state(), chip().Timing(), chip().Now(), &image);
        return image;
    }
};

TEST_F(DefaultLut, Rgb565PlusLutShowsLikeRgb565ForEveryPixelValue) {
    for (uint32_t v = 0; v < 65536; ++v) {  // a 256 x 256 panel holds every value once
        chip().memory()[v * 2] = static_cast<uint8_t>(v);
        chip().memory()[v * 2 + 1] = static_cast<uint8_t>(v >> 8);
    }
    const uint32_t stale = 0x5A5A5A;
    for (uint32_t i = 0; i < 256; ++i) seLcdSetLutEntry(i, &stale, 0);
    const sim::PanelImage direct = ComposeAs(1, false);
    EXPECT_EQ(direct.At(0x00, 0xF8), 0xFF0000u);  // pixel F800h
    EXPECT_EQ(direct.At(0xE0, 0x07), 0x00FF00u);  // pixel 07E0h
    EXPECT_EQ(direct.At(255, 255), 0xFFFFFFu);
    EXPECT_TRUE(ComposeAs(5, true) == direct);
}

TEST_F(DefaultLut, Rgb888PlusLutShowsLikeRgb888) {
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {  // every value in every channel
            uint8_t* p = chip().memory() + (y * 256 + x) * 3;
            p[0] = static_cast<uint8_t>(x * 7 + y), p[1] = static_cast<uint8_t>(x), p[2] = static_cast<uint8_t>(y);
        }
    const sim::PanelImage direct = ComposeAs(0, false);
    EXPECT_TRUE(ComposeAs(4, true) == direct);
}

TEST_F(DefaultLut, Rgb332PlusLutShowsTheColourWidenedByBitRepetition) {
    for (uint32_t i = 0; i < 256; ++i) chip().memory()[i] = static_cast<uint8_t>(i);
    const sim::PanelImage lut = ComposeAs(6, true);
    struct Case {
        uint8_t pixel;
        uint32_t seen;
    };
    for (Case c : {Case{0x00, 0x000000}, Case{0xFF, 0xFFFFFF}, Case{0xE3, 0xFF00FF}, Case{0x92, 0x9292AA},
                   Case{0x1C, 0x00FF00}, Case{0x01, 0x000055}}) {
        SCOPED_TRACE(c.pixel);
        EXPECT_EQ(lut.At(c.pixel, 0), c.seen);
    }

    // On a monochrome panel the default table holds grey levels: each pixel
    // shows as the luminance of its 3:3:2 colour, as that colour would in RGB 8:8:8.
    seWriteReg16(0x20, 0x0001);
    const sim::PanelImage grey = ComposeAs(6, true);
    for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t colour = lut.At(i, 0);
        uint8_t* p = chip().memory() + 0x20000 + i * 3;
        p[0] = static_cast<uint8_t>(colour), p[1] = static_cast<uint8_t>(colour >> 8), p[2] = static_cast<uint8_t>(colour >> 16);
    }
    seWriteReg16(0x44, 0x0002);
    const sim::PanelImage twin = ComposeAs(0, false);
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(grey.At(i, 0), twin.At(i, 0)) << i;
}

}  // namespace
