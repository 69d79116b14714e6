// The PIP layer's blink and fade effects (PIP enable register 60h) as the
// panel shows them some whole panel frames after the register was last
// written. Counting those frames is the business of whoever has a clock:
// the simulated board counts them on its own timeline; a picture read back
// from a chip by the host has no such count and is composed at frame 0
// (kReadBackFrame), the frame in which the effect starts.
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
// until it has reached its end; the continuous fade runs for ever (unless
// its ratio is 0).
//
// So at frame 0: Blink 1 and Blink 2 show the PIP layer, Fade Out shows it
// at the full ratio, Fade In and the continuous fade at alpha 0 (not seen).
#pragma once
#include <cstdint>

#include "panel/ChipView.h"

namespace compose {

inline constexpr unsigned kAlphaOpaque = 64;
inline constexpr uint64_t kReadBackFrame = 0;

enum : unsigned {
    EFFECT_BLANK = 0, EFFECT_NORMAL = 1, EFFECT_BLINK1 = 2, EFFECT_BLINK2 = 3,
    EFFECT_FADE_OUT = 4, EFFECT_FADE_IN = 5, EFFECT_FADE_CONTINUOUS = 6,
};

struct PipEffect {
    bool shown = false;   // the PIP layer is composed at all
    bool black = false;   // its pixels are black (the dark phase of Blink 2)
    unsigned alpha = 0;   // 0 (main only) .. 64 (PIP only)
    bool fading = false;  // a fade is running
};

// The effect `frames` whole panel frames after register 60h was written.
PipEffect PipEffectAfter(const ChipView& chip, uint64_t frames);

// "Blank", "Normal", ... for an effect number (0..7).
const char* EffectName(unsigned effect);

}  // namespace compose
