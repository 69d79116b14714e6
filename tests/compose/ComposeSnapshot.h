// A chip state for the composition alone: a compose::Snapshot with a small
// running colour panel and helpers to lay out the two layers.
#pragma once
#include <cstdint>

#include "panel/ChipView.h"
#include "panel/PanelCompose.h"
#include "panel/PanelEffects.h"

namespace composetest {

struct Chip : compose::Snapshot {
    // A running colour panel of `width` (a multiple of 8) x `height`, PIP off.
    Chip(uint32_t width, uint32_t height) {
        SetRegister(0x04, 0x0002);
        SetRegister(0x20, 0x0009);
        SetRegister(0x22, 0x0001);
        SetRegister(0x24, static_cast<uint16_t>(width / 8));
        SetRegister(0x28, static_cast<uint16_t>(height));
        SetRegister(0x62, 64);
    }
    void Main(uint32_t start, unsigned format, unsigned rotation = 0) {
        SetRegister(0x40, static_cast<uint16_t>(format | rotation << 3));
        SetRegister(0x42, static_cast<uint16_t>(start));
        SetRegister(0x44, static_cast<uint16_t>(start >> 16));
    }
    void Pip(uint32_t start, unsigned format, unsigned rotation, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
        SetRegister(0x50, static_cast<uint16_t>(format | rotation << 3));
        SetRegister(0x52, static_cast<uint16_t>(start));
        SetRegister(0x54, static_cast<uint16_t>(start >> 16));
        SetRegister(0x56, static_cast<uint16_t>(w));
        SetRegister(0x58, static_cast<uint16_t>(h));
        SetRegister(0x5A, static_cast<uint16_t>(x));
        SetRegister(0x5C, static_cast<uint16_t>(y));
        SetRegister(0x60, 0x0001);
    }
    compose::PanelImage Compose(uint64_t frames = compose::kReadBackFrame) const {
        compose::PanelImage image;
        compose::ComposePanel(View(), frames, &image);
        return image;
    }
};

}  // namespace composetest
