/*
 * Turns elapsed chip time into whole panel frames and passes that count, with a view of the chip's
 * state, to the composition. PipEffectAt and ComposePanel both count from effectOriginNs, so they
 * agree on the phase at a given moment.
 */
#include "sim/PanelFeed.h"

#include "panel/ChipRegisters.h"

namespace sim {

// PanelView hands over bare pointers without lengths, so the sizes on both sides must match.
static_assert(kDisplayMemorySize == compose::kDisplayMemorySize && kLutBytes == compose::kLutBytes);
static_assert(std::tuple_size_v<decltype(ChipState::reg)> == compose::kRegisterCount);

compose::ChipView PanelView(const ChipState& state) {
    return {state.reg.data(), state.memory.data(), {state.lut[0].data(), state.lut[1].data()}};
}

uint64_t PanelFramesBetween(const ChipState& state, const FrameTiming& timing, uint64_t fromNs, uint64_t toNs) {
    if (!(StateRegister(state, chipreg::DISP_SET) & chipreg::kPanelOutputEnable) || toNs <= fromNs) return 0;
    const uint64_t frameClocks = static_cast<uint64_t>(timing.lineClocks) * timing.frameLines;
    if (timing.pixelClockHz == 0 || frameClocks == 0) return 0;
    // The product needs 128 bits: at 10 MHz it outgrows 64 after about 31 minutes. 50 ms there
    // gives 500000 clocks, which is 4 whole frames of 120000.
    unsigned __int128 clocks = static_cast<unsigned __int128>(toNs - fromNs) * timing.pixelClockHz / 1000000000u;
    return static_cast<uint64_t>(clocks / frameClocks);
}

compose::PipEffect PipEffectAt(const ChipState& state, const FrameTiming& timing, uint64_t nowNs) {
    return compose::PipEffectAfter(PanelView(state), PanelFramesBetween(state, timing, state.effectOriginNs, nowNs));
}

void ComposePanel(const ChipState& state, const FrameTiming& timing, uint64_t nowNs, PanelImage* out) {
    compose::ComposePanel(PanelView(state), PanelFramesBetween(state, timing, state.effectOriginNs, nowNs), out);
}

}  // namespace sim
