/*
 * Holds the steps that a frame loop takes between pictures: wait for a chip status bit, wait out a
 * delay, measure the speed and look for a key. TePolling and FramePacer both begin work in their
 * constructors, one by switching the chip's function and the other by starting the clock.
 * FrameDone must follow each frame, since its first call fixes the delay that later calls and
 * Report use.
 */
#include "display/FramePacing.h"

#include "chipdef/ChipDef.h"
#include "console/Keyboard.h"
#include "console/Log.h"
#include "hcl/Hcl.h"
#include "hcl/Timing.h"

namespace display {

namespace {

constexpr uint32_t kTeTimeoutMs = 3000;

}  // namespace

TePolling::TePolling(int64_t function, int64_t lines) {
    if (function <= 0) return;
    ChipDef& chip = chipdef::TheChipDef();
    if (lines >= 0) chip.SetValue("telinecount", static_cast<uint32_t>(lines));
    // The old function must be read before the new one is set, or the destructor would restore the
    // wrong value.
    saved_ = chip.GetValue("tefunc");
    chip.SetValue("tefunc", static_cast<uint32_t>(function));
    chip.GetFeatureRegister("testatus", statusRegister_, statusBit_);
    on_ = true;
}

TePolling::~TePolling() {
    if (on_) chipdef::TheChipDef().SetValue("tefunc", saved_);
}

void TePolling::Wait() const {
    if (on_ && !seWaitRegSet16(statusRegister_, statusBit_, 0, kTeTimeoutMs))
        LogPrint(MSG_ERR, "ERROR: Polling for TE status bit has reached timeout.\n");
}

// Doubling keeps the rounding in whole numbers. 5 frames in 2000 ms are 2.5 fps: (10000 + 1999) /
// 4000 gives 2. 50 frames in 2040 ms are about 24.5 and give 25.
uint32_t FrameRate(uint64_t frames, uint64_t elapsedMs) {
    if (elapsedMs == 0) return 0;
    const uint64_t twice = 2000 * frames;
    if (twice <= elapsedMs) return 0;
    return static_cast<uint32_t>((twice + elapsedMs - 1) / (2 * elapsedMs));
}

FramePacer::FramePacer(int64_t rate) : rate_(rate), startMs_(rate >= 0 ? seGetTickMs() : 0) {}

void FramePacer::FrameDone() {
    // At 30 fps the slot is 1000 / 30 = 33 ms, so a first frame of 13 ms fixes a delay of 20 ms. A
    // first frame longer than its slot leaves a negative value: nothing is waited, paced() stays
    // false and Report shows the measured rate.
    if (rate_ > 0 && first_) frameDelayMs_ = 1000 / rate_ - int64_t{seGetTickMs() - startMs_};
    first_ = false;
    if (frameDelayMs_ > 0) seDelayMicroseconds(static_cast<uint32_t>(frameDelayMs_ * 1000));
}

uint32_t FramePacer::Measure(uint64_t frames) const {
    return rate_ >= 0 ? FrameRate(frames, seGetTickMs() - startMs_) : 0;
}

void FramePacer::Report(uint32_t measured) const {
    if (measured != 0) LogPrint(MSG_OUT, "Frame rate: %d fps\n", paced() ? static_cast<int>(rate_) : static_cast<int>(measured));
}

bool StopRequested(bool endless) { return console::CheckLoopKey(endless) != console::LoopKey::None; }

}  // namespace display
