// What the frame loops of FLOAD and SHOW share: the TE function set for the
// command's duration and the wait for the TE status after each frame, the
// frame delay that brings frames to a rate asked for (R=), and the rate
// measured.
#pragma once
#include <cstdint>

namespace display {

// Sets the TE function (and the line count, when given) for the command's
// duration when `function` is above 0, and puts the function back on every
// way out.
class TePolling {
public:
    TePolling(int64_t function, int64_t lines);
    ~TePolling();
    TePolling(const TePolling&) = delete;
    TePolling& operator=(const TePolling&) = delete;
    bool on() const { return on_; }
    // Waits (at most 3 s) for the TE status bit when polling is on; a
    // timeout is an error line, and the loop goes on.
    void Wait() const;

private:
    bool on_ = false;
    uint32_t saved_ = 0;
    uint32_t statusRegister_ = 0, statusBit_ = 0;  // "testatus"
};

// Frames per second of `frames` frames in `elapsedMs`, to the nearest whole
// number (an exact half rounds down); 0 when nothing was measured.
uint32_t FrameRate(uint64_t frames, uint64_t elapsedMs);

// Pacing of a frame loop. `rate` -1 neither paces nor measures, 0 measures
// only, above 0 paces: the first frame fixes a delay of 1000/rate ms less
// the time it took, waited after every frame.
class FramePacer {
public:
    explicit FramePacer(int64_t rate);
    // After each frame: fixes the delay on the first, then waits it.
    void FrameDone();
    // The rate reached by `frames` frames since the start (0 when not measuring).
    uint32_t Measure(uint64_t frames) const;
    // "Frame rate: %d fps": the rate asked for when the frames were paced,
    // else `measured`; nothing when `measured` is 0.
    void Report(uint32_t measured) const;
    bool paced() const { return frameDelayMs_ > 0; }

private:
    int64_t rate_;
    uint32_t startMs_ = 0;
    int64_t frameDelayMs_ = 0;
    bool first_ = true;
};

// Whether a waiting key ends a frame loop (the key is left unread). From a
// pipe or file only an endless loop stops, at the next command line.
bool StopRequested(bool endless);

}  // namespace display
