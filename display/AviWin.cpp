/*
 * Decodes a range of a video file's frames into one caller-supplied buffer, in the decoder's own
 * pixel layout or converted to another. The steps share one AviStream record and run in a fixed
 * order: file, stream, decoder, then frames. Each step after the first refuses to work until the
 * handle or flags set by earlier ones are there. loadAvi runs the whole chain, settles sizes
 * before it writes, and leaves through a single closing path on success and failure alike.
 */
#include "display/AviWin.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "display/Conv.h"
#include "display/ImageFile.h"
#include "platform/VideoFile.h"

namespace {

void ServiceMessage(uint32_t code) {
    std::fprintf(stderr, "ERROR: VFW AVIFILE library returned error code 0x%x.\n", code);
    const std::string& reason = platform::VideoLastError();
    if (!reason.empty()) std::fprintf(stderr, "       (%s)\n", reason.c_str());
}

}  // namespace

// Takes reader codes only: a loader result with fromReader false holds an ImageFileError, whose
// numbers would pick wrong names here. Codes without a case, such as AVI_CODEC_CLOSE or
// AVI_NO_HANDLE, give "Unknown".
const char* AviErrorName(int code) {
    switch (code) {
        case AVI_OK: return "No error";
        case AVI_NO_MEMORY: return "No memory";
        case AVI_NO_STREAM: return "No video stream";
        case AVI_FILE_OPEN: return "File open";
        case AVI_FILE_INFO: return "File info";
        case AVI_STREAM_OPEN: return "Stream open";
        case AVI_STREAM_INFO: return "Stream info";
        case AVI_STREAM_FORMAT: return "Stream read format";
        case AVI_NO_CODEC: return "No codec";
        case AVI_FRAME_READ: return "Frame read";
        default: return "Unknown";
    }
}

int AviOpenFile(const std::string& path, AviStream& stream) {
    // The old contents are dropped without closing, so a record that still holds a file must go
    // through AviCloseFile first.
    stream = AviStream{};
    if (const uint32_t error = platform::VideoOpenFile(path, &stream.file)) {
        ServiceMessage(error);
        stream.file = nullptr;
        return AVI_FILE_OPEN;
    }
    return AVI_OK;
}

int AviOpenStream(AviStream& stream) {
    if (!stream.file) return AVI_NO_STREAM;
    platform::VideoStreamInfo info;
    // A failure returns before the record is filled, so valid stays false after a fresh
    // AviOpenFile and the later steps answer AVI_NO_STREAM.
    if (const uint32_t error = platform::VideoOpenStream(stream.file, &info)) {
        ServiceMessage(error);
        if (error == platform::kVideoNoStream) return AVI_STREAM_OPEN;
        if (error == platform::kVideoBadDimensions) return AVI_STREAM_FORMAT;
        return AVI_FILE_INFO;
    }
    stream.streamOpen = true;
    stream.valid = true;
    stream.width = info.width;
    stream.height = info.height;
    stream.frameCount = info.frameCount;
    stream.bitCount = 24;  // the service hands every frame on as 24-bit
    stream.position = 0;
    std::memcpy(stream.codec, info.codec, sizeof stream.codec);
    return AVI_OK;
}

int AviOpenDecoder(AviStream& stream) {
    if (!stream.valid) return AVI_NO_STREAM;
    if (!stream.file) return AVI_NO_HANDLE;
    // Opening twice counts as success and does not reach the service again.
    if (stream.decoderOpen) return AVI_OK;
    if (const uint32_t error = platform::VideoOpenDecoder(stream.file)) {
        ServiceMessage(error);
        return AVI_NO_CODEC;
    }
    stream.decoderOpen = true;
    return AVI_OK;
}

// Learns the depth by decoding frame 0, so the decoder must be open. The stream's position is not
// moved, and a failure gives 0 without a service message.
int AviBitsPerPixel(AviStream& stream) {
    if (!stream.valid || !stream.decoderOpen) return 0;
    platform::VideoFrame frame;
    if (platform::VideoGetFrame(stream.file, 0, &frame) != 0) return 0;
    return frame.bitCount % 8 == 0 ? frame.bitCount : 0;
}

int AviReadNextFrame(AviStream& stream, uint8_t* dest, std::size_t destSize) {
    if (!stream.valid) return AVI_NO_STREAM;
    if (!stream.decoderOpen) return AVI_DECODER_CLOSED;
    platform::VideoFrame frame;
    if (const uint32_t error = platform::VideoGetFrame(stream.file, stream.position, &frame)) {
        ServiceMessage(error);
        return AVI_FRAME_READ;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.bitCount / 8);
    // The size is known only from the decoded frame, so the check comes after decoding. A refusal
    // leaves the position alone, and the next call decodes the same frame.
    if (!dest || destSize < rowBytes * frame.height) return AVI_NO_MEMORY;
    // The bitmap is bottom-up: its last row is the picture's top row.
    for (uint32_t y = 0; y < frame.height; ++y) {
        // Row order is reversed and padding dropped: with height 3, y = 0 copies bitmap row 2. At
        // 5 pixels of 24 bits, rowBytes is 15, so a stride of 16 leaves one byte behind per row.
        const uint8_t* row = frame.bits + static_cast<std::size_t>(frame.height - 1 - y) * frame.stride;
        std::memcpy(dest + y * rowBytes, row, rowBytes);
    }
    ++stream.position;
    return AVI_OK;
}

int AviSetPosition(AviStream& stream, uint32_t position) {
    if (!stream.valid) return AVI_NO_STREAM;
    // The position is not compared with frameCount here; loadAvi settles the range before it
    // calls.
    stream.position = position;
    return AVI_OK;
}

int AviCloseDecoder(AviStream& stream) {
    if (!stream.valid) return AVI_NO_STREAM;
    if (!stream.decoderOpen) return AVI_OK;
    // Cleared before the service call, so a close that fails is not tried a second time.
    stream.decoderOpen = false;
    if (const uint32_t error = platform::VideoCloseDecoder(stream.file)) {
        ServiceMessage(error);
        return AVI_CODEC_CLOSE;
    }
    return AVI_OK;
}

// Changes flags only; the file handle stays until AviCloseFile. The decoder has to be closed
// before this, because AviCloseDecoder does nothing once valid is false.
void AviCloseStream(AviStream& stream) {
    stream.streamOpen = false;
    stream.valid = false;
}

void AviCloseFile(AviStream& stream) {
    platform::VideoCloseFile(stream.file);
    stream = AviStream{};
}

AviLoadResult loadAvi(const std::string& path, uint8_t* dest, std::size_t destSize, int format, uint32_t first,
                      uint32_t count, AviProgress progress) {
    AviStream stream;
    AviLoadResult result;
    // Ends every path, success included, closing decoder, stream and file in that order. A decoder
    // that fails to close prints its message but does not alter the result code. Frames stored
    // before a failure remain in dest.
    auto fail = [&](int code, bool fromReader) {
        if (stream.decoderOpen) AviCloseDecoder(stream);
        AviCloseStream(stream);
        AviCloseFile(stream);
        result.code = code;
        result.fromReader = fromReader;
        return result;
    };
    if (const int error = AviOpenFile(path, stream)) return fail(error, true);
    if (const int error = AviOpenStream(stream)) return fail(error, true);
    const uint32_t width = stream.width;
    const uint32_t height = stream.height;
    const uint32_t total = stream.frameCount;
    // The service hands each frame on as a 24-bit bitmap of the stream's
    // size, allocated when the decoder opens: a header that claims more than
    // a picture may take is refused before that.
    if (static_cast<uint64_t>(width) * height * 3 > kMaxImageBytes) return fail(IFE_NO_MEMORY, false);
    if (const int error = AviOpenDecoder(stream)) return fail(error, true);
    const int bits = AviBitsPerPixel(stream);
    const int n = bits / 8;
    if (n == 0) return fail(IFE_UNSUPPORTED, false);
    // Frame bytes are copied unchanged, so this row must describe the bitmap's own layout: 24 bits
    // give n = 3 and kFmtR888BGR, 32 bits kFmtARGB8888, 16 bits kFmtR555.
    const int srcFormat = n == 3 ? kFmtR888BGR : n == 4 ? kFmtARGB8888 : n == 2 ? kFmtR555 : kFmtR888RGB;
    const bool direct = format < 0 || format == srcFormat;
    const int destFormat = direct ? srcFormat : format;
    if (!IsValidPixelFormat(destFormat)) return fail(IFE_DATA_CONVERT, false);
    const uint64_t frameSize = PixelFormatImageSize(destFormat, width, height);
    const uint64_t sourceBytes = static_cast<uint64_t>(width) * height * static_cast<uint64_t>(bits > 8 ? n : 3);
    // The earlier limit assumed 3 bytes per pixel; a 32-bit frame takes 4 and can pass there yet
    // fail here. A frame size of 0 would make the buffer check below pass for any count.
    if (frameSize == 0 || sourceBytes > kMaxImageBytes) return fail(IFE_NO_MEMORY, false);
    std::unique_ptr<uint8_t[]> temporary;
    if (!direct) {
        // The non-throwing form turns a failed allocation into a result code, so the exit through
        // fail still closes the file. The one buffer serves every frame in turn.
        temporary.reset(new (std::nothrow) uint8_t[sourceBytes]);
        if (!temporary) return fail(IFE_NO_MEMORY, false);
    }
    if (count > total) count = total;
    // Relies on count being reduced already, so that frame 0 onward fits. With total 100, first 90
    // and count 20, the sum 110 is too large and frames 0 to 19 are loaded. The sum is 64-bit so
    // it cannot wrap.
    if (static_cast<uint64_t>(first) + count > total) first = 0;
    // Checked for the whole range before the first frame is stored, so a short buffer stays
    // untouched. A null dest is refused even when count is 0.
    if (static_cast<uint64_t>(count) * frameSize > destSize || !dest) return fail(IFE_NO_MEMORY, false);
    if (first != 0) AviSetPosition(stream, first);
    uint8_t* out = dest;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* target = direct ? out : temporary.get();
        const std::size_t targetSize = direct ? static_cast<std::size_t>(frameSize) : static_cast<std::size_t>(sourceBytes);
        if (const int error = AviReadNextFrame(stream, target, targetSize)) return fail(error, true);
        if (!direct && !ConvertPicture(temporary.get(), static_cast<std::size_t>(sourceBytes), srcFormat, out,
                                       static_cast<std::size_t>(frameSize), destFormat, width, height))
            return fail(IFE_DATA_CONVERT, false);
        out += frameSize;
        // Called once the frame is in dest; the total is the reduced count, so the last call has
        // both numbers equal.
        if (progress) progress(i + 1, count);
    }
    return fail(IFE_OK, false);
}
