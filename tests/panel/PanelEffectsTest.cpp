// Blink and fade of the PIP layer in simulated time: frames of 200 us (a
// 1 MHz pixel clock, 20 clocks a line, 10 lines a frame).
#include <gtest/gtest.h>

#include <string>

#include "sim/Chip.h"
#include "sim/PanelFeed.h"

namespace {

constexpr uint64_t kFrameNs = 200000;
constexpr uint32_t kMain = 0xFF0000, kPip = 0x0000FF;

class PanelEffects : public ::testing::Test {
protected:
    void SetUp() override {
        chip.SetTimeSource([this] { return now; });
        chip.WriteRegister(0x04, 0x0002);
        chip.WriteRegister(0x20, 0x0009);
        chip.WriteRegister(0x22, 0x0001);
        chip.WriteRegister(0x16, 0x0000);  // pixel clock = CLKI
        chip.WriteRegister(0x24, 0x0002);  // 16 + 4 clocks a line
        chip.WriteRegister(0x26, 0x0004);
        chip.WriteRegister(0x28, 0x0008);  // 8 + 2 lines a frame
        chip.WriteRegister(0x2A, 0x0002);
        for (uint32_t i = 0; i < 16 * 8; ++i) chip.memory()[i * 3 + 2] = 0xFF;  // main red
        chip.WriteRegister(0x52, 0x0000);
        chip.WriteRegister(0x54, 0x0001);                                        // PIP at 10000h
        chip.WriteRegister(0x56, 4);
        chip.WriteRegister(0x58, 4);
        for (uint32_t i = 0; i < 16; ++i) chip.memory()[0x10000 + i * 3] = 0xFF;  // PIP blue
    }
    // Starts `effect` with `period` now; then the pixel inside the PIP window
    // and the fade status `frames` frames (and a half) later.
    void Start(uint16_t effect, uint16_t period) {
        origin = now;
        chip.WriteRegister(0x60, static_cast<uint16_t>(period << 9 | effect));
    }
    uint32_t PipPixelAt(uint64_t frames) {
        now = origin + frames * kFrameNs + kFrameNs / 2;
        sim::PanelImage image;
        sim::ComposePanel(chip.state(), chip.Timing(), now, &image);
        return image.At(1, 1);
    }
    bool FadeStatus() const { return (chip.ReadRegister(0x60) & 0x0100) != 0; }
    // Blend of PIP blue over main red at `alpha`.
    static uint32_t Blend(unsigned alpha) {
        return static_cast<uint32_t>((255 * (64 - alpha) + 32) >> 6) << 16 | ((255 * alpha + 32) >> 6);
    }

    uint64_t now = 1000000, origin = 0;
    sim::Chip chip{sim::ChipOptions{1000000, 200}};
};

TEST_F(PanelEffects, BlinkCycleFollowsTheFrameRate) {
    chip.WriteRegister(0x62, 0x0040);
    Start(2, 3);  // Blink 1, 3 frames a phase
    const uint32_t blink1[] = {kPip, kPip, kPip, kMain, kMain, kMain, kPip, kPip};
    for (uint64_t f = 0; f < 8; ++f) EXPECT_EQ(PipPixelAt(f), blink1[f]) << "frame " << f;
    EXPECT_FALSE(FadeStatus());

    Start(3, 1);  // Blink 2: the dark phase shows the PIP pixels black
    const uint32_t blink2[] = {kPip, 0, kPip, 0};
    for (uint64_t f = 0; f < 4; ++f) EXPECT_EQ(PipPixelAt(f), blink2[f]) << "frame " << f;

    Start(2, 0);  // a period of 0 counts as one frame
    EXPECT_EQ(PipPixelAt(0), kPip);
    EXPECT_EQ(PipPixelAt(1), kMain);

    Start(2, 1);  // no frames while the panel output is off: the effect stands still
    chip.WriteRegister(0x22, 0x0000);
    now = origin + 5 * kFrameNs;
    EXPECT_EQ(sim::PanelFramesBetween(chip.state(), chip.Timing(), origin, now), 0u);
    chip.WriteRegister(0x22, 0x0001);
    EXPECT_EQ(sim::PanelFramesBetween(chip.state(), chip.Timing(), origin, now), 5u);

    Start(0, 1);  // Blank: no PIP at all
    EXPECT_EQ(PipPixelAt(0), kMain);
    EXPECT_EQ(PipPixelAt(1), kMain);
}

TEST_F(PanelEffects, FadesStepTheAlphaAndReportTheirStatus) {
    struct Step {
        uint64_t frames;
        unsigned alpha;
        bool running;
    };
    struct Case {
        const char* name;
        uint16_t alphaReg, effect, period;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"fade in, step 8, 2 frames a step", 0x0320, 5, 2,
         {{0, 0, true}, {1, 0, true}, {2, 8, true}, {6, 24, true}, {8, 32, false}, {40, 32, false}}},
        {"fade out from 64, step 1", 0x0040, 4, 1, {{0, 64, true}, {1, 63, true}, {63, 1, true}, {64, 0, false}}},
        {"fade out, step 8 past 0", 0x030C, 4, 1, {{0, 12, true}, {1, 4, true}, {2, 0, false}, {9, 0, false}}},
        {"continuous, step 4", 0x020C, 6, 1,
         {{0, 0, true}, {2, 8, true}, {3, 12, true}, {4, 8, true}, {5, 4, true}, {6, 0, true}, {7, 4, true}}},
        {"continuous with ratio 0", 0x0200, 6, 1, {{0, 0, false}, {5, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chip.WriteRegister(0x62, c.alphaReg);
        Start(c.effect, c.period);
        for (const Step& s : c.steps) {
            SCOPED_TRACE("frame " + std::to_string(s.frames));
            EXPECT_EQ(PipPixelAt(s.frames), Blend(s.alpha));
            EXPECT_EQ(FadeStatus(), s.running);
        }
    }
    // Writing the register again starts the fade again; the status bit cannot be written.
    chip.WriteRegister(0x62, 0x0040);
    Start(5, 1);
    EXPECT_EQ(PipPixelAt(100), kPip);
    EXPECT_FALSE(FadeStatus());
    chip.WriteRegister(0x60, 0x0105);
    EXPECT_EQ(chip.StoredRegister(0x60), 0x0005);
    EXPECT_TRUE(FadeStatus());
    EXPECT_EQ(sim::PipEffectAt(chip.state(), chip.Timing(), now).alpha, 0u);
}

}  // namespace
