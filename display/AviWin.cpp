/*
 * Reads video through the platform's video service and delivers the frames as pixel data. The free
 * functions work on an AviStream record in a fixed order: open the file, the stream, the decoder,
 * then read; each refuses when the step before it has not succeeded. AviFrameReader wraps such a
 * record, settles once in Open how frames are converted, and splits a read into Decode, which
 * yields a picture, and Convert, which writes it to the caller's buffer. loadAvi drives one reader
 * over a range of frames. Service error codes are printed where they occur and mapped to the
 * reader's own codes.
 */
#include "display/AviWin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "display/Conv.h"
#include "display/ImageFile.h"
#include "platform/VideoFile.h"

namespace display {

namespace {

void ServiceMessage(uint32_t code) {
    std::fprintf(stderr, "ERROR: VFW AVIFILE library returned error code 0x%x.\n", code);
    const std::string& reason = platform::VideoLastError();
    if (!reason.empty()) std::fprintf(stderr, "       (%s)\n", reason.c_str());
}

}  // namespace

// Codes without a case, such as AVI_NO_HANDLE, give "Unknown", so the result is never null. Pass
// only codes from results with `fromReader` set: the others are ImageFileError values and would
// get an unrelated name.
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

// Overwrites the record without closing what it held, so a record with an open file must go
// through AviCloseFile first.
int AviOpenFile(const std::string& path, AviStream& stream) {
    stream = AviStream{};
    if (const uint32_t error = platform::VideoOpenFile(path, &stream.file)) {
        ServiceMessage(error);
        // AviOpenStream tests the handle, so a failed open must leave it null.
        stream.file = nullptr;
        return AVI_FILE_OPEN;
    }
    return AVI_OK;
}

// `valid` is set on success only, so after a failure on a fresh record the decoder, read and
// position calls return AVI_NO_STREAM.
int AviOpenStream(AviStream& stream) {
    if (!stream.file) return AVI_NO_STREAM;
    platform::VideoStreamInfo info;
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
    if (stream.decoderOpen) return AVI_OK;
    if (const uint32_t error = platform::VideoOpenDecoder(stream.file)) {
        ServiceMessage(error);
        return AVI_NO_CODEC;
    }
    stream.decoderOpen = true;
    return AVI_OK;
}

int AviDecodeNextFrame(AviStream& stream, platform::VideoFrame& frame) {
    if (!stream.valid) return AVI_NO_STREAM;
    if (!stream.decoderOpen) return AVI_DECODER_CLOSED;
    if (const uint32_t error = platform::VideoGetFrame(stream.file, stream.position, &frame)) {
        ServiceMessage(error);
        return AVI_FRAME_READ;
    }
    // Moves on only after a good decode, so a frame that failed is tried again by the next call.
    ++stream.position;
    return AVI_OK;
}

int AviReadNextFrame(AviStream& stream, uint8_t* dest, std::size_t destSize) {
    platform::VideoFrame frame;
    if (const int error = AviDecodeNextFrame(stream, frame)) return error;
    // The packed row length, without the padding that `stride` may include: a 24-bit frame 5
    // pixels wide gives 15 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.bitCount / 8);
    if (!dest || destSize < rowBytes * frame.height) return AVI_NO_MEMORY;
    // The bitmap is bottom-up: its last row is the picture's top row.
    for (uint32_t y = 0; y < frame.height; ++y) {
        // For a height of 4, y 0 copies bitmap row 3 and y 3 copies row 0.
        const uint8_t* row = frame.bits + static_cast<std::size_t>(frame.height - 1 - y) * frame.stride;
        std::memcpy(dest + y * rowBytes, row, rowBytes);
    }
    return AVI_OK;
}

int AviSetPosition(AviStream& stream, uint32_t position) {
    if (!stream.valid) return AVI_NO_STREAM;
    // Not compared with `frameCount`; the next decode passes it to the service as it is.
    stream.position = position;
    return AVI_OK;
}

int AviCloseDecoder(AviStream& stream) {
    if (!stream.valid) return AVI_NO_STREAM;
    if (!stream.decoderOpen) return AVI_OK;
    // Cleared before the call, so a close that fails is not tried again.
    stream.decoderOpen = false;
    if (const uint32_t error = platform::VideoCloseDecoder(stream.file)) {
        ServiceMessage(error);
        return AVI_CODEC_CLOSE;
    }
    return AVI_OK;
}

void AviCloseStream(AviStream& stream) {
    stream.streamOpen = false;
    stream.valid = false;
}

void AviCloseFile(AviStream& stream) {
    platform::VideoCloseFile(stream.file);
    stream = AviStream{};
}

AviFrameReader::~AviFrameReader() { Close(); }

// Convert still falls back to BGR rows when the module declines a picture, so true here is no
// promise about a given frame.
bool AviFrameReader::convertsWhole() const {
    return (direct_ && sourceFormat_ == kFmtR888BGR) || (rowByRow_ && format_ == kFmtR565);
}

bool AviFrameReader::framesStandAlone() const { return platform::VideoFramesStandAlone(stream_.file); }

// The decoder goes first, since AviCloseDecoder needs the record still valid; AviCloseFile comes
// last because it resets the whole record, handle included. A `frameSize_` of 0 marks the reader
// as closed, and Read and Decode refuse on it.
void AviFrameReader::Close() {
    if (stream_.decoderOpen) AviCloseDecoder(stream_);
    AviCloseStream(stream_);
    AviCloseFile(stream_);
    scratch_ = {};
    frameSize_ = 0;
}

// Starts with Close and ends with it on failure, so one reader can open several files in turn and
// a failed Open leaves nothing half open.
AviLoadResult AviFrameReader::Open(const std::string& path, int format) {
    Close();
    auto fail = [&](int code, bool fromReader) {
        Close();
        return AviLoadResult{code, fromReader};
    };
    if (const int error = AviOpenFile(path, stream_)) return fail(error, true);
    if (const int error = AviOpenStream(stream_)) return fail(error, true);
    const uint32_t width = stream_.width, height = stream_.height;
    // The service hands each frame on as a 24-bit bitmap of the stream's
    // size, allocated when the decoder opens: a header that claims more than
    // a picture may take is refused before that.
    if (static_cast<uint64_t>(width) * height * 3 > kMaxImageBytes) return fail(IFE_NO_MEMORY, false);
    if (const int error = AviOpenDecoder(stream_)) return fail(error, true);
    // Frame 0 must decode: the service keeps it for the first read. (Frames
    // that stand alone are only found in the index here; the first read
    // decodes them, before anything is written.)
    platform::VideoPicture* first = nullptr;
    const uint32_t decoded = platform::VideoDecodePicture(stream_.file, 0, &first);
    // Only the success of the decode matters here, so the picture is given back before the result
    // is tested, on both paths.
    platform::VideoReleasePicture(first);
    if (decoded != 0) {
        ServiceMessage(decoded);
        return fail(AVI_FRAME_READ, true);
    }
    const int bits = stream_.bitCount;  // every frame comes as 24-bit
    const int n = bits / 8;
    sourceFormat_ = n == 3 ? kFmtR888BGR : n == 4 ? kFmtARGB8888 : n == 2 ? kFmtR555 : kFmtR888RGB;
    // A negative format asks for frames as decoded, and so does naming the source format itself;
    // both skip the pixel conversion.
    direct_ = format < 0 || format == sourceFormat_;
    format_ = direct_ ? sourceFormat_ : format;
    if (!IsValidPixelFormat(format_)) return fail(IFE_DATA_CONVERT, false);
    frameSize_ = PixelFormatImageSize(format_, width, height);
    sourceBytes_ = static_cast<uint64_t>(width) * height * static_cast<uint64_t>(bits > 8 ? n : 3);
    if (frameSize_ == 0 || sourceBytes_ > kMaxImageBytes) return fail(IFE_NO_MEMORY, false);
    // Formats whose rows stand alone, as whole bytes, convert row by row.
    lineSize_ = PixelFormatLineSize(format_, width);
    // The product test holds only when the rows alone add up to the image size. A format that
    // fails it, or is not listed, is converted a whole frame at a time.
    rowByRow_ = !direct_ && sourceFormat_ == kFmtR888BGR && lineSize_ * height == frameSize_ &&
                (format_ == kFmtR565 || format_ == kFmtR332 || format_ == kFmtM8 || format_ == kFmtR888RGB);
    return {};
}

AviLoadResult AviFrameReader::Read(uint32_t position, uint8_t* dest, std::size_t destSize) {
    if (frameSize_ == 0) return {AVI_NO_STREAM, true};
    // Tested before decoding, so a buffer that is too small costs no decode. Convert repeats the
    // test for callers that use the two steps themselves.
    if (!dest || destSize < frameSize_) return {IFE_NO_MEMORY, false};
    platform::VideoPicture* picture = nullptr;
    const AviLoadResult decoded = Decode(position, &picture);
    if (decoded.code != 0) return decoded;
    const AviLoadResult converted = Convert(picture, dest, destSize, scratch_);
    // Released whether or not the conversion worked, because Decode made this function the
    // picture's owner.
    platform::VideoReleasePicture(picture);
    return converted;
}

AviLoadResult AviFrameReader::Decode(uint32_t position, platform::VideoPicture** picture) {
    *picture = nullptr;
    if (frameSize_ == 0) return {AVI_NO_STREAM, true};
    if (const uint32_t error = platform::VideoDecodePicture(stream_.file, position, picture)) {
        ServiceMessage(error);
        return {AVI_FRAME_READ, true};
    }
    return {};
}

AviLoadResult AviFrameReader::FromRows(const uint8_t* rows, std::size_t stride, uint32_t first, uint32_t count,
                                       uint8_t* dest, std::vector<uint8_t>& topDown) const {
    const uint32_t width = stream_.width, height = stream_.height;
    const std::size_t rowBytes = std::size_t{width} * 3;
    if (direct_) {
        // `rows` starts at the band while `dest` starts at the frame, so only the target index
        // includes `first`.
        for (uint32_t y = 0; y < count; ++y) std::memcpy(dest + (first + y) * rowBytes, rows + y * stride, rowBytes);
        return {};
    }
    if (rowByRow_) {
        // The rows in one call: the source rows keep their stride.
        ImageDesc src;
        src.data = const_cast<uint8_t*>(rows);  // only read
        src.bufferSize = stride * count;
        src.format = sourceFormat_;
        src.width = width;
        src.height = count;
        src.stride = static_cast<uint32_t>(stride);
        ImageDesc dst;
        // With rows of 400 bytes, a band that begins at row 32 lands at byte 12800.
        dst.data = dest + first * lineSize_;
        dst.bufferSize = static_cast<std::size_t>(lineSize_) * count;
        dst.format = format_;
        dst.width = width;
        dst.height = count;
        dst.stride = static_cast<uint32_t>(lineSize_);
        dst.streamed = true;  // the writer reads it, on another CPU
        // convertImage returns the size of the converted image, so 0 is its failure.
        if (convertImage(src, dst) == 0) return {IFE_DATA_CONVERT, false};
        return {};
    }
    // The whole frame at once (`first` 0, `count` the height).
    topDown.resize(static_cast<std::size_t>(sourceBytes_));
    // Drops the row padding, since ConvertPicture takes the frame as a packed block and has no
    // stride parameter.
    for (uint32_t y = 0; y < height; ++y) std::memcpy(topDown.data() + y * rowBytes, rows + y * stride, rowBytes);
    if (!ConvertPicture(topDown.data(), topDown.size(), sourceFormat_, dest, static_cast<std::size_t>(frameSize_),
                        format_, width, height))
        return {IFE_DATA_CONVERT, false};
    return {};
}

// Writes only to `dest` and `scratch` and leaves the members alone, which is what lets several
// threads convert at once, provided each brings its own pair.
AviLoadResult AviFrameReader::Convert(platform::VideoPicture* picture, uint8_t* dest, std::size_t destSize,
                                      Scratch& scratch) const {
    if (!dest || destSize < frameSize_) return {IFE_NO_MEMORY, false};
    const uint32_t height = stream_.height;
    // BGR and RGB 5:6:5 straight from the decoded picture where the module can.
    if (convertsWhole()) {
        const auto layout = direct_ ? platform::VideoRowLayout::Bgr24 : platform::VideoRowLayout::R565;
        const uint32_t rowBytes = direct_ ? stream_.width * 3 : static_cast<uint32_t>(lineSize_);
        // On false the row path below converts the same picture and writes `dest` from the start.
        if (platform::VideoConvertPictureAs(picture, layout, dest, rowBytes)) return {};
    }
    const uint32_t stride = platform::VideoBitmapStride(stream_.width);
    // Formats converted row by row take the frame a band of rows at a time,
    // so that the rows in BGR are still in the cache when they convert.
    const uint32_t band = direct_ || rowByRow_ ? platform::kVideoRowBand : height;
    // Holds one band, and the vector keeps its capacity for later frames. The last band may be
    // shorter: with bands of 16, a height of 40 goes as 16, 16 and 8 rows.
    scratch.bitmap.resize(std::size_t{stride} * std::min(band, height));
    for (uint32_t first = 0; first < height; first += band) {
        const uint32_t count = std::min(band, height - first);
        if (const uint32_t error =
                platform::VideoConvertPictureRows(picture, first, count, scratch.bitmap.data(), stride)) {
            ServiceMessage(error);
            return {AVI_FRAME_READ, true};
        }
        if (const AviLoadResult r = FromRows(scratch.bitmap.data(), stride, first, count, dest, scratch.topDown);
            r.code != 0)
            return r;
    }
    return {};
}

AviLoadResult loadAvi(const std::string& path, uint8_t* dest, std::size_t destSize, int format, uint32_t first,
                      uint32_t count, AviProgress progress) {
    AviFrameReader reader;
    const AviLoadResult opened = reader.Open(path, format);
    if (opened.code != 0) return opened;
    const uint32_t total = reader.frameCount();
    const uint64_t frameSize = reader.frameSize();
    if (count > total) count = total;
    // With 100 frames in the file, 30 frames from frame 80 would end at 110, so frames 0 to 29 are
    // loaded instead. `count` is reduced first, so the range then always fits.
    if (static_cast<uint64_t>(first) + count > total) first = 0;
    if (static_cast<uint64_t>(count) * frameSize > destSize || !dest) return {IFE_NO_MEMORY, false};
    for (uint32_t i = 0; i < count; ++i) {
        // A failed read ends the load with its error; the frames before it stay in `dest`.
        const AviLoadResult read = reader.Read(first + i, dest + i * frameSize, static_cast<std::size_t>(frameSize));
        if (read.code != 0) return read;
        if (progress) progress(i + 1, count);
    }
    return {};
}

}  // namespace display
