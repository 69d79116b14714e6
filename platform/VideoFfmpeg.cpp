// The video module: VideoFile.h's operations over FFmpeg, built as
// vorn_video.so and loaded by VideoFile.cpp the first time a video file is
// opened. Nothing of it is linked into the program.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/imgutils.h>
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/VideoFfmpegIndex.h"
#include "platform/VideoModule.h"
#include "platform/VideoYuvRows.h"

namespace platform {

namespace {

thread_local std::string t_lastError;

// Containers that hold their streams in the one file: no playlists, no
// references to other files or addresses.
constexpr const char* kFormatWhitelist = "avi,mov,matroska,mpeg,mpegts,asf,flv,ogg";
// The decoder refuses pictures above this many pixels before allocating them.
constexpr int64_t kMaxPixels = static_cast<int64_t>(kVideoMaxSide) * kVideoMaxSide;
// Decoder threads at most (fewer when this thread may use fewer CPUs): ten
// decode 1280x720 H.264 about as fast as ffmpeg does with its sixteen, and
// a load of it stays within 100 MB (each thread costs about 4 MB more).
// Past the CPUs left beside the converters and the in-order thread, more
// threads only wait for one another: on 15 CPUs eleven and twelve were
// slower than ten.
constexpr int kDecoderThreads = 10;
// Pixels of a frame per converter thread: below that, waking threads costs
// more than they save.
constexpr int64_t kPixelsPerScalerThread = 256 * 1024;
// The largest 24-bit frame the service holds (the picture cap of the file commands).
constexpr uint64_t kMaxFrameBytes = uint64_t{256} << 20;

uint32_t Fail(uint32_t code, const std::string& reason) {
    t_lastError = reason;
    return code;
}

uint32_t FailAv(int error, const char* what) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    t_lastError = std::string(what) + ": " + text;
    return error < 0 ? static_cast<uint32_t>(-error) : static_cast<uint32_t>(error);
}

}  // namespace

struct VideoFile {
    std::string path;
    AVFormatContext* format = nullptr;
    int stream = -1;
    AVCodecContext* decoder = nullptr;
    SwsContext* scaler = nullptr;
    AVPixelFormat scalerFormat = AV_PIX_FMT_NONE;  // the source format `scaler` was made for
    AVPacket* packet = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* converted = nullptr;  // the picture in BGR, top row first
    // The frame decoded last (a reference), so that the same frame asked
    // again (a load's first frame, after the open checked it) needs no
    // rewind and no second decoder start.
    AVFrame* held = nullptr;
    int64_t heldPosition = -1;
    // Packets read for frame 0 by a decoder of its own, which the stream's
    // decoder takes before reading on.
    std::deque<AVPacket*> replay;
    uint32_t width = 0;
    uint32_t height = 0;
    bool demuxEnded = false;   // the last packet has been sent (the decoder is draining)
    int64_t nextPosition = 0;  // index of the frame the decoder hands out next
    int64_t shownPosition = -1; // index of the frame now in `bitmap`
    uint32_t stride = 0;
    AVBufferRef* bitmap = nullptr;  // bottom-up BGR rows of `stride` bytes
    uint32_t frameCount = 0;
    // Where frames that stand alone are read by any thread; null when the
    // stream's frames decode in order only.
    std::shared_ptr<FrameIndex> index;
    // Held by whichever thread decodes in order (the frame-order thread, or
    // a converter whose frame did not read from the index).
    std::mutex orderedMutex;
};

namespace {

void CloseDecoderState(VideoFile* file) {
    if (file->scaler) sws_freeContext(file->scaler);
    file->scaler = nullptr;
    avcodec_free_context(&file->decoder);
    av_packet_free(&file->packet);
    av_frame_free(&file->picture);
    av_frame_free(&file->converted);
    av_frame_free(&file->held);
    for (AVPacket*& packet : file->replay) av_packet_free(&packet);
    file->replay.clear();
    file->demuxEnded = false;
    file->nextPosition = 0;
    file->shownPosition = -1;
    file->heldPosition = -1;
}

uint32_t OpenFormat(VideoFile* file) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
    // "file:" keeps a name with a colon from being taken as another protocol.
    const std::string url = "file:" + file->path;
    const int error = avformat_open_input(&file->format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (error < 0) {
        file->format = nullptr;
        return FailAv(error, "cannot open the video file");
    }
    return 0;
}

uint32_t FindStream(VideoFile* file) {
    const int error = avformat_find_stream_info(file->format, nullptr);
    if (error < 0) return FailAv(error, "cannot read the stream information");
    file->stream = av_find_best_stream(file->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (file->stream < 0) return Fail(kVideoNoStream, "the file holds no video stream");
    // Only this stream's packets are read from now on.
    for (unsigned i = 0; i < file->format->nb_streams; ++i)
        if (static_cast<int>(i) != file->stream) file->format->streams[i]->discard = AVDISCARD_ALL;
    return 0;
}

// Frames of the stream: the header's count, else the packets counted (the
// file is then opened again to start from the beginning).
uint32_t CountFrames(VideoFile* file, uint32_t* count) {
    const AVStream* stream = file->format->streams[file->stream];
    if (stream->nb_frames > 0) {
        *count = stream->nb_frames > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(stream->nb_frames);
        return 0;
    }
    AVPacket* packet = av_packet_alloc();
    if (!packet) return Fail(static_cast<uint32_t>(ENOMEM), "out of memory");
    uint64_t frames = 0;
    while (av_read_frame(file->format, packet) >= 0) {
        if (packet->stream_index == file->stream) ++frames;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    *count = frames > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(frames);
    avformat_close_input(&file->format);
    if (const uint32_t error = OpenFormat(file)) return error;
    return FindStream(file);
}

uint32_t OpenDecoderState(VideoFile* file) {
    const AVCodecParameters* parameters = file->format->streams[file->stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return Fail(kVideoNoDecoder, "no decoder for this codec");
    file->decoder = avcodec_alloc_context3(codec);
    file->packet = av_packet_alloc();
    file->picture = av_frame_alloc();
    file->converted = av_frame_alloc();
    file->held = av_frame_alloc();
    if (!file->decoder || !file->packet || !file->picture || !file->converted || !file->held) {
        CloseDecoderState(file);
        return Fail(static_cast<uint32_t>(ENOMEM), "out of memory");
    }
    int error = avcodec_parameters_to_context(file->decoder, parameters);
    if (error < 0) {
        CloseDecoderState(file);
        return FailAv(error, "cannot set up the decoder");
    }
    // A few threads: each frame thread holds frames of its own, so more of
    // them cost memory and, past a handful, gain little at panel sizes.
    file->decoder->thread_count = std::min(av_cpu_count(), kDecoderThreads);
    file->decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    file->decoder->max_pixels = kMaxPixels;
    error = avcodec_open2(file->decoder, codec, nullptr);
    if (error < 0) {
        CloseDecoderState(file);
        return FailAv(error, "cannot open the decoder");
    }
    return 0;
}

// Closes and opens the file again, so that decoding starts at frame 0.
uint32_t Rewind(VideoFile* file) {
    CloseDecoderState(file);
    avformat_close_input(&file->format);
    if (const uint32_t error = OpenFormat(file)) return error;
    if (const uint32_t error = FindStream(file)) return error;
    return OpenDecoderState(file);
}

// The next frame out of the decoder into `picture`.
uint32_t DecodeNext(VideoFile* file) {
    for (;;) {
        int error = avcodec_receive_frame(file->decoder, file->picture);
        if (error == 0) return 0;
        if (error == AVERROR_EOF) return Fail(kVideoNoFrame, "the stream has no more frames");
        if (error != AVERROR(EAGAIN)) return FailAv(error, "cannot decode a frame");
        if (file->demuxEnded) return Fail(kVideoNoFrame, "the stream has no more frames");
        // The decoder wants input: the next packet of the stream, or the end.
        if (!file->replay.empty()) {
            AVPacket* packet = file->replay.front();
            file->replay.pop_front();
            error = avcodec_send_packet(file->decoder, packet);
            av_packet_free(&packet);
            if (error < 0 && error != AVERROR(EAGAIN) && error != AVERROR_INVALIDDATA)
                return FailAv(error, "cannot decode a frame");
            continue;
        }
        for (;;) {
            error = av_read_frame(file->format, file->packet);
            if (error < 0) {
                file->demuxEnded = true;
                avcodec_send_packet(file->decoder, nullptr);
                break;
            }
            if (file->packet->stream_index != file->stream) {
                av_packet_unref(file->packet);
                continue;
            }
            error = avcodec_send_packet(file->decoder, file->packet);
            av_packet_unref(file->packet);
            if (error < 0 && error != AVERROR(EAGAIN) && error != AVERROR_INVALIDDATA)
                return FailAv(error, "cannot decode a frame");
            break;
        }
    }
}

int ScalerThreads(const AVFrame* picture) {
    // A frame already in BGR is only copied: one thread does that best.
    if (picture->format == AV_PIX_FMT_BGR24) return 1;
    const int64_t pixels = int64_t{picture->width} * picture->height;
    return static_cast<int>(std::clamp<int64_t>(pixels / kPixelsPerScalerThread, 1, av_cpu_count()));
}

// A converter from frames of `width` x `height` in `format` to BGR, with the
// filter ffmpeg itself uses for that (bicubic), sharing its rows out among
// `threads` threads. Null when it cannot be made.
SwsContext* MakeScaler(int width, int height, int format, int threads = 1) {
    SwsContext* c = sws_alloc_context();
    if (!c) return nullptr;
    const bool set = av_opt_set_int(c, "srcw", width, 0) >= 0 && av_opt_set_int(c, "srch", height, 0) >= 0 &&
                     av_opt_set_int(c, "src_format", format, 0) >= 0 && av_opt_set_int(c, "dstw", width, 0) >= 0 &&
                     av_opt_set_int(c, "dsth", height, 0) >= 0 &&
                     av_opt_set_int(c, "dst_format", AV_PIX_FMT_BGR24, 0) >= 0 &&
                     av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0) >= 0 &&
                     av_opt_set_int(c, "threads", threads, 0) >= 0;
    if (!set || sws_init_context(c, nullptr, nullptr) < 0) {
        sws_freeContext(c);
        return nullptr;
    }
    return c;
}

// The converter from the decoded frames' pixel format to BGR, with the
// filter ffmpeg itself uses for that (bicubic). Its rows are shared out
// among threads (one per quarter megapixel, at most as many as this thread
// may use CPUs): every row is
// computed as on one thread, so the frames stay byte for byte the same.
bool OpenScaler(VideoFile* file, const AVFrame* picture) {
    const AVPixelFormat format = static_cast<AVPixelFormat>(picture->format);
    if (file->scaler && file->scalerFormat == format) return true;
    if (file->scaler) sws_freeContext(file->scaler);
    file->scaler = MakeScaler(picture->width, picture->height, format, ScalerThreads(picture));
    file->scalerFormat = format;
    return file->scaler != nullptr;
}

// The decoded picture as a bottom-up BGR bitmap.
uint32_t StoreBitmap(VideoFile* file, const AVFrame* picture) {
    if (picture->width != static_cast<int>(file->width) || picture->height != static_cast<int>(file->height)) {
        char text[128];
        std::snprintf(text, sizeof text, "frame %lld is %dx%d, the stream says %ux%u",
                      static_cast<long long>(file->nextPosition), picture->width, picture->height, file->width,
                      file->height);
        return Fail(kVideoFrameMismatch, text);
    }
    if (!OpenScaler(file, picture)) return Fail(kVideoFrameMismatch, "the frame's pixel format cannot be converted");
    // The converter writes straight into the bitmap, bottom row first (a
    // negative line size). Each row has padding behind it for the vector
    // stores that may pass a row's end, so nothing lands in another row.
    AVFrame* rgb = file->converted;
    if (!rgb->buf[0]) {
        rgb->format = AV_PIX_FMT_BGR24;
        rgb->width = picture->width;
        rgb->height = picture->height;
        rgb->buf[0] = av_buffer_ref(file->bitmap);
        if (!rgb->buf[0]) return Fail(static_cast<uint32_t>(ENOMEM), "out of memory");
        rgb->data[0] = file->bitmap->data + static_cast<std::size_t>(file->height - 1) * file->stride;
        rgb->linesize[0] = -static_cast<int>(file->stride);
    }
    if (sws_scale_frame(file->scaler, rgb, picture) < 0)
        return Fail(kVideoFrameMismatch, "the frame's pixel format cannot be converted");
    return 0;
}

// The decoded `picture` of frame `position` becomes the held frame.
void Hold(VideoFile* file, AVFrame* picture, uint32_t position) {
    av_frame_unref(file->held);
    av_frame_move_ref(file->held, picture);
    file->heldPosition = position;
}

// Frame 0 of a stream that has decoded nothing yet, held, decoded by a
// decoder of one thread: a decoder of several threads hands out its first
// frame only once each of its threads has a frame (about 1.5 ms a thread
// at 1280x720). The packets read for it stay for the stream's decoder,
// which decodes them again in order (its frame 0 is dropped), so every
// frame after it comes as before. Decoders give the same frames with
// threads or without. When anything goes wrong nothing is held, and the
// stream's decoder meets the trouble itself.
void DecodeFirstFrameAlone(VideoFile* file) {
    if (file->nextPosition != 0 || file->heldPosition >= 0 || !file->replay.empty() || file->demuxEnded) return;
    const AVCodecParameters* parameters = file->format->streams[file->stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* alone = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* frame = av_frame_alloc();
    bool ok = alone && frame && avcodec_parameters_to_context(alone, parameters) >= 0;
    if (ok) {
        alone->thread_count = 1;
        alone->max_pixels = kMaxPixels;
        ok = avcodec_open2(alone, codec, nullptr) >= 0;
    }
    bool got = false, flushed = false;
    // A frame comes out within the deepest reordering a stream may ask for;
    // a stream that gives none by then is left to the stream's decoder, and
    // the kept packets stay few and small whatever the file holds.
    constexpr std::size_t kMostPackets = 32;
    constexpr int64_t kMostBytes = int64_t{32} << 20;
    int64_t kept = 0;
    while (ok && !got) {
        const int received = avcodec_receive_frame(alone, frame);
        if (received == 0) {
            got = true;
            break;
        }
        if (received != AVERROR(EAGAIN) || flushed || file->replay.size() >= kMostPackets || kept >= kMostBytes)
            break;
        AVPacket* packet = av_packet_alloc();
        if (!packet) break;
        bool read = false;
        while (av_read_frame(file->format, packet) >= 0) {
            if (packet->stream_index == file->stream) {
                read = true;
                break;
            }
            av_packet_unref(packet);
        }
        if (!read) {
            av_packet_free(&packet);
            flushed = true;
            ok = avcodec_send_packet(alone, nullptr) >= 0;
            continue;
        }
        file->replay.push_back(packet);
        kept += packet->size;
        ok = avcodec_send_packet(alone, packet) >= 0;
    }
    if (got && frame->width == static_cast<int>(file->width) && frame->height == static_cast<int>(file->height))
        Hold(file, frame, 0);
    av_frame_free(&frame);
    avcodec_free_context(&alone);
}

}  // namespace

namespace {

const char* LastError() { return t_lastError.c_str(); }

uint32_t OpenFile(const char* name, std::size_t length, VideoFile** out) {
    *out = nullptr;
    t_lastError.clear();
    const std::string path(name, length);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Fail(static_cast<uint32_t>(errno), std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return Fail(kVideoNotRegular, "not a regular file");
    av_log_set_level(AV_LOG_QUIET);
    auto* file = new VideoFile;
    file->path = path;
    if (const uint32_t error = OpenFormat(file)) {
        delete file;
        return error;
    }
    *out = file;
    return 0;
}

uint32_t OpenStream(VideoFile* file, VideoStreamInfo* info) {
    if (!file || !file->format) return Fail(kVideoNoStream, "no open file");
    if (const uint32_t error = FindStream(file)) return error;
    const AVCodecParameters* parameters = file->format->streams[file->stream]->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0 ||
        parameters->width > static_cast<int>(kVideoMaxSide) || parameters->height > static_cast<int>(kVideoMaxSide)) {
        char text[96];
        std::snprintf(text, sizeof text, "the stream's picture size %dx%d is not usable", parameters->width,
                      parameters->height);
        return Fail(kVideoBadDimensions, text);
    }
    file->width = static_cast<uint32_t>(parameters->width);
    file->height = static_cast<uint32_t>(parameters->height);
    uint32_t frames = 0;
    if (const uint32_t error = CountFrames(file, &frames)) return error;
    // Counting may have opened the file again: the parameters are new ones.
    parameters = file->format->streams[file->stream]->codecpar;
    info->width = file->width;
    info->height = file->height;
    info->frameCount = frames;
    file->frameCount = frames;
    uint32_t tag = parameters->codec_tag;
    if (tag == 0) {
        // Containers without a four-character code: the codec's short name.
        const char* name = avcodec_get_name(parameters->codec_id);
        std::snprintf(info->codec, sizeof info->codec, "%.4s", name);
    } else {
        for (int i = 0; i < 4; ++i) {
            const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
            info->codec[i] = (c >= 0x20 && c <= 0x7E) ? c : '.';
        }
        info->codec[4] = '\0';
    }
    return 0;
}

uint32_t OpenDecoder(VideoFile* file) {
    if (!file || !file->format || file->stream < 0) return Fail(kVideoNoStream, "no open stream");
    if (file->decoder) return 0;
    // Rows aligned to 64 bytes with 64 bytes of padding behind each.
    const uint64_t stride = ((static_cast<uint64_t>(file->width) * 3 + 63) & ~uint64_t{63}) + 64;
    // The callers check the frame against their cap first; the service never
    // holds a bitmap beyond it either.
    if (stride * file->height > kMaxFrameBytes) {
        char text[96];
        std::snprintf(text, sizeof text, "a %ux%u frame needs more than 256 MiB", file->width, file->height);
        return Fail(kVideoBadDimensions, text);
    }
    file->stride = static_cast<uint32_t>(stride);
    // Left uninitialised: every decoded frame is written over it whole.
    av_buffer_unref(&file->bitmap);
    file->bitmap = av_buffer_alloc(stride * file->height);
    if (!file->bitmap) return Fail(static_cast<uint32_t>(ENOMEM), "out of memory");
    if (const uint32_t error = OpenDecoderState(file)) return error;
    file->index = FrameIndex::Make(file->path.c_str(), file->format, file->stream, file->decoder, file->frameCount);
    return 0;
}

int DecoderOpen(const VideoFile* file) { return file && file->decoder ? 1 : 0; }

uint32_t GetFrame(VideoFile* file, uint32_t position, VideoFrame* frame) {
    if (!file || !file->decoder) return Fail(kVideoNoStream, "the decoder is not open");
    if (position == 0) DecodeFirstFrameAlone(file);
    if (static_cast<int64_t>(position) == file->heldPosition && file->shownPosition != file->heldPosition) {
        if (const uint32_t error = StoreBitmap(file, file->held)) return error;
        file->shownPosition = position;
    }
    if (static_cast<int64_t>(position) != file->shownPosition) {
        if (static_cast<int64_t>(position) < file->nextPosition) {
            if (const uint32_t error = Rewind(file)) return error;
        }
        while (file->nextPosition <= static_cast<int64_t>(position)) {
            if (const uint32_t error = DecodeNext(file)) return error;
            if (file->nextPosition == static_cast<int64_t>(position)) {
                if (const uint32_t error = StoreBitmap(file, file->picture)) return error;
                file->shownPosition = position;
                Hold(file, file->picture, position);
            } else {
                av_frame_unref(file->picture);
            }
            ++file->nextPosition;
        }
    }
    frame->width = file->width;
    frame->height = file->height;
    frame->bitCount = 24;
    frame->stride = file->stride;
    frame->bits = file->bitmap->data;
    return 0;
}

}  // namespace

// A decoded frame, or one that stands alone and is read and decoded by
// the converting thread (`frame` null).
struct VideoPicture {
    AVFrame* frame = nullptr;
    std::shared_ptr<FrameIndex> index;
    VideoFile* file = nullptr;  // the file outlives its pictures
    uint32_t position = 0;
    bool freshTables = false;
};

namespace {

// Frame `position` decoded in order into `*out` (the caller's). The caller
// holds the file's ordered lock.
uint32_t DecodeInOrder(VideoFile* file, uint32_t position, AVFrame** out) {
    *out = nullptr;
    // A rewind that failed leaves no decoder.
    if (!file->decoder) return Fail(kVideoNoStream, "the decoder is not open");
    if (position == 0) DecodeFirstFrameAlone(file);
    if (static_cast<int64_t>(position) == file->heldPosition) {
        *out = av_frame_clone(file->held);
        return *out ? 0 : Fail(static_cast<uint32_t>(ENOMEM), "out of memory");
    }
    if (static_cast<int64_t>(position) < file->nextPosition)
        if (const uint32_t error = Rewind(file)) return error;
    while (file->nextPosition <= static_cast<int64_t>(position)) {
        if (const uint32_t error = DecodeNext(file)) return error;
        if (file->nextPosition == static_cast<int64_t>(position)) {
            const AVFrame* picture = file->picture;
            if (picture->width != static_cast<int>(file->width) || picture->height != static_cast<int>(file->height))
                return Fail(kVideoFrameMismatch, "a frame does not match the stream's size");
            *out = av_frame_clone(picture);
            if (!*out) return Fail(static_cast<uint32_t>(ENOMEM), "out of memory");
            Hold(file, file->picture, position);
        } else {
            av_frame_unref(file->picture);
        }
        ++file->nextPosition;
    }
    file->shownPosition = -1;  // the bitmap no longer holds the frame before
    return 0;
}

uint32_t DecodePicture(VideoFile* file, uint32_t position, VideoPicture** out) {
    *out = nullptr;
    if (!file) return Fail(kVideoNoStream, "the decoder is not open");
    bool freshTables = false;
    if (file->index && file->index->Standalone(position, &freshTables)) {
        *out = new VideoPicture{nullptr, file->index, file, position, freshTables};
        return 0;
    }
    AVFrame* frame = nullptr;
    {
        std::lock_guard<std::mutex> lock(file->orderedMutex);
        if (const uint32_t error = DecodeInOrder(file, position, &frame)) {
            av_frame_free(&frame);
            return error;
        }
    }
    *out = new VideoPicture{frame, nullptr, file, position, false};
    return 0;
}

void NoFree(void*, uint8_t*) {}

// Rows `first` .. `first` + `count` - 1 of `source` in BGR by the scaler `c`
// (made for frames like it), top row first, into `bits` (rows of `stride`
// bytes). The scaler computes each row as it does for the whole frame.
bool ScalerRows(SwsContext* c, const AVFrame* source, uint32_t first, uint32_t count, uint8_t* bits, uint32_t stride) {
    AVFrame* target = av_frame_alloc();
    if (!target) return false;
    target->buf[0] = av_buffer_create(bits, std::size_t{stride} * count, NoFree, nullptr, 0);
    target->format = AV_PIX_FMT_BGR24;
    target->width = source->width;
    target->height = source->height;
    // Row y of the frame lands at bits + (y - first) x stride: the converter
    // writes only the rows asked for.
    target->data[0] = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(bits) - uintptr_t{first} * stride);
    target->linesize[0] = static_cast<int>(stride);
    int result = target->buf[0] ? sws_frame_start(c, target, source) : -1;
    if (result >= 0) {
        result = sws_send_slice(c, 0, static_cast<unsigned>(source->height));
        if (result >= 0) result = sws_receive_slice(c, first, count);
        sws_frame_end(c);
    }
    av_frame_free(&target);
    return result >= 0;
}

YuvPlanes PlanesOf(const AVFrame* frame, bool halfHeightChroma) {
    return YuvPlanesOf(frame->data, frame->linesize, static_cast<uint32_t>(frame->width), halfHeightChroma);
}

struct ColourDetails {
    int inverse[4] = {};
    int sourceRange = 0, brightness = 0, contrast = 0, saturation = 0;
    bool operator==(const ColourDetails&) const = default;
};

bool ColourDetailsOf(SwsContext* c, ColourDetails* d) {
    int* inverse = nullptr;
    int* table = nullptr;
    int targetRange = 0;
    if (sws_getColorspaceDetails(c, &inverse, &d->sourceRange, &table, &targetRange, &d->brightness, &d->contrast,
                                 &d->saturation) < 0 ||
        !inverse)
        return false;
    std::copy(inverse, inverse + 4, d->inverse);
    return true;
}

// Whether VideoYuvRows gives the rows of the scaler `c` for frames like
// `source`, byte for byte. For 4:2:0 and 4:2:2 frames of an even height
// and a width of whole 8-pixel groups the scaler takes its unscaled path,
// whose vector code computes with the factors VideoYuvRows derives from
// the scaler's colour details. Whether it does here (another FFmpeg, a CPU
// without that code) is checked on a made-up band of the same width, with
// every chroma value and the luma extremes, converted both ways by a
// scaler made as `c` was for a frame of the band's (even) height: the
// height does not choose the path, and the band costs a frame's fraction.
bool OwnRowsAgree(SwsContext* c, const AVFrame* source, YuvFactors* factors, bool* halfHeightChroma) {
    switch (source->format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
        *halfHeightChroma = true;
        break;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
        *halfHeightChroma = false;
        break;
    default:
        return false;
    }
    if (source->width < 16 || source->width % 8 != 0 || source->height % 2 != 0) return false;
    const uint32_t width = static_cast<uint32_t>(source->width);
    const uint32_t rows = std::min(static_cast<uint32_t>(source->height), kVideoRowBand);
    ColourDetails details, probeDetails;
    SwsContext* probeScaler = MakeScaler(source->width, static_cast<int>(rows), source->format);
    AVFrame* probe = av_frame_alloc();
    bool agree = probeScaler && probe && ColourDetailsOf(c, &details) &&
                 ColourDetailsOf(probeScaler, &probeDetails) && details == probeDetails;
    if (agree) {
        *factors = YuvFactorsFor(details.inverse, details.sourceRange != 0, details.brightness, details.contrast,
                                 details.saturation);
        probe->format = source->format;
        probe->width = source->width;
        probe->height = static_cast<int>(rows);
        agree = av_frame_get_buffer(probe, 0) >= 0;
    }
    const uint32_t chromaRows = *halfHeightChroma ? rows / 2 : rows;
    for (uint32_t y = 0; agree && y < rows; ++y) {
        uint8_t* row = probe->data[0] + std::ptrdiff_t{y} * probe->linesize[0];
        for (uint32_t x = 0; x < width; ++x)
            row[x] = x % 8 == 0 ? 0 : x % 8 == 7 ? 255 : static_cast<uint8_t>((x * 29 + y * 71) ^ (x >> 3));
    }
    for (uint32_t j = 0; agree && j < chromaRows; ++j) {
        uint8_t* u = probe->data[1] + std::ptrdiff_t{j} * probe->linesize[1];
        uint8_t* v = probe->data[2] + std::ptrdiff_t{j} * probe->linesize[2];
        for (uint32_t i = 0; i < width / 2; ++i) {
            u[i] = static_cast<uint8_t>(i + 37 * j);
            v[i] = static_cast<uint8_t>(3 * i + 11 * j + 128);
        }
    }
    const uint32_t stride = VideoBitmapStride(width);
    std::vector<uint8_t> theirs(agree ? std::size_t{stride} * rows : 0), ours(theirs.size());
    agree = agree && ScalerRows(probeScaler, probe, 0, rows, theirs.data(), stride);
    if (agree) YuvRowsToBgr(*factors, PlanesOf(probe, *halfHeightChroma), 0, rows, ours.data(), stride);
    for (uint32_t y = 0; agree && y < rows; ++y)
        agree = std::memcmp(theirs.data() + std::size_t{y} * stride, ours.data() + std::size_t{y} * stride,
                            std::size_t{width} * 3) == 0;
    av_frame_free(&probe);
    if (probeScaler) sws_freeContext(probeScaler);
    return agree;
}

// Each converting thread's own converter, made again when the frames change.
struct ThreadScaler {
    SwsContext* context = nullptr;
    int width = 0, height = 0, format = -1;
    bool ownRows = false;  // VideoYuvRows gives the converter's rows
    bool halfHeightChroma = false;
    YuvFactors factors;
    ~ThreadScaler() {
        if (context) sws_freeContext(context);
    }
};
thread_local ThreadScaler t_scaler;

// This thread's converter for frames like `source`.
ThreadScaler* ThreadScalerFor(const AVFrame* source) {
    ThreadScaler& s = t_scaler;
    if (s.context && s.width == source->width && s.height == source->height && s.format == source->format)
        return &s;
    if (s.context) sws_freeContext(s.context);
    s.context = nullptr;
    s.width = s.height = 0;
    s.format = -1;
    SwsContext* c = MakeScaler(source->width, source->height, source->format);
    if (!c) return nullptr;
    s.context = c;
    s.width = source->width;
    s.height = source->height;
    s.format = source->format;
    s.ownRows = OwnRowsAgree(c, source, &s.factors, &s.halfHeightChroma);
    return &s;
}

// Rows `first` .. `first` + `count` - 1 of `source` in BGR, top row first,
// into `bits` (rows of `stride` bytes). The converter computes each row as
// it does for the whole frame, so a frame converted a band at a time is the
// same, byte for byte.
uint32_t ConvertRows(const AVFrame* source, uint32_t first, uint32_t count, uint8_t* bits, uint32_t stride) {
    const uint32_t height = static_cast<uint32_t>(source->height);
    if (stride < VideoBitmapStride(static_cast<uint32_t>(source->width)))
        return Fail(kVideoFrameMismatch, "the bitmap's rows are too short");
    if (count == 0 || first >= height || count > height - first)
        return Fail(kVideoFrameMismatch, "the rows asked for lie outside the frame");
    ThreadScaler* s = ThreadScalerFor(source);
    if (!s) return Fail(kVideoFrameMismatch, "the frame's pixel format cannot be converted");
    const unsigned align = std::max(sws_receive_slice_alignment(s->context), 1u);
    if (first % align != 0 || (count % align != 0 && first + count != height))
        return Fail(kVideoFrameMismatch, "the rows asked for do not start on a row the converter can start at");
    if (s->ownRows) {
        YuvRowsToBgr(s->factors, PlanesOf(source, s->halfHeightChroma), first, count, bits, stride);
        return 0;
    }
    if (!ScalerRows(s->context, source, first, count, bits, stride))
        return Fail(kVideoFrameMismatch, "the frame's pixel format cannot be converted");
    return 0;
}

// The picture's frame, read and decoded on this thread the first time when
// it stands alone (in order, as any other, when that fails), and kept with
// the picture for its other rows. 0 or a service code.
uint32_t PictureFrame(VideoPicture* picture) {
    if (picture->frame) return 0;
    AVFrame* decoded = av_frame_alloc();
    if (!decoded) return Fail(static_cast<uint32_t>(ENOMEM), "out of memory");
    if (!picture->index->Decode(picture->position, picture->freshTables, decoded)) {
        av_frame_free(&decoded);
        std::lock_guard<std::mutex> lock(picture->file->orderedMutex);
        if (const uint32_t error = DecodeInOrder(picture->file, picture->position, &decoded)) return error;
    }
    picture->frame = decoded;
    return 0;
}

uint32_t ConvertPictureRows(VideoPicture* picture, uint32_t first, uint32_t count, uint8_t* bits, uint32_t stride) {
    if (const uint32_t error = PictureFrame(picture)) return error;
    return ConvertRows(picture->frame, first, count, bits, stride);
}

int ConvertPictureAs(VideoPicture* picture, uint32_t layout, uint8_t* bits, uint32_t stride) {
    const bool r565 = layout == static_cast<uint32_t>(VideoRowLayout::R565);
    if (!r565 && layout != static_cast<uint32_t>(VideoRowLayout::Bgr24)) return 0;
    if (PictureFrame(picture) != 0) {
        t_lastError.clear();  // the BGR rows the caller turns to say it again
        return 0;
    }
    const AVFrame* frame = picture->frame;
    if (frame->width != static_cast<int>(picture->file->width) ||
        frame->height != static_cast<int>(picture->file->height) ||
        stride < uint64_t{picture->file->width} * (r565 ? 2 : 3))
        return 0;
    ThreadScaler* s = ThreadScalerFor(frame);
    if (!s || !s->ownRows) return 0;
    const YuvPlanes planes = PlanesOf(frame, s->halfHeightChroma);
    const uint32_t height = static_cast<uint32_t>(frame->height);
    if (r565)
        YuvRowsToR565(s->factors, planes, 0, height, bits, stride, true);
    else
        YuvRowsToBgr(s->factors, planes, 0, height, bits, stride, true);
    return 1;
}

int FramesStandAlone(const VideoFile* file) { return file && file->index ? 1 : 0; }

void ReleasePicture(VideoPicture* picture) {
    if (!picture) return;
    av_frame_free(&picture->frame);
    delete picture;
}

uint32_t CloseDecoder(VideoFile* file) {
    if (!file) return Fail(kVideoNoStream, "no open file");
    CloseDecoderState(file);
    file->index.reset();
    return 0;
}

void CloseFile(VideoFile* file) {
    if (!file) return;
    CloseDecoderState(file);
    file->index.reset();
    av_buffer_unref(&file->bitmap);
    avformat_close_input(&file->format);
    delete file;
}

constexpr VornVideoModule kModule = {
    kVideoModuleVersion, sizeof(VornVideoModule), OpenFile, OpenStream, OpenDecoder, DecoderOpen,
    GetFrame, CloseDecoder, CloseFile, LastError, DecodePicture, ConvertPictureRows, ReleasePicture, FramesStandAlone,
    ConvertPictureAs,
};

}  // namespace

}  // namespace platform

extern "C" __attribute__((visibility("default"))) const VornVideoModule* vorn_video_module_v1() {
    return &platform::kModule;
}
