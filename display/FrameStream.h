// Frames read ahead on a thread of their own into a bounded ring, taken in
// order by a write loop. A video is decoded in order on that thread and its
// frames converted by a few threads more, several at once. A bounded load whose frames all fit is read whole
// before its first write, so that a bad frame anywhere changes nothing on the
// chip; a longer one is written as it is read. Memory is the ring's, whatever the number of frames
// or passes: when every frame of a pass fits into the ring, each is read
// once and the passes reuse them; otherwise the thread reads pass after
// pass (frame k of pass p is frame p x frames + k of the run) and stays at
// most the ring's size ahead of the writer.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace display {

class FrameSource;

class FrameStream {
public:
    // The ring's limits: this many bytes, or more (up to kRingMostBytes) to
    // hold a frame for each converter and one more; at most this many frames,
    // and never fewer than two frames (one when a pass has only one).
    static constexpr uint64_t kRingBytes = uint64_t{8} << 20;
    static constexpr uint64_t kRingMostBytes = uint64_t{12} << 20;
    static constexpr uint32_t kRingFrames = 32;
    // Converter threads at most.
    static constexpr unsigned kMostConverters = 6;
    // Frames up to this size (in the load's format) that are decoded in
    // order are converted by the decoding thread itself.
    static constexpr uint64_t kConvertHereBytes = 256 << 10;

    // `passes` 0: endless.
    FrameStream(FrameSource& source, uint64_t frameSize, uint32_t frames, uint64_t passes);
    ~FrameStream();  // stops the thread and waits for it
    FrameStream(const FrameStream&) = delete;
    FrameStream& operator=(const FrameStream&) = delete;

    // Allocates the ring and starts reading. False when the memory is not there.
    bool Start();
    // Frame n of the run, once it is read: 4-byte aligned, the frame size
    // long, valid until Release(n). Null when the source failed on it (or on
    // a frame before it): error() says why.
    const uint8_t* Get(uint64_t n);
    // Frame n is written; its buffer may take a later frame.
    void Release(uint64_t n);
    const std::string& error() const { return error_; }
    uint32_t slots() const { return static_cast<uint32_t>(slots_.size()); }
    // Every frame of a pass stays in the ring (each is read once).
    bool cached() const { return cached_; }

private:
    struct Decoded {
        uint64_t n;
        void* token;
    };
    void Run();
    void Convert();
    void Fail(uint64_t n, const std::string& error);
    void Done(uint64_t n);
    void NotifyAll();
    // Grows the ring to `count` frames; false when the memory is not there.
    bool AddSlots(uint64_t count);
    uint8_t* Slot(uint64_t n) { return reinterpret_cast<uint8_t*>(slots_[n % slots_.size()].get()); }

    FrameSource& source_;
    uint64_t frameSize_;
    uint32_t frames_;
    uint64_t total_;   // frames the thread reads: UINT64_MAX when endless
    bool cached_ = false;  // every frame of a pass stays in the ring
    bool twoStage_ = false;  // decoded in order, converted by several threads
    unsigned converterCount_ = 0;
    std::vector<std::unique_ptr<uint32_t[]>> slots_;
    std::thread thread_;               // reads, or decodes for the converters
    std::vector<std::thread> converters_;
    std::mutex mutex_;
    // The frame-order thread waits on `room_` (queue or ring room), the
    // converters on `work_` (a decoded frame), the writer on `ready_`.
    std::condition_variable room_, work_, ready_;
    std::vector<uint64_t> done_;       // per slot: 1 + the frame it holds, 0 for none
    std::deque<Decoded> decoded_;      // decoded frames waiting for a converter
    bool decodingEnded_ = false;
    uint64_t released_ = 0;            // frames written and given back
    uint64_t failedAt_ = UINT64_MAX;   // the first frame the source failed on
    bool stop_ = false;
    std::string error_;
};

}  // namespace display
