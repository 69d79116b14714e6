// Inside the video module: frames that need no decoder state from the
// frames before them, read and decoded by any thread straight from the
// file. An AVI's index says where each frame's chunk lies; for uncompressed
// frames and for JPEG frames that carry every table they use, a converting
// thread reads the chunk itself (one read, no demuxer) and decodes it with
// a decoder of its own, so that neither the file read nor the decode waits
// for a single thread in frame order. Every other stream decodes in order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace platform {

class FrameIndex {
public:
    ~FrameIndex();
    FrameIndex(const FrameIndex&) = delete;
    FrameIndex& operator=(const FrameIndex&) = delete;

    // The index of the open stream when its frames can be read this way
    // (`decoder` is the stream's open decoder, `frames` the stream's count);
    // null otherwise.
    static std::shared_ptr<FrameIndex> Make(const char* path, const AVFormatContext* format, int stream,
                                            const AVCodecContext* decoder, uint32_t frames);

    // Whether frame `position` stands alone, checked in frame order from
    // frame 0 the first time (on the thread that decodes in order, the only
    // one to call it); false from the first frame that does not on: those
    // frames decode in order. `freshTables`: the frame relies on the
    // decoder's standard Huffman tables.
    bool Standalone(uint32_t position, bool* freshTables);

    // Reads and decodes frame `position` on the calling thread into `frame`
    // (the caller unrefs it). False when the chunk is not where the index
    // says or does not decode: the caller then decodes it in order.
    bool Decode(uint32_t position, bool freshTables, AVFrame* frame) const;

private:
    FrameIndex() = default;
    struct Chunk {
        int64_t offset;  // of the chunk's 8-byte header
        uint32_t size;   // of its data
    };
    bool ReadChunk(uint32_t position, AVBufferRef*& buffer) const;

    int fd_ = -1;
    std::vector<Chunk> chunks_;
    AVCodecParameters* parameters_ = nullptr;
    uint64_t id_ = 0;      // tells the threads' decoders of one index from another's
    char tag_[2] = {};     // the chunk name's stream number ("00" of "00dc")
    bool jpeg_ = false;
    int width_ = 0, height_ = 0;
    // The in-order check of JPEG frames, on the thread that decodes in order.
    enum : uint8_t { kFresh = 1 };
    std::vector<uint8_t> checks_;          // per frame checked: kFresh or 0
    uint32_t orderedFrom_ = UINT32_MAX;    // the first frame that does not stand alone
    bool sawHuffman_ = false;              // a frame checked defined Huffman tables
};

}  // namespace platform
