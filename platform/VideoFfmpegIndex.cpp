#include "platform/VideoFfmpegIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/JpegHeaders.h"
#include "platform/VideoFile.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace platform {

namespace {

std::atomic<uint64_t> g_nextIndexId{1};

// Bytes of a JPEG frame's start read for the in-order check: its tables and
// frame and scan headers come first, within a few hundred bytes.
constexpr std::size_t kJpegHeadBytes = 4096;
// The largest chunk read whole (the file commands' picture cap).
constexpr int64_t kMostChunkBytes = int64_t{256} << 20;

uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Each thread's decoder for the index it last decoded from.
struct ThreadDecoder {
    AVCodecContext* context = nullptr;
    uint64_t index = 0;
    bool sawHuffman = false;  // it decoded a frame with Huffman tables of its own
    AVBufferRef* chunk = nullptr;  // the chunk buffer, reused while nothing else holds it
    AVPacket* packet = nullptr;
    ~ThreadDecoder() {
        avcodec_free_context(&context);
        av_buffer_unref(&chunk);
        av_packet_free(&packet);
    }
};
thread_local ThreadDecoder t_decoder;

bool OpenThreadDecoder(const AVCodecParameters* parameters, uint64_t index) {
    ThreadDecoder& d = t_decoder;
    avcodec_free_context(&d.context);
    d.index = 0;
    d.sawHuffman = false;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return false;
    d.context = avcodec_alloc_context3(codec);
    if (!d.context || avcodec_parameters_to_context(d.context, parameters) < 0) return false;
    d.context->thread_count = 1;  // this thread is one of several already
    // The stream's decoder's cap (the frames are checked against the
    // stream's size besides).
    d.context->max_pixels = int64_t{kVideoMaxSide} * kVideoMaxSide;
    if (avcodec_open2(d.context, codec, nullptr) < 0) {
        avcodec_free_context(&d.context);
        return false;
    }
    d.index = index;
    return true;
}

}  // namespace

FrameIndex::~FrameIndex() {
    if (fd_ >= 0) ::close(fd_);
    avcodec_parameters_free(&parameters_);
}

std::shared_ptr<FrameIndex> FrameIndex::Make(const char* path, const AVFormatContext* format, int stream,
                                             const AVCodecContext* decoder, uint32_t frames) {
    if (std::strcmp(format->iformat->name, "avi") != 0 || stream < 0 || stream > 99) return nullptr;
    AVStream* st = format->streams[stream];
    const AVCodecParameters* par = st->codecpar;
    const bool jpeg = par->codec_id == AV_CODEC_ID_MJPEG;
    if (par->codec_id == AV_CODEC_ID_RAWVIDEO) {
        // Palettes come with the packets and stay with the decoder.
        const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(decoder->pix_fmt);
        if (!pixels || (pixels->flags & AV_PIX_FMT_FLAG_PAL)) return nullptr;
    } else if (!jpeg) {
        return nullptr;
    }
    const int entries = avformat_index_get_entries_count(st);
    if (frames == 0 || entries < 0 || static_cast<uint32_t>(entries) != frames) return nullptr;
    std::shared_ptr<FrameIndex> index(new FrameIndex);
    index->fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (index->fd_ < 0 || ::fstat(index->fd_, &info) != 0) return nullptr;
    // A chunk is read whole into memory: none larger than a frame of the
    // stream's size could be at 8 bytes a pixel, and all inside the file.
    const int64_t largest = std::min<int64_t>(int64_t{8} * par->width * par->height + (int64_t{1} << 20), kMostChunkBytes);
    index->chunks_.reserve(frames);
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(st, i);
        // One whole frame per chunk, in frame order.
        if (!e || e->timestamp != i || e->size <= 0 || e->pos < 0 || !(e->flags & AVINDEX_KEYFRAME)) return nullptr;
        if (e->size > largest || e->pos > info.st_size - 8 - e->size) return nullptr;
        index->chunks_.push_back({e->pos, static_cast<uint32_t>(e->size)});
    }
    index->parameters_ = avcodec_parameters_alloc();
    if (!index->parameters_ || avcodec_parameters_copy(index->parameters_, par) < 0) return nullptr;
    index->id_ = g_nextIndexId++;
    index->tag_[0] = static_cast<char>('0' + stream / 10);
    index->tag_[1] = static_cast<char>('0' + stream % 10);
    index->jpeg_ = jpeg;
    index->width_ = par->width;
    index->height_ = par->height;
    // The chunks are where the index says: the first and the last one's
    // headers name this stream and the size.
    AVBufferRef* probe = nullptr;
    const bool found = index->ReadChunk(0, probe) && index->ReadChunk(frames - 1, probe);
    av_buffer_unref(&probe);
    return found ? index : nullptr;
}

// Chunk `position` into `buffer` (kept when it is large enough and nobody
// else holds it), its header checked; the data starts at the buffer's start.
bool FrameIndex::ReadChunk(uint32_t position, AVBufferRef*& buffer) const {
    if (position >= chunks_.size()) return false;
    const Chunk& c = chunks_[position];
    const std::size_t needed = std::size_t{c.size} + AV_INPUT_BUFFER_PADDING_SIZE;
    if (!buffer || buffer->size < needed || !av_buffer_is_writable(buffer)) {
        av_buffer_unref(&buffer);
        buffer = av_buffer_alloc(needed);
        if (!buffer) return false;
    }
    uint8_t header[8];
    iovec parts[2] = {{header, sizeof header}, {buffer->data, c.size}};
    const ssize_t got = ::preadv(fd_, parts, 2, c.offset);
    if (got != static_cast<ssize_t>(sizeof header + c.size)) return false;
    if (header[0] != tag_[0] || header[1] != tag_[1] || LittleEndian32(header + 4) != c.size) return false;
    std::memset(buffer->data + c.size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    return true;
}

bool FrameIndex::Standalone(uint32_t position, bool* freshTables) {
    *freshTables = false;
    if (position >= chunks_.size()) return false;
    if (!jpeg_) return true;
    if (checks_.empty()) checks_.reserve(chunks_.size());
    std::vector<uint8_t> head;
    while (checks_.size() <= position && orderedFrom_ == UINT32_MAX) {
        const uint32_t k = static_cast<uint32_t>(checks_.size());
        const Chunk& c = chunks_[k];
        head.resize(std::min<std::size_t>(c.size, kJpegHeadBytes));
        bool definesHuffman = false;
        const bool alone =
            ::pread(fd_, head.data(), head.size(), c.offset + 8) == static_cast<ssize_t>(head.size()) &&
            JpegStandsAlone(head.data(), head.size(), width_, height_, !sawHuffman_, &definesHuffman);
        if (!alone) {
            orderedFrom_ = k;
            break;
        }
        sawHuffman_ = sawHuffman_ || definesHuffman;
        checks_.push_back(definesHuffman ? 0 : kFresh);
    }
    if (position >= orderedFrom_) return false;
    *freshTables = checks_[position] == kFresh;
    return true;
}

bool FrameIndex::Decode(uint32_t position, bool freshTables, AVFrame* frame) const {
    ThreadDecoder& d = t_decoder;
    // A decoder that holds Huffman tables of an earlier frame is made anew
    // for a frame that relies on the standard ones.
    if (d.index != id_ || (freshTables && d.sawHuffman))
        if (!OpenThreadDecoder(parameters_, id_)) return false;
    if (!d.packet && !(d.packet = av_packet_alloc())) return false;
    if (!ReadChunk(position, d.chunk)) return false;
    AVPacket* packet = d.packet;
    packet->buf = av_buffer_ref(d.chunk);
    if (!packet->buf) return false;
    packet->data = d.chunk->data;
    packet->size = static_cast<int>(chunks_[position].size);
    packet->flags = AV_PKT_FLAG_KEY;
    packet->pts = packet->dts = position;
    int result = avcodec_send_packet(d.context, packet);
    av_packet_unref(packet);
    if (result >= 0) result = avcodec_receive_frame(d.context, frame);
    if (jpeg_ && !freshTables) d.sawHuffman = true;
    if (result < 0 || frame->width != width_ || frame->height != height_) {
        av_frame_unref(frame);
        // Whatever it holds now, the next frame gets a fresh decoder.
        avcodec_free_context(&d.context);
        d.index = 0;
        return false;
    }
    return true;
}

}  // namespace platform
