// The ring of frames behind FLOAD: frames come out in order and whole,
// whether one thread reads them or one decodes and several convert them (out
// of order), or one decodes and converts small ones; a failure ends the run
// at its frame, not before; a long run reuses the ring and an endless one
// goes on past any length.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "display/FrameSources.h"
#include "display/FrameStream.h"

namespace {

using display::FrameSource;
using display::FrameStream;

// Large enough to go to the converter threads, small enough for a quick test.
constexpr uint64_t kFrameSize = uint64_t{2} << 20;
// Small enough to be converted by the decoding thread itself.
constexpr uint64_t kSmallFrameSize = FrameStream::kConvertHereBytes;

// Frame k holds k in every 32-bit word. `failAt` makes that frame fail (in
// Read, or in Convert when two-stage); conversions take random short times,
// so that several threads finish out of order.
class CountingSource : public FrameSource {
public:
    CountingSource(bool twoStage, int64_t failAt, uint64_t frameSize = kFrameSize)
        : twoStage_(twoStage), failAt_(failAt), frameSize_(frameSize) {}
    bool Read(uint32_t k, uint8_t* frame, std::string& error) override {
        if (static_cast<int64_t>(k) == failAt_) {
            error = "frame " + std::to_string(k) + " is bad";
            return false;
        }
        Fill(k, frame);
        return true;
    }
    bool TwoStage() const override { return twoStage_; }
    bool Decode(uint32_t k, void*& token, std::string&) override {
        token = new uint32_t(k);
        ++decoded_;
        return true;
    }
    bool Convert(void* token, uint8_t* frame, Scratch&, std::string& error) override {
        const uint32_t k = *static_cast<uint32_t*>(token);
        delete static_cast<uint32_t*>(token);
        thread_local std::mt19937 random(std::hash<std::thread::id>{}(std::this_thread::get_id()));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
        return Read(k, frame, error);
    }
    void Discard(void* token) override { delete static_cast<uint32_t*>(token); }
    int decoded() const { return decoded_; }

private:
    void Fill(uint32_t k, uint8_t* frame) const {
        for (uint64_t i = 0; i < frameSize_; i += 4) std::memcpy(frame + i, &k, 4);
    }
    bool twoStage_;
    int64_t failAt_;
    uint64_t frameSize_;
    std::atomic<int> decoded_{0};
};

bool Holds(const uint8_t* frame, uint32_t k, uint64_t frameSize = kFrameSize) {
    for (uint64_t i = 0; i < frameSize; i += 4) {
        uint32_t v = 0;
        std::memcpy(&v, frame + i, 4);
        if (v != k) return false;
    }
    return true;
}

// How a run's frames are made: read whole, decoded and converted by
// converter threads, or (small frames) decoded and converted on one thread.
struct Mode {
    const char* name;
    bool twoStage;
    uint64_t frameSize;
};
const Mode kModes[] = {
    {"read", false, kFrameSize},
    {"decode and convert", true, kFrameSize},
    {"decode and convert small frames", true, kSmallFrameSize},
};

TEST(FrameStream, FramesComeInOrderThroughTheRingWithOneOrSeveralThreads) {
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.name);
        CountingSource source(m.twoStage, -1, m.frameSize);
        // More frames than the ring holds, two passes: its slots are reused.
        const uint32_t frames = FrameStream::kRingFrames + 28;
        FrameStream stream(source, m.frameSize, frames, 2);
        ASSERT_TRUE(stream.Start());
        ASSERT_FALSE(stream.cached());
        for (uint64_t n = 0; n < 2 * frames; ++n) {
            const uint8_t* frame = stream.Get(n);
            ASSERT_NE(frame, nullptr) << n << ": " << stream.error();
            ASSERT_TRUE(Holds(frame, static_cast<uint32_t>(n % frames), m.frameSize)) << n;
            stream.Release(n);
        }
    }
}

TEST(FrameStream, AFailureEndsTheRunAtItsFrame) {
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.name);
        CountingSource source(m.twoStage, 37, m.frameSize);
        FrameStream stream(source, m.frameSize, FrameStream::kRingFrames + 28, 1);
        ASSERT_TRUE(stream.Start());
        for (uint64_t n = 0; n < 37; ++n) {
            const uint8_t* frame = stream.Get(n);
            ASSERT_NE(frame, nullptr) << n << ": " << stream.error();
            EXPECT_TRUE(Holds(frame, static_cast<uint32_t>(n), m.frameSize)) << n;
            stream.Release(n);
        }
        EXPECT_EQ(stream.Get(37), nullptr);
        EXPECT_EQ(stream.error(), "frame 37 is bad");
    }
}

TEST(FrameStream, FramesThatFitAreDecodedOnceForEveryPass) {
    CountingSource source(true, -1);
    const uint32_t frames = static_cast<uint32_t>(FrameStream::kRingBytes / kFrameSize);  // as many as fit
    FrameStream stream(source, kFrameSize, frames, 0);  // endless
    ASSERT_TRUE(stream.Start());
    ASSERT_TRUE(stream.cached());
    for (uint64_t n = 0; n < 40; ++n) {
        const uint8_t* frame = stream.Get(n);
        ASSERT_NE(frame, nullptr) << n;
        ASSERT_TRUE(Holds(frame, static_cast<uint32_t>(n % frames))) << n;
        stream.Release(n);
    }
    EXPECT_EQ(source.decoded(), static_cast<int>(frames));
}

TEST(FrameStream, StoppingWhileFramesAreInFlightLosesNothingAndHangsNot) {
    for (int round = 0; round < 10; ++round) {
        CountingSource source(true, -1);
        {
            FrameStream stream(source, kFrameSize, 1000, 0);
            ASSERT_TRUE(stream.Start());
            ASSERT_NE(stream.Get(0), nullptr);
            stream.Release(0);
        }  // the decoder and the converters end here, their queue discarded
    }
}

}  // namespace
