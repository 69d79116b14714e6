// Composing the panel from known chip states: layer formats, LUTs, rotation,
// the PIP window, alpha, the key colour, blank, invert and a monochrome panel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/Chip.h"
#include "sim/PanelFeed.h"

namespace {

using sim::Chip;
using sim::PanelImage;

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

// A 16 x 8 colour panel, running, with both layers at RGB 8:8:8.
class PanelCompose : public ::testing::Test {
protected:
    void SetUp() override {
        chip.SetTimeSource([this] { return now; });
        chip.WriteRegister(0x04, 0x0002);  // normal power
        chip.WriteRegister(0x20, 0x0009);  // colour TFT
        chip.WriteRegister(0x22, 0x0001);  // panel output on
        chip.WriteRegister(0x24, 0x0002);  // 16 pixels
        chip.WriteRegister(0x28, 0x0008);  // 8 lines
        chip.WriteRegister(0x60, 0x0000);  // PIP off unless a test turns it on
    }
    PanelImage Compose() {
        PanelImage image;
        sim::ComposePanel(chip.state(), chip.Timing(), now, &image);
        return image;
    }
    void Put888(uint32_t address, uint32_t rgb) {
        uint8_t* p = chip.memory() + address;
        p[0] = static_cast<uint8_t>(rgb), p[1] = static_cast<uint8_t>(rgb >> 8), p[2] = static_cast<uint8_t>(rgb >> 16);
    }
    void Put16(uint32_t address, uint16_t v) {
        chip.memory()[address] = static_cast<uint8_t>(v);
        chip.memory()[address + 1] = static_cast<uint8_t>(v >> 8);
    }
    void SetLut(int table, uint32_t index, uint32_t rgb) {
        for (uint32_t k = 0; k < 3; ++k) chip.WriteLutByte(table, index * 4 + k, static_cast<uint8_t>(rgb >> (8 * k)));
    }
    void FillMain888(uint32_t rgb) {
        for (uint32_t i = 0; i < 16 * 8; ++i) Put888(i * 3, rgb);
    }
    // PIP at (x, y), w x h pixels of RGB 8:8:8 at 10000h, all `rgb`.
    void ShowPip(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t rgb, uint16_t pipSet = 0) {
        chip.WriteRegister(0x50, pipSet);
        chip.WriteRegister(0x52, 0x0000);
        chip.WriteRegister(0x54, 0x0001);
        chip.WriteRegister(0x56, static_cast<uint16_t>(w));
        chip.WriteRegister(0x58, static_cast<uint16_t>(h));
        chip.WriteRegister(0x5A, static_cast<uint16_t>(x));
        chip.WriteRegister(0x5C, static_cast<uint16_t>(y));
        chip.WriteRegister(0x60, 0x0001);  // normal
        for (uint32_t i = 0; i < w * h; ++i) Put888(0x10000 + i * 3, rgb);
    }

    uint64_t now = 5000000;
    Chip chip{sim::ChipOptions{1000000, 200}};
};

TEST_F(PanelCompose, SizeFromTheDisplayPeriodAndEveryMainFormat) {
    PanelImage image = Compose();
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.height, 8u);
    EXPECT_EQ(image.rgb.size(), 16u * 8 * 3);

    SetLut(0, 0x12, 0x102030);
    SetLut(0, 0x1F, 0x0A0B0C);
    SetLut(0, 0x34, 0x405060);
    SetLut(0, 0x56, 0x708090);
    SetLut(0, 0x78, 0xA0B0C0);
    SetLut(0, 0x01, 0x000001);
    SetLut(0, 0x3F, 0x003F00);
    struct Case {
        uint16_t format;
        std::vector<uint8_t> bytes;  // pixels (0, 0) and (1, 0)
        uint32_t first, second;
    };
    const Case cases[] = {
        {0, {0x56, 0x34, 0x12, 0xFF, 0x00, 0x80}, 0x123456, 0x8000FF},
        {1, {0x00, 0xF8, 0xE0, 0x07}, 0xFF0000, 0x00FF00},       // 5:6:5 little-endian words
        {1, {0x10, 0x84}, 0x848284, 0x000000},                   // 10000b 100000b 10000b widened
        {2, {0x7F, 0xFF}, 0x7F7F7F, 0xFFFFFF},
        {4, {0x78, 0x56, 0x12, 0x01, 0x01, 0x01}, 0x1080C0, 0x000001},  // LUT[r].red, LUT[g].green, LUT[b].blue
        {5, {0xFF, 0x0F, 0x00, 0x00}, 0x003F0C, 0x000000},       // r5 1, g6 3Fh, b5 1Fh through LUT1
        {6, {0x12, 0x78}, 0x102030, 0xA0B0C0},                   // the whole entry
        {3, {0xFF, 0xFF, 0xFF}, 0x000000, 0x000000},             // unassigned: black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        std::memset(chip.memory(), 0, 64);
        std::memcpy(chip.memory(), c.bytes.data(), c.bytes.size());
        chip.WriteRegister(0x40, c.format);
        image = Compose();
        EXPECT_EQ(image.At(0, 0), c.first);
        EXPECT_EQ(image.At(1, 0), c.second);
    }
}

TEST_F(PanelCompose, StartAddressAndStride) {
    chip.WriteRegister(0x40, 0x0001);            // RGB 5:6:5: 32 bytes a line
    chip.WriteRegister(0x42, 0x2468);
    chip.WriteRegister(0x44, 0xFFF5);            // only bits 2..0 count: 52468h
    Put16(0x52468 + 3 * 32 + 5 * 2, 0xF800);     // (5, 3)
    PanelImage image = Compose();
    EXPECT_EQ(image.At(5, 3), kRed);
    EXPECT_EQ(image.At(4, 3), 0u);
    EXPECT_EQ(image.At(5, 2), 0u);
    // A picture that runs past the end of display memory reads 0 there.
    chip.WriteRegister(0x42, 0xFFF0);
    chip.WriteRegister(0x44, 0x0005);
    std::memset(chip.memory() + 0x5FFF0, 0xFF, 16);
    image = Compose();
    EXPECT_EQ(image.At(7, 0), 0xFFFFFFu);
    EXPECT_EQ(image.At(8, 0), 0u);
    EXPECT_EQ(image.At(0, 7), 0u);
}

// An asymmetric 16 x 8 picture (or 8 x 16 when turned): every pixel tells
// where it lies in memory.
TEST_F(PanelCompose, RotationTurnsThePictureClockwise) {
    struct Case {
        uint16_t rotation;
        // memory (x, y) expected at panel (0, 0), (15, 0), (0, 7), (15, 7), (1, 0)
        uint32_t at[5][2];
    };
    const Case cases[] = {
        {0, {{0, 0}, {15, 0}, {0, 7}, {15, 7}, {1, 0}}},
        {1, {{0, 15}, {0, 0}, {7, 15}, {7, 0}, {0, 14}}},  // first line down the right-hand column
        {2, {{15, 7}, {0, 7}, {15, 0}, {0, 0}, {14, 7}}},
        {3, {{7, 0}, {7, 15}, {0, 0}, {0, 15}, {7, 1}}},
    };
    const uint32_t panel[5][2] = {{0, 0}, {15, 0}, {0, 7}, {15, 7}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rotation * 90));
        const uint32_t w = (c.rotation & 1) ? 8 : 16, h = (c.rotation & 1) ? 16 : 8;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) Put888((y * w + x) * 3, 0x800000 | x << 8 | y);
        chip.WriteRegister(0x40, static_cast<uint16_t>(c.rotation << 3));
        PanelImage image = Compose();
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(image.At(panel[k][0], panel[k][1]), 0x800000 | c.at[k][0] << 8 | c.at[k][1])
                << "panel (" << panel[k][0] << ", " << panel[k][1] << ")";
    }
}

TEST_F(PanelCompose, PipPositionRotationAndClippingAtThePanelEdge) {
    FillMain888(kRed);
    ShowPip(3, 2, 4, 2, kBlue);
    PanelImage image = Compose();
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 3 && x < 7 && y >= 2 && y < 4;
            ASSERT_EQ(image.At(x, y), inside ? kBlue : kRed) << x << ", " << y;
        }

    // Turned, the 4 x 2 window at (3, 2) takes 2 x 4 of the panel at 90 and
    // 270 degrees; memory (0, 0) and (1, 0) are marked.
    struct Turn {
        uint16_t pipSet;
        uint32_t first[2], second[2], footprint[2];
    };
    for (const Turn& t : {Turn{0x00, {3, 2}, {4, 2}, {4, 2}}, Turn{0x08, {4, 2}, {4, 3}, {2, 4}},
                          Turn{0x10, {6, 3}, {5, 3}, {4, 2}}, Turn{0x18, {3, 5}, {3, 4}, {2, 4}}}) {
        SCOPED_TRACE(t.pipSet);
        ShowPip(3, 2, 4, 2, kBlue, t.pipSet);
        Put888(0x10000, 0x00FF00);
        Put888(0x10003, 0x00FFFF);
        image = Compose();
        EXPECT_EQ(image.At(t.first[0], t.first[1]), 0x00FF00u);
        EXPECT_EQ(image.At(t.second[0], t.second[1]), 0x00FFFFu);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const bool inside = x >= 3 && x < 3 + t.footprint[0] && y >= 2 && y < 2 + t.footprint[1];
                ASSERT_EQ(image.At(x, y) != kRed, inside) << x << ", " << y;
            }
    }

    // Cut at the right and bottom edges; its stride stays its own width.
    ShowPip(14, 6, 5, 4, kBlue);
    Put888(0x10000 + (1 * 5 + 1) * 3, 0x00FF00);  // memory (1, 1) at panel (15, 7)
    image = Compose();
    EXPECT_EQ(image.At(14, 6), kBlue);
    EXPECT_EQ(image.At(15, 7), 0x00FF00u);
    EXPECT_EQ(image.At(13, 6), kRed);
    EXPECT_EQ(image.At(14, 5), kRed);

    // A window that starts beyond the panel, or is empty, shows nothing.
    for (auto [x, y, w, h] : {std::array<uint32_t, 4>{16, 0, 4, 4}, {0, 8, 4, 4}, {0, 0, 0, 4}, {0, 0, 4, 0}}) {
        ShowPip(x, y, w, h, kBlue);
        image = Compose();
        for (uint32_t i = 0; i < 16 * 8; ++i) ASSERT_EQ(image.At(i % 16, i / 16), kRed);
    }
}

TEST_F(PanelCompose, PipThroughLut2InItsOwnFormat) {
    FillMain888(kRed);
    ShowPip(0, 0, 2, 1, 0, 0x0006);       // 8 bpp + LUT2
    chip.memory()[0x10000] = 0x42;
    chip.memory()[0x10001] = 0x43;
    SetLut(1, 0x42, 0x123456);
    SetLut(0, 0x42, 0xABCDEF);            // LUT1 belongs to the main layer
    PanelImage image = Compose();
    EXPECT_EQ(image.At(0, 0), 0x123456u);
    EXPECT_EQ(image.At(1, 0), 0u);
    EXPECT_EQ(image.At(2, 0), kRed);
}

TEST_F(PanelCompose, AlphaBlendsLinearly) {
    FillMain888(0xFF2000);
    ShowPip(0, 0, 4, 4, 0x0040FF);
    struct Case {
        uint16_t alpha;
        uint32_t seen;
    };
    // (PIP x alpha + main x (64 - alpha) + 32) / 64 per channel
    for (Case c : {Case{0, 0xFF2000}, Case{16, 0xBF2840}, Case{32, 0x803080}, Case{64, 0x0040FF}, Case{0x7F, 0x0040FF},
                   Case{0x0320, 0x803080}}) {  // alpha step bits do not change a steady ratio
        SCOPED_TRACE(c.alpha);
        chip.WriteRegister(0x62, c.alpha);
        EXPECT_EQ(Compose().At(1, 1), c.seen);
        EXPECT_EQ(Compose().At(5, 5), 0xFF2000u);
    }
}

TEST_F(PanelCompose, KeyColourShowsTheMainLayerAtTheLayersDepth) {
    FillMain888(kRed);
    struct Case {
        uint16_t format;
        uint32_t key;
        std::vector<uint8_t> pixels;  // two PIP pixels: keyed, then not
    };
    const Case cases[] = {
        {0, 0x123456, {0x56, 0x34, 0x12, 0x57, 0x34, 0x12}},
        {1, 0xFF8007, {0x00, 0xFC, 0x20, 0xFC}},  // F800h | 400h: r5 1Fh, g6 20h, b5 0; low key bits ignored
        {5, 0xFF8007, {0x00, 0xFC, 0x01, 0xFC}},  // compared before the LUT
        {6, 0xE0FFC0, {0xFF, 0xFE}},              // 3:3:2 111 111 11
        {2, 0x404040, {0x40, 0x41}},
        {2, 0x404041, {0x41, 0x40}},              // a key that is not grey matches no grey pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        ShowPip(0, 0, 2, 1, 0, c.format);
        std::memcpy(chip.memory() + 0x10000, c.pixels.data(), c.pixels.size());
        for (uint32_t i = 0; i < 256; ++i) SetLut(1, i, kBlue);
        chip.WriteRegister(0x66, static_cast<uint16_t>(c.key & 0xFFFF));  // G, B
        chip.WriteRegister(0x68, static_cast<uint16_t>(c.key >> 16));     // R
        chip.WriteRegister(0x64, 0x0000);
        PanelImage image = Compose();
        EXPECT_NE(image.At(0, 0), kRed) << "transparency off";
        chip.WriteRegister(0x64, 0x0001);
        image = Compose();
        EXPECT_EQ(image.At(0, 0), c.format == 2 && c.key == 0x404041 ? 0x414141u : kRed);
        EXPECT_NE(image.At(1, 0), kRed);
    }
}

TEST_F(PanelCompose, BlankInvertAndADarkPanel) {
    FillMain888(0x123456);
    ShowPip(0, 0, 2, 2, 0x0000FF);
    struct Case {
        uint16_t power, disp;
        uint32_t main, pip;
    };
    const Case cases[] = {
        {2, 0x0001, 0x123456, 0x0000FF},
        {2, 0x0003, 0xEDCBA9, 0xFFFF00},  // invert
        {2, 0x0011, 0x000000, 0x000000},  // blank, black
        {2, 0x0017, 0xFFFFFF, 0xFFFFFF},  // blank, white (over invert)
        {2, 0x0000, 0x000000, 0x000000},  // panel output off
        {0, 0x0001, 0x000000, 0x000000},  // power save
        {1, 0x0001, 0x000000, 0x000000},  // standby
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.power) + " " + std::to_string(c.disp));
        chip.WriteRegister(0x04, c.power);
        chip.WriteRegister(0x22, c.disp);
        PanelImage image = Compose();
        EXPECT_EQ(image.At(8, 4), c.main);
        EXPECT_EQ(image.At(1, 1), c.pip);
    }
}

TEST_F(PanelCompose, MonochromePanelShowsGreyLevels) {
    chip.WriteRegister(0x20, 0x0001);  // mono TFT
    SetLut(0, 0x80, 0x1020A0);
    struct Case {
        uint16_t format;
        std::vector<uint8_t> bytes;
        uint32_t seen;
    };
    const Case cases[] = {
        {0, {0x00, 0x00, 0xFF}, 0x4C4C4C},  // red: 299 x 255 / 1000
        {0, {0xFF, 0xFF, 0xFF}, 0xFFFFFF},
        {2, {0x80}, 0x808080},
        {6, {0x80}, 0xA0A0A0},              // the entry's low byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        std::memcpy(chip.memory(), c.bytes.data(), c.bytes.size());
        chip.WriteRegister(0x40, c.format);
        EXPECT_EQ(Compose().At(0, 0), c.seen);
    }
}

}  // namespace
