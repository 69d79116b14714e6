/*
 * Works out the PIP effect as a pure function of the registers and the time, with no counter to
 * advance. PanelFramesBetween turns the time since state.effectOriginNs into whole frames, and
 * PipEffectAt divides these by the period to find the step reached. Skipped or repeated calls
 * therefore cannot make an effect drift.
 */
#include "sim/PanelEffects.h"

#include <algorithm>

namespace sim {

namespace {

enum : uint8_t { DISP_SET = 0x22, PIP_EN = 0x60, ALPHA = 0x62 };

enum : unsigned {
    EFFECT_BLANK = 0, EFFECT_NORMAL = 1, EFFECT_BLINK1 = 2, EFFECT_BLINK2 = 3,
    EFFECT_FADE_OUT = 4, EFFECT_FADE_IN = 5, EFFECT_FADE_CONTINUOUS = 6,
};

}  // namespace

uint64_t PanelFramesBetween(const ChipState& state, const FrameTiming& timing, uint64_t fromNs, uint64_t toNs) {
    if (!(StateRegister(state, DISP_SET) & 0x0001) || toNs <= fromNs) return 0;
    const uint64_t frameClocks = static_cast<uint64_t>(timing.lineClocks) * timing.frameLines;
    if (timing.pixelClockHz == 0 || frameClocks == 0) return 0;
    // In 64 bits the product would overflow after about half an hour at 10 MHz. One second at 6
    // MHz with 100000 clocks a frame gives 60 frames.
    unsigned __int128 clocks = static_cast<unsigned __int128>(toNs - fromNs) * timing.pixelClockHz / 1000000000u;
    return static_cast<uint64_t>(clocks / frameClocks);
}

PipEffect PipEffectAt(const ChipState& state, const FrameTiming& timing, uint64_t nowNs) {
    const uint16_t enable = StateRegister(state, PIP_EN);
    const uint16_t alphaReg = StateRegister(state, ALPHA);
    const unsigned effect = enable & 7u;
    const uint64_t period = std::max<uint64_t>(1, enable >> 9);
    const unsigned ratio = std::min<unsigned>(alphaReg & 0x7Fu, kAlphaOpaque);
    const unsigned step = 1u << ((alphaReg >> 8) & 3u);
    const uint64_t steps = PanelFramesBetween(state, timing, state.effectOriginNs, nowNs) / period;

    PipEffect e;
    e.shown = effect != EFFECT_BLANK;
    e.alpha = ratio;
    switch (effect) {
        case EFFECT_BLINK1: e.shown = steps % 2 == 0; break;
        case EFFECT_BLINK2: e.black = steps % 2 == 1; break;
        case EFFECT_FADE_OUT: {
            // The cap stops the unsigned alpha from wrapping below 0: ratio 10 with step 4 gives
            // 10, 6, 2, 0.
            uint64_t down = std::min<uint64_t>(steps * step, ratio);
            e.alpha = ratio - static_cast<unsigned>(down);
            e.fading = e.alpha > 0;
            break;
        }
        case EFFECT_FADE_IN:
            e.alpha = static_cast<unsigned>(std::min<uint64_t>(steps * step, ratio));
            e.fading = e.alpha < ratio;
            break;
        case EFFECT_FADE_CONTINUOUS: {
            // Rounded up, so ratio 10 with step 4 climbs in 3 steps and the cycle of 6 runs 0, 4,
            // 8, 10, 6, 2.
            const uint64_t climb = (ratio + step - 1) / step;  // steps from 0 to the ratio
            // A ratio of 0 must leave here, or the modulo below would divide by 0.
            if (climb == 0) {
                e.alpha = 0;
                break;
            }
            const uint64_t at = steps % (2 * climb);
            e.alpha = at < climb ? static_cast<unsigned>(std::min<uint64_t>(at * step, ratio))
                                 : ratio - static_cast<unsigned>(std::min<uint64_t>((at - climb) * step, ratio));
            e.fading = true;
            break;
        }
        default: break;
    }
    return e;
}

}  // namespace sim
