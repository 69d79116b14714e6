// The ring of frames behind FLOAD: frames come out in order and whole,
// whether one thread reads them or one decodes and several convert them (out
// of order); a failure ends the run at its frame, not before; a long run
// reuses the ring and an endless one goes on past any length.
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

// Large enough for three converter threads, small enough for a quick test.
constexpr uint64_t kFrameSize = uint64_t{2} << 20;

// Frame k holds k in every 32-bit word. `failAt` makes that frame fail (in
// Read, or in Convert when two-stage); conversions take random short times,
// so that several threads finish out of order.
class CountingSource : public FrameSource {
public:
    CountingSource(bool twoStage, int64_t failAt) : twoStage_(twoStage), failAt_(failAt) {}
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
    static void Fill(uint32_t k, uint8_t* frame) {
        for (uint64_t i = 0; i < kFrameSize; i += 4) std::memcpy(frame + i, &k, 4);
    }
    bool twoStage_;
    int64_t failAt_;
    std::atomic<int> decoded_{0};
};

bool Holds(const uint8_t* frame, uint32_t k) {
    for (uint64_t i = 0; i < kFrameSize; i += 4) {
        uint32_t v = 0;
        std::memcpy(&v, frame + i, 4);
        if (v != k) return false;
    }
    return true;
}

TEST(FrameStream, FramesComeInOrderThroughTheRingWithOneOrSeveralThreads) {
    for (bool twoStage : {false, true}) {
        SCOPED_TRACE(twoStage ? "decode and convert" : "read");
        CountingSource source(twoStage, -1);
        // 60 frames, 2 passes: more than the ring holds, so its slots are reused.
        FrameStream stream(source, kFrameSize, 60, 2);
        ASSERT_TRUE(stream.Start());
        ASSERT_FALSE(stream.cached());
        for (uint64_t n = 0; n < 120; ++n) {
            const uint8_t* frame = stream.Get(n);
            ASSERT_NE(frame, nullptr) << n << ": " << stream.error();
            ASSERT_TRUE(Holds(frame, static_cast<uint32_t>(n % 60))) << n;
            stream.Release(n);
        }
    }
}

TEST(FrameStream, AFailureEndsTheRunAtItsFrame) {
    for (bool twoStage : {false, true}) {
        SCOPED_TRACE(twoStage ? "decode and convert" : "read");
        CountingSource source(twoStage, 37);
        FrameStream stream(source, kFrameSize, 60, 1);
        ASSERT_TRUE(stream.Start());
        for (uint64_t n = 0; n < 37; ++n) {
            const uint8_t* frame = stream.Get(n);
            ASSERT_NE(frame, nullptr) << n << ": " << stream.error();
            EXPECT_TRUE(Holds(frame, static_cast<uint32_t>(n))) << n;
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
