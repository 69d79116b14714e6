#include "display/FrameStream.h"

#include <algorithm>
#include <limits>
#include <new>

#include "display/FrameSources.h"
#include "platform/Process.h"

namespace display {

FrameStream::FrameStream(FrameSource& source, uint64_t frameSize, uint32_t frames, uint64_t passes)
    : source_(source), frameSize_(frameSize), frames_(frames) {
    total_ = passes == 0 || passes > std::numeric_limits<uint64_t>::max() / std::max<uint64_t>(frames, 1)
                 ? std::numeric_limits<uint64_t>::max()
                 : passes * frames;
}

FrameStream::~FrameStream() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool FrameStream::Start() {
    const uint64_t byBytes = std::max<uint64_t>(kRingBytes / std::max<uint64_t>(frameSize_, 1), 2);
    const uint64_t room = std::min<uint64_t>(byBytes, kRingFrames);
    cached_ = frames_ <= room;
    const uint64_t count = cached_ ? frames_ : room;
    const std::size_t words = static_cast<std::size_t>((frameSize_ + 3) / 4);
    for (uint64_t i = 0; i < count; ++i) {
        // Left uninitialised: every frame is read whole into its buffer.
        slots_.emplace_back(new (std::nothrow) uint32_t[words]);
        if (!slots_.back()) {
            slots_.clear();
            return false;
        }
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void FrameStream::Run() {
    platform::RunBesideTheProcess();  // decoding keeps off the CPU of the write loop
    std::string error;
    if (!source_.Open(error)) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            failed_ = true;
            error_ = error;
        }
        changed_.notify_all();
        return;
    }
    const uint64_t last = cached_ ? frames_ : total_;
    for (uint64_t n = 0; n < last; ++n) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || cached_ || n < released_ + slots_.size(); });
            if (stop_) return;
        }
        const bool read = source_.Read(static_cast<uint32_t>(n % frames_), Slot(n), error);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (read) {
                produced_ = n + 1;
            } else {
                failed_ = true;
                error_ = error;
            }
        }
        changed_.notify_all();
        if (!read) return;
    }
}

const uint8_t* FrameStream::Get(uint64_t n) {
    const uint64_t needed = cached_ ? n % frames_ : n;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return produced_ > needed || failed_; });
    if (produced_ <= needed) return nullptr;
    return Slot(cached_ ? needed : n);
}

void FrameStream::Release(uint64_t n) {
    if (cached_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = std::max(released_, n + 1);
    }
    changed_.notify_all();
}

}  // namespace display
