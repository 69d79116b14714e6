// The panel of the real program on the simulated board: VORN_PANEL=FILE.png
// after memory, register and feature commands, while VORN runs and at its
// end, and the same transcript with the panel on as without it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "panel/PanelRun.h"
#include "panel/PngProbe.h"
#include "support/PtySession.h"

namespace {

using paneltest::ExpectPanelPixels;
using paneltest::PanelOptions;
using paneltest::PngPixel;
using paneltest::Probe;
using paneltest::PngSize;
using vorntest::RunPiped;
using vorntest::SessionOptions;
using vorntest::TempDir;

// Probe colours are 00RRGGBBh while memory holds blue first, so the fill bytes 0 0 ff read back as
// FF0000h. Command lengths are hex: 38400h = 230400 = 320 x 240 x 3 bytes, which puts the PIP
// memory right behind the main layer, and 3000h = 12288 = 64 x 64 x 3.
constexpr uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;

// After INIT: a 320 x 240 colour panel, main layer RGB 8:8:8 at 0, the PIP
// window 64 x 64 at (160, 0) over memory 38400h.
// Main red except (0, 0) white, PIP memory green.
const char* const kPicture =
    "init\n"
    "f8 0 l38400 0 0 ff\n"
    "w8 0 ff ff ff\n"
    "f8 38400 l3000 0 ff 0\n";

TEST(PanelSession, PictureAfterMemoryRegisterAndFeatureCommands) {
    struct Case {
        const char* name;
        std::string commands;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"F and W", "", {{0, 0, kWhite}, {1, 0, kRed}, {319, 239, kRed}, {160, 0, 0x00FF00}, {223, 63, 0x00FF00},
                         {224, 63, kRed}, {159, 0, kRed}, {160, 64, kRed}}},
        {"PIP moved and half transparent", "set pipx 256t\nset pipy 200t\nset alpha 32t\n",
         {{160, 0, kRed}, {256, 200, 0x808000}, {319, 239, 0x808000}, {255, 200, kRed}}},
        {"main turned by 180 degrees", "set rot 180t\n", {{319, 239, kWhite}, {0, 0, kRed}}},
        {"RGB 5:6:5 main layer", "set format 1\nw16 0 001f\n", {{0, 0, 0x0000FF}}},
        {"key colour", "set keyg ff\nset trans 1\n", {{160, 0, kRed}, {0, 0, kWhite}}},
        {"PIP blank effect", "set blinkeffect 0\n", {{160, 0, kRed}}},
        {"invert", "set invert 1\n", {{0, 0, 0}, {1, 0, 0x00FFFF}, {160, 0, 0xFF00FF}}},
        {"blank through the register", "x 22 0015\n", {{0, 0, kWhite}, {100, 100, kWhite}}},
        {"panel output off", "x 22 0000\n", {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replays the base picture in a new process and folder, so no register setting
        // carries over to the next.
        ExpectPanelPixels(kPicture + c.commands, c.probes);
    }
}

TEST(PanelSession, ThePictureFollowsWhileVornRuns) {
    TempDir dir;
    const std::string png = dir.path() + "/live.png";
    vorntest::PtySession session;
    ASSERT_TRUE(session.Start(PanelOptions(dir, png)));
    ASSERT_TRUE(session.Expect("\n="));
    // Pictures are written at frame ends, some time after a command returns, so this polls for
    // about 3 seconds before it gives up.
    auto waitFor = [&](int x, int y, uint32_t rgb) {
        for (int i = 0; i < 100; ++i) {
            if (PngPixel(png, x, y) == rgb) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    };
    session.Type("init\r");
    ASSERT_TRUE(session.Expect("LUT initialized."));
    session.Type("f8 0 l38400 ff 0 0\r");
    EXPECT_TRUE(waitFor(10, 100, 0x0000FF)) << session.Output();
    session.Type("w8 0 0 ff 0\r");
    EXPECT_TRUE(waitFor(0, 0, 0x00FF00)) << session.Output();
    // No wait is needed: the picture that turned (0, 0) green also holds its neighbour, which the
    // three-byte write must leave blue.
    EXPECT_EQ(PngPixel(png, 1, 0), 0x0000FFu);
    session.Type("q\r");
    EXPECT_EQ(session.WaitExit(), 0);
}

TEST(PanelSession, ThePanelChangesNothingThatVornPrints) {
    const std::string script = std::string(kPicture) +
                               "d 0 l20\nx 40\nset alpha 20t\nwin\nx 60\nset rot 90t\nr 38400 38405\nq\n";
    TempDir plain, withPanel, withBoth;
    auto a = RunPiped(PanelOptions(plain, ""), script);
    auto b = RunPiped(PanelOptions(withPanel, withPanel.path() + "/p.png"), script);
    SessionOptions both = PanelOptions(withBoth, withBoth.path() + "/p.png,window");
    // Emptied so that a desktop session around the test cannot give the window a display.
    both.env["DISPLAY"] = "";  // no display: the one note on standard error
    both.env["WAYLAND_DISPLAY"] = "";
    both.env["SDL_VIDEODRIVER"] = "";
    auto c = RunPiped(both, script);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(a.output, b.output);
    const std::string note = "NOTE: VORN_PANEL=window: no display";
    const std::size_t at = c.output.find(note);
    // Must hold before the cut below, which takes out the whole note line, newline included,
    // wherever it landed among the output; the rest must equal the run without a panel.
    ASSERT_NE(at, std::string::npos) << c.output;
    const std::size_t end = c.output.find('\n', at);
    EXPECT_EQ(c.output.substr(0, at) + c.output.substr(end + 1), a.output);
    EXPECT_EQ(c.output.find(note, at + 1), std::string::npos) << "told once";
    EXPECT_EQ(PngSize(withBoth.path() + "/p.png"), "320x240");
    EXPECT_EQ(PngPixel(withBoth.path() + "/p.png", 319, 0), kWhite);  // memory (0, 0), turned by 90 degrees
}

}  // namespace

// Ctrl-C while the panel is being written as a PNG (an animation changes it
// every frame) never leaves the hidden temporary file beside the picture.
TEST(PanelSession, CtrlCLeavesNoTemporaryFile) {
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        TempDir dir;
        vorntest::PtySession vorn;
        // Several pictures keep the panel's thread writing most of the time.
        std::string pictures;
        for (int i = 0; i < 8; ++i) pictures += (i ? "," : "") + dir.path() + "/p" + std::to_string(i) + ".png";
        SessionOptions options = PanelOptions(dir, pictures);
        options.env["TMPDIR"] = dir.path();
        ASSERT_TRUE(vorn.Start(options));
        ASSERT_TRUE(vorn.Expect("\n="));
        vorn.Type("init\rshow ani pat=uber g=1\r");
        ASSERT_TRUE(vorn.Expect("Main window, 320x240"));
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 13 * run));
        vorn.Type("\x03");  // the terminal's interrupt key
        EXPECT_NE(vorn.WaitExit(), 0);
        std::vector<std::string> hidden;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".p", 0) == 0) hidden.push_back(name);
        }
        EXPECT_EQ(hidden, std::vector<std::string>{});
    }
}
