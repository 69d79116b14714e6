// The board's side of the panel: the chip's state handed to the panel
// composition (panel/), and the blink/fade phase counted on the chip's own
// clock: whole panel frames since the PIP enable register was last written,
// frames of the length the timing registers and the pixel clock give, and
// only while the panel output is enabled.
#pragma once
#include <cstdint>

#include "panel/ChipView.h"
#include "panel/PanelCompose.h"
#include "panel/PanelEffects.h"
#include "sim/Chip.h"

namespace sim {

using PanelImage = compose::PanelImage;

// The chip state as the composition reads it (borrowed: `state` must outlive it).
compose::ChipView PanelView(const ChipState& state);

// Whole panel frames between two moments of the chip's clock (0 while the
// panel output is off or the timing gives no frames).
uint64_t PanelFramesBetween(const ChipState& state, const FrameTiming& timing, uint64_t fromNs, uint64_t toNs);

// The PIP effect at `nowNs`.
compose::PipEffect PipEffectAt(const ChipState& state, const FrameTiming& timing, uint64_t nowNs);

// Composes the panel at `nowNs` of the chip's clock. `timing` is the chip's
// (Chip::Timing). `out` keeps its buffer between calls.
void ComposePanel(const ChipState& state, const FrameTiming& timing, uint64_t nowNs, PanelImage* out);

}  // namespace sim
