// The PIP layer's blink and fade effects (PIP enable register 60h) as the
// panel shows them at one moment. Time is counted in panel frames since the
// register was last written: frames of the length the timing registers and
// the pixel clock give, and only while the panel output is enabled.
//
// Effects (bits 2..0), with a period of P frames (bits 15..9; 0 counts as 1):
//   0 Blank     the PIP layer is not shown
//   1 Normal    the PIP layer is shown with the alpha ratio of register 62h
//   2 Blink 1   P frames shown, P frames hidden (the main layer shows through), ...
//   3 Blink 2   P frames shown, P frames with the PIP pixels black, ...
//   4 Fade Out  alpha goes down from the ratio to 0, one alpha step every P frames
//   5 Fade In   alpha goes up from 0 to the ratio, one alpha step every P frames
//   6 Fade In/Out Continuous: up from 0 to the ratio, down to 0, up again, ...
//   7 (unassigned) as Normal
// The alpha step is 1, 2, 4 or 8 (register 62h bits 9..8). A fade is running
// (fade status bit 8 reads 1) until it has reached its end; the continuous
// fade runs for ever (unless its ratio is 0).
#pragma once
#include <cstdint>

#include "sim/Chip.h"

namespace sim {

inline constexpr unsigned kAlphaOpaque = 64;

struct PipEffect {
    bool shown = false;   // the PIP layer is composed at all
    bool black = false;   // its pixels are black (the dark phase of Blink 2)
    unsigned alpha = 0;   // 0 (main only) .. 64 (PIP only)
    bool fading = false;  // a fade is running
};

// Whole panel frames between two moments of the chip's clock (0 while the
// panel output is off or the timing gives no frames).
uint64_t PanelFramesBetween(const ChipState& state, const FrameTiming& timing, uint64_t fromNs, uint64_t toNs);

// The effect at `nowNs`.
PipEffect PipEffectAt(const ChipState& state, const FrameTiming& timing, uint64_t nowNs);

}  // namespace sim
