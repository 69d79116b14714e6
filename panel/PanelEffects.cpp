/*
 * Turns the PIP enable and alpha registers and a frame count into how the PIP layer looks at that
 * moment. The result depends on nothing else and no state is kept between calls, so frames can be
 * asked for in any order. The frame count is first reduced to whole periods, and each effect is
 * then worked out from that number.
 */
#include "panel/PanelEffects.h"

#include <algorithm>

#include "panel/ChipRegisters.h"

namespace compose {

using namespace chipreg;  // the register indexes

PipEffect PipEffectAfter(const ChipView& chip, uint64_t frames) {
    const uint16_t enable = chip.Register(PIP_EN);
    const uint16_t alphaReg = chip.Register(ALPHA);
    const unsigned effect = enable & 7u;
    const uint64_t period = std::max<uint64_t>(1, enable >> 9);
    const unsigned ratio = std::min<unsigned>(alphaReg & 0x7Fu, kAlphaOpaque);
    const unsigned step = 1u << ((alphaReg >> 8) & 3u);
    const uint64_t steps = frames / period;

    PipEffect e;
    e.shown = effect != EFFECT_BLANK;
    e.alpha = ratio;
    switch (effect) {
        case EFFECT_BLINK1: e.shown = steps % 2 == 0; break;
        case EFFECT_BLINK2: e.black = steps % 2 == 1; break;
        case EFFECT_FADE_OUT: {
            // Capped at the ratio before the subtraction, so the unsigned alpha stops at 0 instead
            // of wrapping: ratio 10 with step 4 gives 10, 6, 2, 0.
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
            // Rounded up, so that a step that does not divide the ratio still reaches it: ratio 10
            // with step 4 gives climb 3, and one cycle of six periods runs 0, 4, 8, 10, 6, 2.
            const uint64_t climb = (ratio + step - 1) / step;  // steps from 0 to the ratio
            // Only a ratio of 0 gets here; the modulo below would then divide by zero.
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

const char* EffectName(unsigned effect) {
    static const char* const kNames[] = {"Blank",   "Normal",  "Blink 1",
                                         "Blink 2", "Fade Out", "Fade In",
                                         "Fade In/Out Continuous", "unassigned, as Normal"};
    return kNames[effect & 7u];
}

}  // namespace compose
