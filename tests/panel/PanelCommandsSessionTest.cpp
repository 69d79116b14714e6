// The panel after the display commands of the real program: SHOW paints,
// WIN sets up the layers, L programs the look-up tables; the PNG picture
// is checked pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/PanelRun.h"

namespace {

using paneltest::ExpectPanelPixels;
using paneltest::Probe;

constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kCyan = 0x00FFFF, kGreen = 0x00FF00,
                   kMagenta = 0xFF00FF, kRed = 0xFF0000, kBlue = 0x0000FF;

TEST(PanelCommandsSession, ShowWinAndL) {
    struct Case {
        const char* name;
        std::string commands;
        std::vector<Probe> probes;
    };
    // After INIT: 320 x 240, main RGB 8:8:8 at 0, PIP 64 x 64 at (160, 0) over 38400h.
    // BARS: eight bars of 40 pixels, white, yellow, cyan, green, magenta, red, blue, black.
    const Case cases[] = {
        {"SHOW bars on the main layer", "show pat=bars\n",
         {{20, 100, kWhite}, {60, 100, kYellow}, {100, 100, kCyan}, {140, 100, kGreen}, {180, 100, kMagenta},
          {220, 100, kRed}, {260, 100, kBlue}, {300, 100, 0}, {39, 239, kWhite}, {40, 239, kYellow}}},
        {"SHOW into a main layer turned by WIN", "win r=90\nshow pat=bars\n",
         {{100, 15, kWhite}, {300, 15, kWhite}, {100, 45, kYellow}, {100, 225, 0}}},
        {"WIN moves and sizes the PIP window", "show pat=bars\nwin pip x=0 y=0 w=100 h=50 f=1\nf16 38400 l2710 f800\n",
         {{50, 25, kRed}, {99, 49, kRed}, {100, 49, kCyan}, {50, 50, kYellow}, {20, 100, kWhite}}},
        {"WIN alpha", "show pat=bars\nwin pip x=0 y=0 w=100 h=50 f=1 al=32\nf16 38400 l2710 f800\n",
         {{20, 25, 0xFF8080}, {60, 25, 0xFF8000}}},
        {"WIN key colour", "show pat=bars\nwin pip x=0 y=0 w=100 h=50 f=1 tr=on tc=ff0000\nf16 38400 l2710 f800\n",
         {{20, 25, kWhite}, {60, 25, kYellow}}},
        {"L1 entry through a 3:3:2 main layer", "win f=6\nf8 0 l12c00 0c\nl1 0c 12 34 56\n",
         {{10, 100, 0x123456}, {319, 239, 0x123456}, {170, 10, 0}}},
        {"RGB 5:6:5 + LUT before L1 INIT", "win f=5\nf16 0 l25800 f800\n", {{10, 100, 0x1F0000}}},
        {"RGB 5:6:5 + LUT after L1 INIT", "win f=5\nl1 init\nf16 0 l25800 f800\n", {{10, 100, kRed}}},
        {"L2 entry through a 3:3:2 PIP layer", "win pip f=6\nf8 38400 l1000 7\nl2 7 0 0 ff\n",
         {{170, 10, kBlue}, {10, 100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPanelPixels("init\n" + c.commands, c.probes);
    }
}

}  // namespace
