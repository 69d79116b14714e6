// PANEL SAVE on the simulated board: a 320 x 240 panel with both layers (the
// main layer RGB 5:6:5 + LUT1, a 160 x 120 PIP window in RGB 8:8:8 + LUT2
// turned by 90 degrees, alpha 40 of 64, the key on), read back through the
// whole host stack (HCL, bridge protocol, transport) and composed on the
// host, beside the board thread's own composition of the same frame in the
// same run (its copy of the chip, then the composition). Also shown: the
// bytes read back against the 384 KiB of the whole display memory, and the
// PNG file PANEL SAVE writes.
#include <cstdio>
#include <random>
#include <string>

#include "PanelScene.h"
#include "BenchTiming.h"
#include "OpenSim.h"
#include "display/PanelReadback.h"
#include "hcl/Lut.h"
#include "panel/PanelCompose.h"
#include "panel/PanelPng.h"
#include "sim/Board.h"
#include "sim/PanelFeed.h"

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    if (!OpenSimulatedBoard()) return 1;
    sim::Board& board = simdriver::SimBoard();
    for (auto [index, value] : kPanelSceneRegisters) seWriteReg16(index, value);
    std::mt19937 random(7);
    for (uint32_t i = 0; i < sim::kDisplayMemorySize; ++i) board.chip().memory()[i] = static_cast<uint8_t>(random());
    for (uint32_t t = 0; t < 2; ++t) {
        uint32_t lut[kLutEntryCount];
        for (uint32_t& e : lut) e = random() & 0xFFFFFF;
        seLcdSetLut(0, lut, kLutEntryCount, t);
    }

    display::PanelReadback readback;
    compose::PanelImage host, own;
    const double readUs = BestMicroseconds([&] { ReadPanelBack(&readback); }, 5, repeats);
    const double composeUs = BestMicroseconds(
        [&] {
            compose::ComposePanel(readback.snapshot.View(), compose::kReadBackFrame, &host);
            Clobber(host.rgb.data());
        },
        5, repeats);
    const double bothUs = BestMicroseconds(
        [&] {
            ReadPanelBack(&readback);
            compose::ComposePanel(readback.snapshot.View(), compose::kReadBackFrame, &host);
            Clobber(host.rgb.data());
        },
        5, repeats);
    sim::PanelSnapshot snapshot;
    const double boardUs = BestMicroseconds(
        [&] {
            board.TakePanelSnapshot(&snapshot);
            sim::ComposePanel(snapshot.state, snapshot.timing, snapshot.nowNs, &own);
            Clobber(own.rgb.data());
        },
        5, repeats);
    const double boardComposeUs = BestMicroseconds(
        [&] {
            sim::ComposePanel(snapshot.state, snapshot.timing, snapshot.nowNs, &own);
            Clobber(own.rgb.data());
        },
        5, repeats);
    const std::string path = "/tmp/bench_panel_readback.png";
    std::string why;
    const double pngUs = BestMicroseconds([&] { compose::WritePanelPng(host, path, 0644, &why); }, 3,
                                          std::max(1, repeats / 5));
    std::remove(path.c_str());

    const double memoryKiB = sim::kDisplayMemorySize / 1024.0;
    std::printf("PANEL SAVE, 320 x 240 panel, both layers, LUT formats, alpha, key; best of 5 rounds of %d\n",
                repeats);
    std::printf("  the same picture as the board's:   %s\n", host == own ? "yes" : "NO");
    std::printf("  board thread: copy + compose       %9.1f us  (compose alone %.1f us)\n", boardUs, boardComposeUs);
    std::printf("  host: read back                    %9.1f us\n", readUs);
    std::printf("  host: compose                      %9.1f us\n", composeUs);
    std::printf("  host: read back + compose          %9.1f us  %6.1f x the board thread\n", bothUs, bothUs / boardUs);
    std::printf("  host: PNG file                     %9.1f us\n", pngUs);
    std::printf("  bytes read back                    %9u  (%.1f%% of the %.0f KiB of display memory)\n",
                readback.BytesRead(), 100.0 * readback.BytesRead() / sim::kDisplayMemorySize, memoryKiB);
    std::printf("    registers %u, LUT entries %u, display memory %u in %u transfers\n", readback.registerBytes,
                readback.lutBytes, readback.memoryBytes, readback.memoryTransfers);
    return 0;
}
