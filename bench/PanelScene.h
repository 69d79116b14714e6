// The panel the panel benchmarks compose: 320 x 240 colour, the main layer
// in RGB 5:6:5 through LUT1, a PIP layer in RGB 8:8:8 through LUT2 turned by
// 90 degrees, as register index and value.
#pragma once
#include <cstdint>
#include <utility>

inline constexpr std::pair<uint8_t, uint16_t> kPanelSceneRegisters[] = {
    {0x04, 0x0002}, {0x20, 0x0009}, {0x22, 0x0001}, {0x24, 0x0028}, {0x28, 0x00F0},  // 320 x 240 colour
    {0x40, 0x0005}, {0x42, 0x0000}, {0x44, 0x0000},                                  // main 5:6:5 + LUT1
    {0x50, 0x000C}, {0x52, 0x8000}, {0x54, 0x0002},                                  // PIP 8:8:8 + LUT2, 90 degrees
    {0x56, 160}, {0x58, 120}, {0x5A, 100}, {0x5C, 50}, {0x60, 0x0001},
    {0x62, 40}, {0x64, 0x0001}, {0x66, 0x0000}, {0x68, 0x0000},
};
