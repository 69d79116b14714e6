// Video files through FFmpeg: the container (AVI, and whatever else FFmpeg
// demuxes from a local file: MP4, MKV, MOV, ...), its first video stream and
// a decoder for any codec FFmpeg decodes. Decoded frames are handed on as
// bottom-up 24-bit bitmaps (blue, green, red per pixel; rows padded to a
// multiple of 4 bytes), the layout of a packed device-independent bitmap.
//
// The FFmpeg side is a module of its own (vorn_video.so), loaded by the
// first VideoOpenFile; when it is missing or does not load, VideoOpenFile
// fails with kVideoNoService and says why.
//
// Failures return a non-zero service code (FFmpeg's error number, negated so
// that it is positive, or one of the kVideo* codes below) and leave a
// readable reason in VideoLastError().
#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct VideoFile;  // one open file with at most one open stream and decoder

// Service codes of failures that are VORN's own rather than FFmpeg's.
inline constexpr uint32_t kVideoNoStream = 0x56000001;      // no video stream in the file
inline constexpr uint32_t kVideoBadDimensions = 0x56000002; // width/height missing or too large
inline constexpr uint32_t kVideoNoDecoder = 0x56000003;     // no decoder for the codec
inline constexpr uint32_t kVideoFrameMismatch = 0x56000004; // a frame does not match the stream's size
inline constexpr uint32_t kVideoNoFrame = 0x56000005;       // the position lies past the last frame
inline constexpr uint32_t kVideoNotRegular = 0x56000006;    // not a regular file (directory, FIFO, ...)
inline constexpr uint32_t kVideoNoService = 0x56000007;     // the video module is missing or does not load

// Largest width and height accepted (larger ones are refused as bad dimensions).
inline constexpr uint32_t kVideoMaxSide = 16384;

struct VideoStreamInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameCount = 0;  // frames in the stream (from the header, else counted)
    char codec[5] = {};       // four-character code of the stream, zero-terminated
};

// One decoded frame, valid until the next decode or close.
struct VideoFrame {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitCount = 24;
    uint32_t stride = 0;          // bytes per row, a multiple of 4
    const uint8_t* bits = nullptr; // bottom row first
};

// Opens `path` (a regular file; never a network address, a device or a
// playlist that names other files). 0 or a service code.
uint32_t VideoOpenFile(const std::string& path, VideoFile** file);
// Opens the first video stream and fills `info`. 0 or a service code.
uint32_t VideoOpenStream(VideoFile* file, VideoStreamInfo* info);
// Opens the decoder of the open stream; a second call does nothing.
uint32_t VideoOpenDecoder(VideoFile* file);
bool VideoDecoderOpen(const VideoFile* file);
// Decodes the frame at `position` (0-based). Reading forward is the fast
// path; an earlier position rewinds the file. 0 or a service code.
uint32_t VideoGetFrame(VideoFile* file, uint32_t position, VideoFrame* frame);
// A decoded frame held for conversion, so that frames can be converted on
// other threads (several at once) while the next ones decode.
struct VideoPicture;
// Decodes the frame at `position` (as VideoGetFrame) without converting it;
// the picture is the caller's until VideoReleasePicture. 0 or a service code.
uint32_t VideoDecodePicture(VideoFile* file, uint32_t position, VideoPicture** picture);
// Converts rows `first` .. `first` + `count` - 1 of `picture` (row 0 the
// top row) into BGR rows of the caller's, top row first: rows of `stride`
// bytes, at least VideoBitmapStride(width). A frame converted a band at a
// time is byte for byte the frame converted whole; bands start at multiples
// of kVideoRowBand (the last may be shorter). Safe on any thread, for
// different pictures at once (one picture on one thread at a time). 0 or a
// service code.
inline constexpr uint32_t kVideoRowBand = 64;
uint32_t VideoConvertPictureRows(VideoPicture* picture, uint32_t first, uint32_t count, uint8_t* bits,
                                 uint32_t stride);
// The whole picture straight from its decoded planes, top row first, rows
// of `stride` bytes (at least the width x 3, or x 2), written with stores
// that pass the cache: Bgr24 the bytes of VideoConvertPictureRows' rows,
// R565 little-endian words of the top five bits of red, six of green and
// five of blue of those. Only where that is the quicker way for the
// picture's format: false means nothing was done, and the caller converts
// the BGR rows (which also reports any error of the picture).
enum class VideoRowLayout : uint32_t { Bgr24 = 0, R565 = 1 };
bool VideoConvertPictureAs(VideoPicture* picture, VideoRowLayout layout, uint8_t* bits, uint32_t stride);
void VideoReleasePicture(VideoPicture* picture);
// Whether the open decoder's frames stand alone: each picture is then read
// and decoded by the thread that converts it, so that several threads share
// the decoding too.
bool VideoFramesStandAlone(const VideoFile* file);
// Bytes of a row of a bitmap the converter writes: 24 bits a pixel, and room
// after each row for the vector stores that may pass its end.
inline uint32_t VideoBitmapStride(uint32_t width) { return ((width * 3 + 63) & ~63u) + 64; }

// Closes the decoder (the stream stays open). 0 or a service code.
uint32_t VideoCloseDecoder(VideoFile* file);
// Closes everything; null is allowed.
void VideoCloseFile(VideoFile* file);

// The reason of the last failure on this thread ("" when none).
const std::string& VideoLastError();

}  // namespace platform
