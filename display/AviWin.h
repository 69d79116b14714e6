// Video files frame by frame: the reader operations on top of the
// platform's video service (open file, open video stream, open frame
// decoder, read next frame, set position, close), and the
// loader that decodes a range of frames into a buffer in any pixel format.
// AVI is the file kind named everywhere; MP4, MKV and MOV files load alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
struct VideoFile;
struct VideoFrame;
struct VideoPicture;
}

namespace display {

// Results of the reader operations; 0 is success.
enum AviError : int {
    AVI_OK = 0,
    AVI_NO_MEMORY = 1,
    AVI_NO_STREAM = 2,       // the stream record is not valid
    AVI_FILE_OPEN = 3,
    AVI_FILE_INFO = 4,
    AVI_STREAM_OPEN = 5,
    AVI_STREAM_INFO = 6,
    AVI_STREAM_FORMAT = 7,
    AVI_NOT_24_BITS = 8,
    AVI_NO_CODEC = 9,
    AVI_CODEC_CLOSE = 10,
    AVI_FRAME_READ = 11,
    AVI_NO_HANDLE = 12,
    AVI_DECODER_CLOSED = 13,
};

// The names FLOAD prints: "No memory", "No video stream", "File open", ...
const char* AviErrorName(int code);

// One file with its first video stream.
struct AviStream {
    platform::VideoFile* file = nullptr;  // the service's handle
    bool streamOpen = false;
    bool decoderOpen = false;
    bool valid = false;
    uint32_t width = 0;
    uint32_t height = 0;
    int bitCount = 0;          // of the stream format: 24, or 8 for anything else
    uint32_t frameCount = 0;
    uint32_t position = 0;     // the next frame read
    char codec[5] = {};
};

// The reader. Service failures print "ERROR: VFW AVIFILE library returned
// error code 0x%x." and the service's reason on the standard error stream.
int AviOpenFile(const std::string& path, AviStream& stream);
int AviOpenStream(AviStream& stream);
int AviOpenDecoder(AviStream& stream);
// Decodes the frame at the position into `dest` (`destSize` bytes: width x
// bytes per pixel x height), top row first without padding, and moves on.
int AviReadNextFrame(AviStream& stream, uint8_t* dest, std::size_t destSize);
// Decodes the frame at the position and moves on; `frame` is the service's
// bottom-up bitmap, valid until the next decode.
int AviDecodeNextFrame(AviStream& stream, platform::VideoFrame& frame);
int AviSetPosition(AviStream& stream, uint32_t position);
int AviCloseDecoder(AviStream& stream);
void AviCloseStream(AviStream& stream);
void AviCloseFile(AviStream& stream);

// Result of the loader: the reader's code when `fromReader`, else an
// ImageFileError (display/ImageFile.h).
struct AviLoadResult {
    int code = 0;
    bool fromReader = false;
};

// The frames of one video in a pixel format, one at a time, the file kept
// open between them: what the loader below and a streaming FLOAD read.
// Reading forward is the fast path; an earlier position rewinds the file.
class AviFrameReader {
public:
    AviFrameReader() = default;
    ~AviFrameReader();
    AviFrameReader(const AviFrameReader&) = delete;
    AviFrameReader& operator=(const AviFrameReader&) = delete;

    // Opens the file, its stream and decoder for frames in `format`
    // (negative: "R888.B-G-R" as decoded).
    AviLoadResult Open(const std::string& path, int format);
    uint32_t frameCount() const { return stream_.frameCount; }
    uint64_t frameSize() const { return frameSize_; }
    // The frame at `position` into `dest` (frameSize() bytes at least):
    // Decode and Convert below, one after the other.
    AviLoadResult Read(uint32_t position, uint8_t* dest, std::size_t destSize);
    // The same in two steps, for frames converted on other threads while
    // the next ones decode: Decode in frame order on one thread (the picture
    // is the caller's, for platform::VideoReleasePicture), then Convert on
    // any thread, several at once, each with buffers of its own.
    AviLoadResult Decode(uint32_t position, platform::VideoPicture** picture);
    struct Scratch {
        std::vector<uint8_t> bitmap, topDown;
    };
    AviLoadResult Convert(platform::VideoPicture* picture, uint8_t* dest, std::size_t destSize,
                          Scratch& scratch) const;
    // Each frame is read and decoded by the thread that converts it.
    bool framesStandAlone() const;
    // Frames in the format may come straight from the decoded pictures
    // (with no BGR rows between), which the module does where it can.
    bool convertsWhole() const;
    void Close();

private:
    AviStream stream_;
    int sourceFormat_ = 0;
    int format_ = 0;
    bool direct_ = true;     // decoded frames are already in the format
    bool rowByRow_ = false;  // converted from the decoded BGR rows, a band at a time
    uint64_t lineSize_ = 0;  // bytes of a row in the format
    uint64_t frameSize_ = 0;
    uint64_t sourceBytes_ = 0;
    Scratch scratch_;  // Read's buffers
    // Rows `first` .. `first` + `count` - 1 of a frame, in BGR top row first,
    // into `dest` in the load format.
    AviLoadResult FromRows(const uint8_t* rows, std::size_t stride, uint32_t first, uint32_t count, uint8_t* dest,
                           std::vector<uint8_t>& topDown) const;
};

// Receives the count of frames decoded so far (for a progress display).
using AviProgress = void (*)(uint32_t done, uint32_t total);

// Decodes `count` frames from frame `first` into `dest`, one after another,
// each taking the image size of `format` (negative: "R888.B-G-R" as
// decoded). `count` is reduced to the stream's frames; when first + count
// exceeds them, loading starts at frame 0. `dest` must hold all the frames.
AviLoadResult loadAvi(const std::string& path, uint8_t* dest, std::size_t destSize, int format, uint32_t first,
                      uint32_t count, AviProgress progress = nullptr);

}  // namespace display
