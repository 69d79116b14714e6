// The panel's state read back from the chip through the HCL, from whichever
// adapter is open, for the panel composition (panel/): first the registers
// the composition reads, then, as the layout they give asks, only the LUT
// entries and the display memory of the layers shown on the panel. Memory
// runs less than kReadThroughGap bytes apart are read in one transfer.
//
// A chip read back has no count of the frames since its PIP enable register
// was written: the layout and the picture are those of the effect's first
// frame (compose::kReadBackFrame), on every adapter alike.
#pragma once
#include <cstdint>

#include "panel/ChipView.h"
#include "panel/PanelLayout.h"

namespace display {

inline constexpr uint32_t kReadThroughGap = 512;

struct PanelReadback {
    compose::Snapshot snapshot;
    compose::PanelLayout layout;
    // What was read, in bytes.
    uint32_t registerBytes = 0;
    uint32_t lutBytes = 0;
    uint32_t memoryBytes = 0;
    uint32_t memoryTransfers = 0;

    uint32_t BytesRead() const { return registerBytes + lutBytes + memoryBytes; }
};

// Reads the registers only and lays the panel out (what PANEL shows).
void ReadPanelRegisters(PanelReadback* out);
// Reads all the composition needs.
void ReadPanelBack(PanelReadback* out);

}  // namespace display
