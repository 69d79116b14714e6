// What the panel composition reads of a chip: the register file, display
// memory and the two look-up tables, and nothing else. Whoever composes
// fills it: the simulated board from its own chip, the host from what it
// reads back through any adapter.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace compose {

inline constexpr uint32_t kDisplayMemorySize = 0x60000;  // 384 KiB, 0h..5FFFFh
inline constexpr uint32_t kLutEntries = 256;
inline constexpr uint32_t kLutBytes = kLutEntries * 4;
inline constexpr std::size_t kRegisterCount = 128;        // 16-bit registers at even indexes 00h..FEh

// The registers the composition reads, by index; every other one may be
// left 0. Only their stored bits count (no status bit is read).
inline constexpr uint8_t kComposedRegisters[] = {
    0x04, 0x20, 0x22, 0x24, 0x28,                    // power, panel, display, HDISP, VDISP
    0x40, 0x42, 0x44,                                // main layer
    0x50, 0x52, 0x54, 0x56, 0x58, 0x5A, 0x5C,        // PIP layer
    0x60, 0x62, 0x64, 0x66, 0x68,                    // blink/fade, alpha, key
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
