// Composing one 320 x 240 panel frame with both layers: the main layer in
// RGB 5:6:5 + LUT1, a 160 x 120 PIP window in RGB 8:8:8 + LUT2 turned by 90
// degrees, alpha 40 of 64 and the transparency key on. The target is at most
// 1 ms a frame, so the window follows a 60 Hz panel with room to spare; the
// anchor is a memcpy of the composed frame (230400 bytes) in the same run.
// Also shown: the PNG picture of the frame (what VORN_PANEL=FILE.png costs
// for every changed frame).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "PanelScene.h"
#include "BenchTiming.h"
#include "sim/Chip.h"
#include "sim/PanelFeed.h"
#include "sim/PanelPng.h"

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    sim::Chip chip;
    for (auto [index, value] : kPanelSceneRegisters) chip.WriteRegister(index, value);
    std::mt19937 random(7);
    for (uint32_t i = 0; i < sim::kDisplayMemorySize; ++i) chip.memory()[i] = static_cast<uint8_t>(random());
    for (int t = 0; t < 2; ++t)
        for (uint32_t i = 0; i < sim::kLutBytes; ++i) chip.WriteLutByte(t, i, static_cast<uint8_t>(random()));

    sim::PanelImage frame;
    const sim::FrameTiming timing = chip.Timing();
    const uint64_t now = chip.Now();
    const double compose = BestMicroseconds(
        [&] {
            sim::ComposePanel(chip.state(), timing, now, &frame);
            Clobber(frame.rgb.data());
        },
        5, repeats);
    std::vector<uint8_t> copy(frame.rgb.size());
    const double memcpyUs = BestMicroseconds(
        [&] {
            std::memcpy(copy.data(), frame.rgb.data(), frame.rgb.size());
            Clobber(copy.data());
        },
        5, repeats * 10);
    const std::string path = "/tmp/bench_panel.png";
    std::string why;
    const double png = BestMicroseconds([&] { sim::WritePanelPng(frame, path, 0644, &why); }, 3,
                                        std::max(1, repeats / 10));
    std::remove(path.c_str());

    std::printf("320 x 240 panel frame, both layers, alpha, key, LUT formats; best of 5 rounds of %d\n", repeats);
    std::printf("  memcpy of the frame    %9.1f us\n", memcpyUs);
    std::printf("  compose                %9.1f us  %6.1f x memcpy  %s (target 1000 us)\n", compose,
                compose / memcpyUs, compose <= 1000 ? "meets the target" : "ABOVE the target");
    std::printf("  PNG picture            %9.1f us  %6.1f x memcpy\n", png, png / memcpyUs);
    return 0;
}
