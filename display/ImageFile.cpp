#include "display/ImageFile.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "display/AviWin.h"
#include "display/Conv.h"
#include "platform/Files.h"
#include "platform/PngFile.h"

namespace display {

namespace {

// Closes its file on every way out.
struct FileHandle {
    FILE* f = nullptr;
    explicit FileHandle(FILE* file) : f(file) {}
    ~FileHandle() {
        if (f) std::fclose(f);
    }
    // A copy would close the same FILE twice.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
};

// Why the last probe or load failed, when the name of its code alone would
// not say it; cleared as each one starts.
thread_local std::string g_detail;

__attribute__((format(printf, 2, 3))) int Fail(int code, const char* format, ...) {
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_detail = text;
    return code;
}

// A file too short for the picture its header claims.
int TooShort(uint64_t fileSize, uint32_t width, uint32_t height) {
    return Fail(IFE_FILE_READ, "the file has %llu bytes, too few for the %ux%u picture its header claims",
                static_cast<unsigned long long>(fileSize), width, height);
}

// BMP fields are little-endian whatever the host is: the bytes 36 00 (hex) give 0x0036 = 54.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// A buffer of `bytes`, or null when that is above the cap or unavailable.
std::unique_ptr<uint8_t[]> AllocateImage(uint64_t bytes) {
    if (bytes == 0 || bytes > kMaxImageBytes) return nullptr;
    // The nothrow form turns an allocation failure into null, which the callers report as
    // IFE_NO_MEMORY.
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

// Converts a whole picture held in `srcFormat` into the destination.
int ConvertInto(const uint8_t* source, uint64_t sourceSize, int srcFormat, uint32_t width, uint32_t height,
                uint8_t* dest, std::size_t destSize, int destFormat) {
    return ConvertPicture(source, static_cast<std::size_t>(sourceSize), srcFormat, dest, destSize, destFormat, width,
                          height)
               ? IFE_OK
               : IFE_DATA_CONVERT;
}

// Where a loader decodes to: straight into the destination when it wants the
// file's own layout, else into a temporary buffer converted afterwards.
struct DecodeTarget {
    // Owns the decode buffer in the converting case and stays null in the direct one.
    std::unique_ptr<uint8_t[]> temporary;
    // Where the loader writes: either the caller's destination or `temporary`. It is never freed
    // through this pointer.
    uint8_t* data = nullptr;
    // Bytes of the whole picture in the source layout, not in the destination's.
    uint64_t size = 0;
    bool direct = false;
};

// Must succeed before a loader writes any pixel, since the size checks here are what bound the
// decoding loops. A negative `destFormat` asks for the file's own layout.
int PrepareTarget(DecodeTarget& target, int srcFormat, uint32_t width, uint32_t height, uint8_t* dest,
                  std::size_t destSize, int destFormat) {
    const uint64_t sourceBytes = PixelFormatImageSize(srcFormat, width, height);
    // A size of 0 is refused along with one above the cap, so a usable target is never empty.
    if (sourceBytes == 0 || sourceBytes > kMaxImageBytes) return IFE_NO_MEMORY;
    target.size = sourceBytes;
    if (destFormat < 0 || destFormat == srcFormat) {
        if (!dest || destSize < sourceBytes) return IFE_NO_MEMORY;
        target.data = dest;
        target.direct = true;
        return IFE_OK;
    }
    if (!IsValidPixelFormat(destFormat)) return IFE_DATA_CONVERT;
    const uint64_t destBytes = PixelFormatImageSize(destFormat, width, height);
    // The destination is checked before decoding starts, so a buffer that is too small fails early
    // and is left untouched.
    if (!dest || destBytes == 0 || destSize < destBytes) return IFE_NO_MEMORY;
    target.temporary = AllocateImage(sourceBytes);
    if (!target.temporary) return IFE_NO_MEMORY;
    target.data = target.temporary.get();
    return IFE_OK;
}

// Call it once the target is completely filled, with the same formats and sizes as PrepareTarget.
// In the direct case the pixels are already in place.
int FinishTarget(const DecodeTarget& target, int srcFormat, uint32_t width, uint32_t height, uint8_t* dest,
                 std::size_t destSize, int destFormat) {
    if (target.direct) return IFE_OK;
    return ConvertInto(target.data, target.size, srcFormat, width, height, dest, destSize, destFormat);
}

// ---- BMP ----

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiBitfields = 3;

struct BmpHeader {
    // File offset of the pixel data.
    uint32_t offBits = 0;
    // Size of the information header as the file states it. The palette is looked for right behind
    // that many bytes, so it is found after headers longer than 40 bytes too.
    uint32_t infoSize = 0;
    int32_t width = 0;
    // Positive when the file stores the bottom row first, negative when it stores the top row
    // first.
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    // Number of palette entries; 0 stands for the full 256.
    uint32_t clrUsed = 0;
};

// The 14-byte file header and the 40-byte information header. An OS/2 BMP
// has a 12-byte header of another layout: refused by name.
int ReadBmpHeader(FILE* f, BmpHeader& h) {
    uint8_t raw[54];
    const std::size_t got = std::fread(raw, 1, sizeof raw, f);
    if (got >= 18 && Le32(raw + 14) == 12)
        return Fail(IFE_UNSUPPORTED, "an OS/2 BMP (12-byte header); VORN reads BMP headers of 40 bytes or more");
    if (got != sizeof raw) return IFE_INVALID_HEADER;
    h.offBits = Le32(raw + 10);
    h.infoSize = Le32(raw + 14);
    h.width = static_cast<int32_t>(Le32(raw + 18));
    h.height = static_cast<int32_t>(Le32(raw + 22));
    h.bitCount = Le16(raw + 28);
    h.compression = Le32(raw + 30);
    h.clrUsed = Le32(raw + 46);
    return IFE_OK;
}

// Checks the range before the cast, because offsets are computed from header values that may be
// arbitrarily large.
bool SeekTo(FILE* f, uint64_t offset) {
    return offset <= 0x7FFFFFFFFFFFull && fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// The source row of a BMP of this bit count and compression; -1 when the
// layout is not one VORN reads (RLE, unusual bit fields, fewer than 8 bits).
int BmpSourceFormat(FILE* f, const BmpHeader& h) {
    // Run-length rows are decoded bottom row first, so a negative height is not accepted with
    // them.
    if (h.bitCount == 8 && h.compression == kBiRle8) return h.height > 0 ? kFmtR888RGB : -1;
    // Both kinds end up as R, G, B bytes: loadBmp looks 8-bit pixels up in the palette and swaps
    // the 24-bit ones from B, G, R.
    if (h.bitCount == 8 || h.bitCount == 24) return h.compression == kBiRgb ? kFmtR888RGB : -1;
    if (h.bitCount != 16 && h.bitCount != 32) return -1;
    // Without masks, 16-bit BMP pixels are 5-5-5 by definition.
    if (h.compression == kBiRgb) return h.bitCount == 16 ? kFmtR555 : kFmtARGB8888;
    if (h.compression != kBiBitfields) return -1;
    // The red, green and blue masks follow the 40-byte header.
    uint8_t masks[12];
    // This moves the file position, so the caller has to seek before it reads a palette or pixels.
    if (!SeekTo(f, 54) || std::fread(masks, 1, sizeof masks, f) != sizeof masks) return -1;
    const uint32_t r = Le32(masks), g = Le32(masks + 4), b = Le32(masks + 8);
    if (h.bitCount == 16) {
        if (r == 0x7C00 && g == 0x03E0 && b == 0x001F) return kFmtR555;
        if (r == 0xF800 && g == 0x07E0 && b == 0x001F) return kFmtR565;
        return -1;
    }
    return (r == 0x00FF0000 && g == 0x0000FF00 && b == 0x000000FF) ? kFmtARGB8888 : -1;
}

int BmpDimensions(const BmpHeader& h, uint32_t& width, uint32_t& height) {
    // INT32_MIN is refused because its negation does not fit into an int32_t and would overflow
    // below.
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return IFE_INVALID_HEADER;
    width = static_cast<uint32_t>(h.width);
    height = static_cast<uint32_t>(h.height < 0 ? -h.height : h.height);
    return IFE_OK;
}

// Whether the file can hold the rows an uncompressed BMP claims (the last
// row needs no padding). Checked before anything is allocated; run-length
// coded pictures say their size only as they are decoded.
int CheckBmpSize(const std::string& path, const BmpHeader& h, uint32_t width, uint32_t height) {
    const uint32_t n = h.bitCount / 8u;
    const bool read = h.bitCount == 8 || h.bitCount == 16 || h.bitCount == 24 || h.bitCount == 32;
    if (!read || (h.compression != kBiRgb && h.compression != kBiBitfields)) return IFE_OK;
    uint64_t fileSize = 0;
    if (!platform::GetFileSize(path, &fileSize)) return IFE_FILE_READ;
    const uint64_t rowLength = ((uint64_t{width} * n) + 3) & ~uint64_t{3};
    const uint64_t need = uint64_t{h.offBits} + rowLength * (height - 1) + uint64_t{width} * n;
    return need <= fileSize ? IFE_OK : TooShort(fileSize, width, height);
}

// Run-length coded 8-bit pixels (what paint programs and ImageMagick write
// for palette pictures) into `indexes`, picture rows top first. Pixels the
// stream leaves out keep index 0; runs past the picture's edges are dropped.
int DecodeRle8(FILE* f, uint32_t width, uint32_t height, std::vector<uint8_t>& indexes) {
    indexes.assign(static_cast<std::size_t>(width) * height, 0);
    uint64_t x = 0, y = 0;  // y counts file rows, bottom row first
    auto put = [&](uint8_t index) {
        if (x < width && y < height) indexes[static_cast<std::size_t>((height - 1 - y) * width + x)] = index;
        ++x;
    };
    for (;;) {
        const int count = std::getc(f);
        const int value = std::getc(f);
        if (count == EOF || value == EOF) return IFE_FILE_READ;
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(static_cast<uint8_t>(value));
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            return IFE_OK;
        } else if (value == 2) {  // move on by (dx, dy)
            const int dx = std::getc(f), dy = std::getc(f);
            if (dx == EOF || dy == EOF) return IFE_FILE_READ;
            x += static_cast<uint64_t>(dx);
            y += static_cast<uint64_t>(dy);
            if (x > width || y >= height)
                return Fail(IFE_FILE_READ, "the run-length data jumps past the edge of the %ux%u picture", width,
                            height);
        } else {  // `value` pixels as they are, padded to an even count
            for (int i = 0; i < value; ++i) {
                const int index = std::getc(f);
                if (index == EOF) return IFE_FILE_READ;
                put(static_cast<uint8_t>(index));
            }
            if ((value & 1) && std::getc(f) == EOF) return IFE_FILE_READ;
        }
        if (y >= height) return IFE_OK;  // the rest would lie outside the picture
    }
}

// ---- PPM and PGM ----

// The header of a netpbm picture: "P3"/"P6" (colour) or "P2"/"P5" (grey),
// width, height and maximum value, with "#" comments allowed wherever white
// space is, then the one white space character before the samples.
struct NetpbmHeader {
    int magic = 0;  // 2, 3, 5 or 6
    uint32_t width = 0, height = 0, maxval = 0;
    bool text() const { return magic == 2 || magic == 3; }
    uint32_t channels() const { return magic == 2 || magic == 5 ? 1 : 3; }
};

struct NetpbmReader {
    FILE* f;
    // White space and comments (from "#" to the end of the line).
    int SkipSpace() {
        int c = std::getc(f);
        for (;;) {
            if (c == '#') {
                while (c != EOF && c != '\n' && c != '\r') c = std::getc(f);
            } else if (c == EOF || !std::isspace(c)) {
                return c;
            }
            c = std::getc(f);
        }
    }
    // An unsigned decimal after optional white space and comments; false when
    // there is none or it does not fit into 32 bits.
    bool Number(uint32_t& value) {
        int c = SkipSpace();
        if (c == EOF || !std::isdigit(c)) return false;
        uint64_t v = 0;
        while (c != EOF && std::isdigit(c)) {
            v = v * 10 + static_cast<uint64_t>(c - '0');
            if (v > 0xFFFFFFFFull) return false;
            c = std::getc(f);
        }
        if (c != EOF) std::ungetc(c, f);
        value = static_cast<uint32_t>(v);
        return true;
    }
};

// Reads the header up to the first sample: the magic of the kind asked for
// (grey: P2 or P5; colour: P3 or P6), then the numbers.
int ReadNetpbmHeader(FILE* f, bool grey, NetpbmHeader& h) {
    char magic[2];
    if (std::fread(magic, 1, 2, f) != 2 || magic[0] != 'P') return IFE_INVALID_HEADER;
    const bool known = grey ? (magic[1] == '2' || magic[1] == '5') : (magic[1] == '3' || magic[1] == '6');
    if (!known) return IFE_INVALID_HEADER;
    h.magic = magic[1] - '0';
    NetpbmReader reader{f};
    if (!reader.Number(h.width) || !reader.Number(h.height) || !reader.Number(h.maxval)) return IFE_INVALID_HEADER;
    if (h.width == 0 || h.height == 0 || h.maxval == 0 || h.maxval > 65535) return IFE_INVALID_HEADER;
    // One white space character ends the header (a comment may come before it).
    int c = std::getc(f);
    if (c == '#') {
        while (c != EOF && c != '\n' && c != '\r') c = std::getc(f);
    }
    if (c == EOF) return IFE_FILE_READ;
    if (!std::isspace(c)) return IFE_INVALID_HEADER;
    return IFE_OK;
}

// Whether the rest of the file can hold the samples the header claims: binary
// samples take one byte (two above 255) each, text samples at least a digit
// and a blank. Checked before anything is allocated.
int CheckNetpbmSize(FILE* f, const std::string& path, const NetpbmHeader& h) {
    uint64_t fileSize = 0;
    const off_t at = ftello(f);
    if (at < 0 || !platform::GetFileSize(path, &fileSize)) return IFE_FILE_READ;
    const uint64_t samples = uint64_t{h.width} * h.height * h.channels();
    const uint64_t need = h.text() ? 2 * samples - 1 : samples * (h.maxval > 255 ? 2 : 1);
    const uint64_t have = fileSize > static_cast<uint64_t>(at) ? fileSize - static_cast<uint64_t>(at) : 0;
    if (have >= need) return IFE_OK;
    return TooShort(fileSize, h.width, h.height);
}

// A sample of 0..maxval as 8 bits, value x 255 / maxval rounded down, as
// ImageMagick reads them (0 stays 0 and maxval becomes 255).
uint8_t ScaleSample(uint32_t value, uint32_t maxval) {
    if (maxval == 255) return static_cast<uint8_t>(value);
    return static_cast<uint8_t>(static_cast<uint64_t>(value) * 255 / maxval);
}

int SampleAboveMaximum(uint32_t value, uint32_t maxval) {
    return Fail(IFE_FILE_READ, "a sample (%u) is above the maximum value (%u)", value, maxval);
}

// Probe and load of PPM (grey false) and PGM (grey true) files.
int ProbeNetpbm(const std::string& path, bool grey, uint32_t& width, uint32_t& height) {
    FileHandle file(platform::OpenFile(path, "rb"));
    if (!file.f) return IFE_FILE_OPEN;
    NetpbmHeader h;
    if (const int error = ReadNetpbmHeader(file.f, grey, h)) return error;
    if (const int error = CheckNetpbmSize(file.f, path, h)) return error;
    width = h.width;
    height = h.height;
    return IFE_OK;
}

int LoadNetpbm(const std::string& path, uint8_t* dest, std::size_t destSize, int format, bool grey) {
    FileHandle file(platform::OpenFile(path, "rb"));
    if (!file.f) return IFE_FILE_OPEN;
    NetpbmHeader h;
    if (const int error = ReadNetpbmHeader(file.f, grey, h)) return error;
    if (const int error = CheckNetpbmSize(file.f, path, h)) return error;
    const int srcFormat = grey ? kFmtM8 : kFmtR888RGB;
    DecodeTarget target;
    if (const int error = PrepareTarget(target, srcFormat, h.width, h.height, dest, destSize, format)) return error;
    const uint64_t samples = target.size;  // width x height x channels
    NetpbmReader reader{file.f};
    if (h.text()) {
        for (uint64_t i = 0; i < samples; ++i) {
            uint32_t value = 0;
            if (!reader.Number(value)) return IFE_FILE_READ;
            if (value > h.maxval) return SampleAboveMaximum(value, h.maxval);
            target.data[i] = ScaleSample(value, h.maxval);
        }
    } else if (h.maxval <= 255) {
        if (std::fread(target.data, 1, samples, file.f) != samples) return IFE_FILE_READ;
        for (uint64_t i = 0; i < samples && h.maxval != 255; ++i) {
            if (target.data[i] > h.maxval) return SampleAboveMaximum(target.data[i], h.maxval);
            target.data[i] = ScaleSample(target.data[i], h.maxval);
        }
    } else {
        uint8_t pair[2];
        for (uint64_t i = 0; i < samples; ++i) {
            if (std::fread(pair, 1, 2, file.f) != 2) return IFE_FILE_READ;
            const uint32_t value = static_cast<uint32_t>(pair[0] << 8 | pair[1]);
            if (value > h.maxval) return SampleAboveMaximum(value, h.maxval);
            target.data[i] = ScaleSample(value, h.maxval);
        }
    }
    return FinishTarget(target, srcFormat, h.width, h.height, dest, destSize, format);
}

}  // namespace

// The table is indexed by the code itself, so its order must follow the numeric values of the IFE
// codes. Codes outside 0..7 give "Unknown".
const char* ImageFileErrorName(int code) {
    static const char* const kNames[] = {"No error",  "File open", "Invalid header", "Unsupported format",
                                         "No memory", "File read", "File write",     "Data convert"};
    return code >= 0 && code < 8 ? kNames[code] : "Unknown";
}

std::string ImageFileErrorText(int code) {
    std::string text = ImageFileErrorName(code);
    if (code != IFE_OK && !g_detail.empty()) text += ": " + g_detail;
    return text;
}

// The result includes the dot: "a/b.tar.gz" gives ".gz". A dot that belongs to a directory does
// not count, so "dir.d/file" gives an empty string.
std::string FileExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return "";
    return path.substr(dot);
}

ImageKind ImageKindOf(const std::string& path) {
    std::string ext = FileExtension(path);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".BMP") return ImageKind::Bmp;
    if (ext == ".PPM") return ImageKind::Ppm;
    if (ext == ".PGM") return ImageKind::Pgm;
    if (ext == ".PNG") return ImageKind::Png;
    if (ext == ".AVI" || ext == ".MP4" || ext == ".MKV" || ext == ".MOV") return ImageKind::Video;
    return ImageKind::None;
}

int probeImage(const std::string& path, uint32_t* width, uint32_t* height, ImageSizeRecord* record) {
    g_detail.clear();
    const ImageKind kind = ImageKindOf(path);
    if (kind == ImageKind::None) return IFE_OK;
    uint32_t w = 0, h = 0;
    ImageSizeRecord size;
    if (kind == ImageKind::Video) {
        AviStream stream;
        if (AviOpenFile(path, stream) != AVI_OK) return IFE_FILE_OPEN;
        const int error = AviOpenStream(stream);
        if (error != AVI_OK) {
            AviCloseFile(stream);
            return error == AVI_NO_MEMORY ? IFE_NO_MEMORY : 5;
        }
        w = stream.width;
        h = stream.height;
        size.frameCount = stream.frameCount;
        std::memcpy(size.codec, stream.codec, sizeof size.codec);
        AviCloseStream(stream);
        AviCloseFile(stream);
    } else if (kind == ImageKind::Ppm || kind == ImageKind::Pgm) {
        if (const int error = ProbeNetpbm(path, kind == ImageKind::Pgm, w, h)) return error;
    } else if (kind == ImageKind::Png) {
        std::string reason;
        if (!platform::IsRegularFile(path)) return IFE_FILE_OPEN;
        if (!platform::PngReadSize(path, w, h, reason)) return IFE_INVALID_HEADER;
    } else {
        FileHandle file(platform::OpenFile(path, "rb"));
        if (!file.f) return IFE_FILE_OPEN;
        BmpHeader header;
        if (const int error = ReadBmpHeader(file.f, header)) return error;
        if (const int error = BmpDimensions(header, w, h)) return error;
        if (const int error = CheckBmpSize(path, header, w, h)) return error;
        size.bitCount = header.bitCount;
    }
    *width = w;
    *height = h;
    if (record) {
        size.width = w;
        size.height = h;
        *record = size;
    }
    return IFE_OK;
}

int loadBmp(const std::string& path, uint8_t* dest, std::size_t destSize, int format) {
    g_detail.clear();
    FileHandle file(platform::OpenFile(path, "rb"));
    if (!file.f) return IFE_FILE_OPEN;
    BmpHeader header;
    if (const int error = ReadBmpHeader(file.f, header)) return error;
    uint32_t width = 0, height = 0;
    if (const int error = BmpDimensions(header, width, height)) return error;
    const uint32_t n = header.bitCount / 8u;
    if (n < 1 || header.bitCount % 8 != 0 || header.bitCount >= 40) return IFE_UNSUPPORTED;
    const int srcFormat = BmpSourceFormat(file.f, header);
    if (srcFormat < 0) return IFE_UNSUPPORTED;
    if (const int error = CheckBmpSize(path, header, width, height)) return error;

    // 8 bits: the palette, 256 entries with the unused ones black so that any
    // index in the picture finds one.
    uint8_t palette[256][4] = {};
    if (n == 1) {
        const uint32_t entries = (header.clrUsed == 0 || header.clrUsed > 256) ? 256 : header.clrUsed;
        if (!SeekTo(file.f, 14ull + header.infoSize) ||
            std::fread(palette, 4, entries, file.f) != entries)
            return IFE_FILE_READ;
    }
    const uint64_t rowLength = ((static_cast<uint64_t>(width) * n) + 3) & ~uint64_t{3};
    if (rowLength > kMaxImageBytes) return IFE_NO_MEMORY;
    DecodeTarget target;
    if (const int error = PrepareTarget(target, srcFormat, width, height, dest, destSize, format)) return error;
    std::vector<uint8_t> row;
    row.resize(static_cast<std::size_t>(width) * n);
    const uint32_t outBytes = n == 1 ? 3 : n;  // 8 bits become R, G, B
    std::vector<uint8_t> runs;
    if (header.compression == kBiRle8) {
        if (!SeekTo(file.f, header.offBits)) return IFE_FILE_READ;
        if (const int error = DecodeRle8(file.f, width, height, runs)) return error;
    }
    for (uint32_t j = 0; j < height; ++j) {
        if (!runs.empty()) {
            std::memcpy(row.data(), runs.data() + static_cast<std::size_t>(j) * width, width);
        } else {
            const uint64_t fileRow = header.height > 0 ? height - 1 - j : j;
            if (!SeekTo(file.f, header.offBits + fileRow * rowLength)) return IFE_FILE_READ;
            if (std::fread(row.data(), 1, row.size(), file.f) != row.size()) return IFE_FILE_READ;
        }
        uint8_t* out = target.data + static_cast<uint64_t>(j) * width * outBytes;
        if (n == 3) {
            for (uint32_t x = 0; x < width; ++x) {
                out[3 * x] = row[3 * x + 2];
                out[3 * x + 1] = row[3 * x + 1];
                out[3 * x + 2] = row[3 * x];
            }
        } else if (n == 1) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* entry = palette[row[x]];
                out[3 * x] = entry[2];
                out[3 * x + 1] = entry[1];
                out[3 * x + 2] = entry[0];
            }
        } else {
            std::memcpy(out, row.data(), row.size());
        }
    }
    return FinishTarget(target, srcFormat, width, height, dest, destSize, format);
}

int loadPpm(const std::string& path, uint8_t* dest, std::size_t destSize, int format) {
    g_detail.clear();
    return LoadNetpbm(path, dest, destSize, format, false);
}

int loadPgm(const std::string& path, uint8_t* dest, std::size_t destSize, int format) {
    g_detail.clear();
    return LoadNetpbm(path, dest, destSize, format, true);
}

int loadPng(const std::string& path, uint8_t* dest, std::size_t destSize, int format) {
    g_detail.clear();
    if (!platform::IsRegularFile(path)) return IFE_FILE_OPEN;
    platform::PngImage image;
    bool tooLarge = false;
    std::string reason;
    if (!platform::PngRead(path, kMaxImageBytes, image, tooLarge, reason)) {
        if (tooLarge) return IFE_NO_MEMORY;
        return image.width == 0 && reason == "cannot open the file" ? IFE_FILE_OPEN : IFE_FILE_READ;
    }
    const uint64_t bytes = image.pixels.size();
    if (format < 0 || format == kFmtR888RGB) {
        if (!dest || destSize < bytes) return IFE_NO_MEMORY;
        std::memcpy(dest, image.pixels.data(), bytes);
        return IFE_OK;
    }
    if (!IsValidPixelFormat(format)) return IFE_DATA_CONVERT;
    const uint64_t destBytes = PixelFormatImageSize(format, image.width, image.height);
    if (!dest || destSize < destBytes) return IFE_NO_MEMORY;
    return ConvertInto(image.pixels.data(), bytes, kFmtR888RGB, image.width, image.height, dest, destSize, format);
}

namespace {

// The data of a picture file in the target layout: the source itself when it
// already is, else a converted copy in `temporary`.
int PictureData(const uint8_t* source, std::size_t sourceSize, int format, int target, uint32_t width,
                uint32_t height, std::unique_ptr<uint8_t[]>& temporary, const uint8_t*& data, uint64_t& bytes) {
    // Size in the target layout, which is what the writers put into the file.
    bytes = PixelFormatImageSize(target, width, height);
    if (width == 0 || height == 0 || bytes == 0) return IFE_DATA_CONVERT;
    // A negative format means that the source is already in the target layout. Then `data` points
    // into the caller's memory and nothing is allocated.
    if (format < 0 || format == target) {
        if (sourceSize < bytes) return IFE_DATA_CONVERT;
        data = source;
        return IFE_OK;
    }
    if (!IsValidPixelFormat(format) || sourceSize < PixelFormatImageSize(format, width, height))
        return IFE_DATA_CONVERT;
    temporary = AllocateImage(bytes);
    if (!temporary) return IFE_NO_MEMORY;
    if (ConvertInto(source, sourceSize, format, width, height, temporary.get(), bytes, target)) return IFE_DATA_CONVERT;
    // `data` borrows from `temporary`, so the caller must keep that buffer alive until the file is
    // written.
    data = temporary.get();
    return IFE_OK;
}

int WritePnm(const std::string& path, const uint8_t* source, std::size_t sourceSize, int format, uint32_t width,
             uint32_t height, bool grey) {
    std::unique_ptr<uint8_t[]> temporary;
    const uint8_t* data = nullptr;
    uint64_t bytes = 0;
    if (const int error =
            PictureData(source, sourceSize, format, grey ? kFmtM8 : kFmtR888RGB, width, height, temporary, data, bytes))
        return error;
    // Opened only after the pixels are ready, because "wb" empties an existing file and a failed
    // conversion should not cost the old picture.
    FileHandle file(platform::OpenFile(path, "wb"));
    if (!file.f) return IFE_FILE_OPEN;
    // For a 640 x 480 colour picture the header is "P6", "640 480" and "255", each ended by a line
    // feed.
    if (std::fprintf(file.f, "P%c%c%u %u%c255%c", grey ? '5' : '6', '\n', width, height, '\n', '\n') < 0)
        return IFE_FILE_WRITE;
    if (std::fwrite(data, 1, bytes, file.f) != bytes) return IFE_FILE_WRITE;
    // Buffered data may be written only now, so a full disk can show up first in the result of
    // fclose. Clearing the handle keeps the destructor from closing the file again.
    const int closed = std::fclose(file.f);
    file.f = nullptr;
    return closed == 0 ? IFE_OK : IFE_FILE_WRITE;
}

}  // namespace

int writePpm(const std::string& path, const uint8_t* source, std::size_t sourceSize, int format, uint32_t width,
             uint32_t height) {
    return WritePnm(path, source, sourceSize, format, width, height, false);
}

int writePgm(const std::string& path, const uint8_t* source, std::size_t sourceSize, int format, uint32_t width,
             uint32_t height) {
    return WritePnm(path, source, sourceSize, format, width, height, true);
}

int writePng(const std::string& path, const uint8_t* source, std::size_t sourceSize, int format, uint32_t width,
             uint32_t height) {
    // Only a source in kFmtM8 becomes a grey PNG, and its bytes are used without conversion. Any
    // other format is written as R, G, B.
    const bool grey = format == kFmtM8;
    std::unique_ptr<uint8_t[]> temporary;
    const uint8_t* data = nullptr;
    uint64_t bytes = 0;
    if (const int error =
            PictureData(source, sourceSize, format, grey ? kFmtM8 : kFmtR888RGB, width, height, temporary, data, bytes))
        return error;
    std::string reason;
    bool notOpened = false;
    if (platform::PngWrite(path, width, height, grey, data, notOpened, reason)) return IFE_OK;
    // `notOpened` separates a path that cannot be created from a failure during writing.
    return notOpened ? IFE_FILE_OPEN : IFE_FILE_WRITE;
}

}  // namespace display
