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
    NotifyAll();
    if (thread_.joinable()) thread_.join();
    for (std::thread& t : converters_) t.join();
    for (const Decoded& d : decoded_) source_.Discard(d.token);
}

bool FrameStream::Start() {
    const uint64_t room =
        std::min<uint64_t>(std::max<uint64_t>(kRingBytes / std::max<uint64_t>(frameSize_, 1), 2), kRingFrames);
    cached_ = frames_ <= room;
    if (!AddSlots(cached_ ? frames_ : room)) {
        slots_.clear();
        return false;
    }
    twoStage_ = source_.TwoStage();
    thread_ = std::thread([this] { Run(); });
    return true;
}

bool FrameStream::AddSlots(uint64_t count) {
    const std::size_t words = static_cast<std::size_t>((frameSize_ + 3) / 4);
    while (slots_.size() < count) {
        // Left uninitialised: every frame is read whole into its buffer.
        std::unique_ptr<uint32_t[]> slot(new (std::nothrow) uint32_t[words]);
        if (!slot) return false;
        slots_.push_back(std::move(slot));
    }
    done_.assign(slots_.size(), 0);
    return true;
}

void FrameStream::NotifyAll() {
    work_.notify_all();
    room_.notify_all();
    ready_.notify_all();
}

void FrameStream::Fail(uint64_t n, const std::string& error) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (n < failedAt_) {
            failedAt_ = n;
            error_ = error;
        }
    }
    NotifyAll();
}

void FrameStream::Done(uint64_t n) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_[n % slots_.size()] = n + 1;
    }
    ready_.notify_one();
}

void FrameStream::Run() {
    platform::RunBesideTheProcess();  // decoding keeps off the CPU of the write loop
    std::string error;
    if (!source_.Open(error)) {
        Fail(0, error);
        return;
    }
    // The converters share the CPUs beside the write loop's: at least two
    // (so that slow conversions of small frames overlap), six at most when
    // they decode too, else four, or two when a conversion is a single pass
    // (each holds a frame of the decoder's and a frame of the ring, and
    // takes a CPU and memory bandwidth from the decoder's threads: two keep
    // ahead of them).
    const unsigned most = source_.ConvertDecodes() ? kMostConverters : source_.ConvertsQuickly() ? 2u : 4u;
    converterCount_ = std::clamp(platform::ThreadCpuCount(), 2u, most);
    if (!cached_ && twoStage_) {
        // A frame for every converter and one more (the write loop's), while
        // that stays within kRingMostBytes (before any frame is read; more
        // memory that is not there leaves the ring as it is).
        const uint64_t busy = std::min<uint64_t>(converterCount_ + 1, kRingMostBytes / std::max<uint64_t>(frameSize_, 1));
        std::lock_guard<std::mutex> lock(mutex_);
        AddSlots(std::min<uint64_t>(busy, kRingFrames));
    }
    // Small frames decoded in order convert on this thread, right after
    // their decode: handing each to a converter costs more than it saves.
    const bool convertHere = twoStage_ && !source_.ConvertDecodes() && frameSize_ <= kConvertHereBytes;
    FrameSource::Scratch scratch;
    // Made here, so that they run beside the write loop's CPU too.
    if (twoStage_ && !convertHere)
        for (unsigned i = 0; i < converterCount_; ++i) converters_.emplace_back([this] { Convert(); });
    // Decoded frames waiting for a converter hold the decoder's buffers: two
    // at most (a frame that stands alone is only its place in the file).
    const std::size_t queueLimit = source_.ConvertDecodes() ? converterCount_ : 2;
    const uint64_t last = cached_ ? frames_ : total_;
    for (uint64_t n = 0; n < last; ++n) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            room_.wait(lock, [&] {
                return stop_ || failedAt_ <= n ||
                       ((cached_ || n < released_ + slots_.size()) && (!twoStage_ || decoded_.size() < queueLimit));
            });
            if (stop_ || failedAt_ <= n) break;
        }
        const uint32_t k = static_cast<uint32_t>(n % frames_);
        if (!twoStage_) {
            if (!source_.Read(k, Slot(n), error)) {
                Fail(n, error);
                break;
            }
            Done(n);
            continue;
        }
        void* token = nullptr;
        if (!source_.Decode(k, token, error)) {
            if (token) source_.Discard(token);
            Fail(n, error);
            break;
        }
        if (convertHere) {
            if (!source_.Convert(token, Slot(n), scratch, error)) {
                Fail(n, error);
                break;
            }
            Done(n);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            decoded_.push_back({n, token});
        }
        work_.notify_one();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        decodingEnded_ = true;
    }
    work_.notify_all();
}

void FrameStream::Convert() {
    FrameSource::Scratch scratch;  // this thread's own buffers
    std::string error;
    for (;;) {
        Decoded d{};
        {
            std::unique_lock<std::mutex> lock(mutex_);
            work_.wait(lock, [&] { return stop_ || !decoded_.empty() || decodingEnded_; });
            if (stop_ || decoded_.empty()) return;
            d = decoded_.front();
            decoded_.pop_front();
        }
        room_.notify_one();  // room in the queue
        if (source_.Convert(d.token, Slot(d.n), scratch, error))
            Done(d.n);
        else
            Fail(d.n, error);
    }
}

const uint8_t* FrameStream::Get(uint64_t n) {
    const uint64_t needed = cached_ ? n % frames_ : n;
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return done_[needed % slots_.size()] == needed + 1 || failedAt_ <= needed; });
    if (done_[needed % slots_.size()] != needed + 1) return nullptr;
    return Slot(needed);
}

void FrameStream::Release(uint64_t n) {
    if (cached_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = std::max(released_, n + 1);
    }
    room_.notify_one();
}

}  // namespace display
