// What the panel composition reads of a chip: the register file, display
// memory and the two look-up tables, and nothing else. Whoever composes
// fills it: the simulated board from its own chip, the host from what it
// reads back through any adapter.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "panel/ChipRegisters.h"

namespace compose {

inline constexpr uint32_t kDisplayMemorySize = 0x60000;  // 384 KiB, 0h..5FFFFh
inline constexpr uint32_t kLutEntries = 256;
inline constexpr uint32_t kLutBytes = kLutEntries * 4;
inline constexpr std::size_t kRegisterCount = 128;        // 16-bit registers at even indexes 00h..FEh

// The registers the composition reads, by index; every other one may be
// left 0. Only their stored bits count (no status bit is read).
inline constexpr uint8_t kComposedRegisters[] = {
    chipreg::POWER_SAVE, chipreg::PANEL_SET, chipreg::DISP_SET, chipreg::HDISP, chipreg::VDISP,
    chipreg::MAIN_SET, chipreg::MAIN_SADDR_0, chipreg::MAIN_SADDR_1,
    chipreg::PIP_SET, chipreg::PIP_SADDR_0, chipreg::PIP_SADDR_1, chipreg::PIP_WIDTH, chipreg::PIP_HEIGHT,
    chipreg::PIP_XSTART, chipreg::PIP_YSTART,
    chipreg::PIP_EN, chipreg::ALPHA, chipreg::TRANS, chipreg::KEY_0, chipreg::KEY_1,
};

// A chip's state, borrowed. `registers` holds 128 entries (register i at
// i / 2), `memory` kDisplayMemorySize bytes, each LUT 256 entries of four
// bytes: blue, green, red, and a fourth that is not read.
struct ChipView {
    const uint16_t* registers = nullptr;
    const uint8_t* memory = nullptr;
    const uint8_t* lut[2] = {nullptr, nullptr};  // LUT1 (main layer), LUT2 (PIP layer)

    uint16_t Register(uint8_t index) const { return registers[index >> 1]; }
};

// A chip's state, owned: what a host fills by reading a chip back. Memory
// it did not read stays 0 (the composition never looks there).
struct Snapshot {
    std::array<uint16_t, kRegisterCount> registers{};
    std::vector<uint8_t> memory = std::vector<uint8_t>(kDisplayMemorySize, 0);
    std::array<std::array<uint8_t, kLutBytes>, 2> lut{};

    void SetRegister(uint8_t index, uint16_t value) { registers[index >> 1] = value; }
    // A LUT entry as 00RRGGBBh.
    void SetLutEntry(int table, uint32_t index, uint32_t rgb) {
        uint8_t* e = lut[table & 1].data() + (index % kLutEntries) * 4;
        e[0] = static_cast<uint8_t>(rgb), e[1] = static_cast<uint8_t>(rgb >> 8), e[2] = static_cast<uint8_t>(rgb >> 16);
        e[3] = 0;
    }
    ChipView View() const { return {registers.data(), memory.data(), {lut[0].data(), lut[1].data()}}; }
};

}  // namespace compose
