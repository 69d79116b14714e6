// The real program on the simulated board with its panel written to a PNG
// (VORN_PANEL), and the pixels of that picture checked after a run.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "panel/PngProbe.h"
#include "support/PtySession.h"

namespace paneltest {

// A pixel expected at (x, y), as 00RRGGBBh.
struct Probe {
    int x, y;
    uint32_t rgb;
};

inline vorntest::SessionOptions PanelOptions(const vorntest::TempDir& dir, const std::string& panel) {
    vorntest::SessionOptions options;
    options.env["VORN_ADAPTER"] = "sim";
    options.env["VORN_PANEL"] = panel;  // empty: no panel output, whatever the caller has set
    options.workDir = dir.path();
    return options;
}

// Runs the lines (then Q) in a fresh folder; the 320 x 240 panel picture
// then shows each probe's colour.
inline void ExpectPanelPixels(const std::string& input, const std::vector<Probe>& probes) {
    vorntest::TempDir dir;
    const std::string png = dir.path() + "/panel.png";
    auto run = vorntest::RunPiped(PanelOptions(dir, png), input + "q\n");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(PngSize(png), "320x240") << run.output;
    for (const Probe& p : probes)
        EXPECT_EQ(PngPixel(png, p.x, p.y), p.rgb) << "at (" << p.x << ", " << p.y << ")\n" << run.output;
}

}  // namespace paneltest
