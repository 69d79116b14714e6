/*
 * Loads BMP, PPM and PNG pictures into memory supplied by the caller, writes PPM, PGM and PNG
 * files from memory, and probes picture and video files for their size. The BMP and PPM loaders
 * check the header, let PrepareTarget choose between the destination and a temporary buffer,
 * decode into it top row first, and end with FinishTarget, which converts where needed. PNG coding
 * is left to the platform layer. The writers obtain pixels in the file's layout from PictureData.
 * Results are IFE codes, and nothing is kept between calls.
 */
#include "display/ImageFile.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "display/AviWin.h"
#include "display/Conv.h"
#include "platform/Files.h"
#include "platform/PngFile.h"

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

// The 14-byte file header and the 40-byte information header.
bool ReadBmpHeader(FILE* f, BmpHeader& h) {
    // 14 + 40 = 54 bytes. Anything a longer information header adds is not read here.
    uint8_t raw[54];
    if (std::fread(raw, 1, sizeof raw, f) != sizeof raw) return false;
    h.offBits = Le32(raw + 10);
    h.infoSize = Le32(raw + 14);
    h.width = static_cast<int32_t>(Le32(raw + 18));
    h.height = static_cast<int32_t>(Le32(raw + 22));
    h.bitCount = Le16(raw + 28);
    h.compression = Le32(raw + 30);
    h.clrUsed = Le32(raw + 46);
    return true;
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

// Run-length coded 8-bit pixels (what paint programs and ImageMagick write
// for palette pictures) into `indexes`, picture rows top first. Pixels the
// stream leaves out keep index 0; runs past the picture's edges are dropped.
int DecodeRle8(FILE* f, uint32_t width, uint32_t height, std::vector<uint8_t>& indexes) {
    // The caller runs PrepareTarget first, which has already held the larger R, G, B size of the
    // same picture under the cap.
    indexes.assign(static_cast<std::size_t>(width) * height, 0);
    uint64_t x = 0, y = 0;  // y counts file rows, bottom row first
    auto put = [&](uint8_t index) {
        // Turns file rows into picture rows. In a 4 x 2 picture the first pixel of the stream has
        // x = 0, y = 0 and lands at (2 - 1 - 0) * 4 + 0 = 4, the start of the lower row. The
        // bounds test comes first, so height - 1 - y cannot wrap.
        if (x < width && y < height) indexes[static_cast<std::size_t>((height - 1 - y) * width + x)] = index;
        // x advances even outside the picture, so an overlong run is cut off and does not spill
        // into the next row.
        ++x;
    };
    for (;;) {
        const int count = std::getc(f);
        const int value = std::getc(f);
        // Codes come in pairs, so an end of file at either byte means a truncated stream.
        if (count == EOF || value == EOF) return IFE_FILE_READ;
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(static_cast<uint8_t>(value));
            // A run never changes y, so the test at the end of the loop can be skipped.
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
            // Both steps are unsigned bytes: the position only moves right and towards later file
            // rows.
            x += static_cast<uint64_t>(dx);
            y += static_cast<uint64_t>(dy);
        } else {  // `value` pixels as they are, padded to an even count
            for (int i = 0; i < value; ++i) {
                const int index = std::getc(f);
                if (index == EOF) return IFE_FILE_READ;
                put(static_cast<uint8_t>(index));
            }
            // A literal block of 3 pixels takes 4 bytes. Leaving the padding byte unread would
            // shift every code pair after it.
            if ((value & 1) && std::getc(f) == EOF) return IFE_FILE_READ;
        }
        // This also accepts a stream that ends its last row but has no end-of-picture code.
        if (y >= height) return IFE_OK;  // the rest would lie outside the picture
    }
}

// ---- PPM ----

// Reads the header of a PPM with getc: the magic and the white space after it,
// one optional comment line, then decimal numbers.
struct PpmReader {
    FILE* f;
    // An unsigned decimal after optional white space; false when there is none
    // or it does not fit into 32 bits.
    bool Number(uint32_t& value) {
        // Also serves for the samples of a P3 file, where line breaks and spaces are equivalent
        // separators.
        int c = std::getc(f);
        while (c != EOF && std::isspace(c)) c = std::getc(f);
        if (c == EOF || !std::isdigit(c)) return false;
        uint64_t v = 0;
        while (c != EOF && std::isdigit(c)) {
            v = v * 10 + static_cast<uint64_t>(c - '0');
            // Tested after each digit, so v is at most 0xFFFFFFFF before the next multiplication
            // and cannot overflow 64 bits.
            if (v > 0xFFFFFFFFull) return false;
            c = std::getc(f);
        }
        // The byte that ended the number goes back, so the caller decides what to do with it.
        // loadPpm relies on this after the maximum value.
        if (c != EOF) std::ungetc(c, f);
        value = static_cast<uint32_t>(v);
        return true;
    }
    // Expects the position PpmMagic leaves behind. Any byte other than '#' is pushed back, since
    // it may be the first digit of the width.
    void SkipComment() {
        int c = std::getc(f);
        if (c == '#') {
            while (c != EOF && c != '\n') c = std::getc(f);
        } else if (c != EOF) {
            std::ungetc(c, f);
        }
    }
};

// "P3" or "P6" and the byte after it; 3 or 6, else 0.
int PpmMagic(FILE* f) {
    char magic[2];
    if (std::fread(magic, 1, 2, f) != 2 || magic[0] != 'P' || (magic[1] != '3' && magic[1] != '6')) return 0;
    // Consumes the separator so that SkipComment sees the start of the next line.
    if (std::getc(f) == EOF) return 0;
    return magic[1] - '0';
}

// Maps 0..maxval to 0..255, rounding to nearest by adding half the divisor. With maxval 65535,
// 32768 gives (8355840 + 32767) / 65535 = 128. Values at or above maxval become 255, which also
// keeps a maxval of 0 away from the division.
uint8_t ScaleSample(uint32_t value, uint32_t maxval) {
    if (value >= maxval) return 255;
    return static_cast<uint8_t>((static_cast<uint64_t>(value) * 255 + maxval / 2) / maxval);
}

}  // namespace

// The table is indexed by the code itself, so its order must follow the numeric values of the IFE
// codes. Codes outside 0..7 give "Unknown".
const char* ImageFileErrorName(int code) {
    static const char* const kNames[] = {"No error",  "File open", "Invalid header", "Unsupported format",
                                         "No memory", "File read", "File write",     "Data convert"};
    return code >= 0 && code < 8 ? kNames[code] : "Unknown";
}

// The result includes the dot: "a/b.tar.gz" gives ".gz". A dot that belongs to a directory does
// not count, so "dir.d/file" gives an empty string.
std::string FileExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return "";
    return path.substr(dot);
}

// Goes by the name alone, ignoring case; the file is not opened.
ImageKind ImageKindOf(const std::string& path) {
    std::string ext = FileExtension(path);
    // toupper is undefined for negative values, which a plain char can hold for non-ASCII bytes.
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".BMP") return ImageKind::Bmp;
    if (ext == ".PPM") return ImageKind::Ppm;
    if (ext == ".PNG") return ImageKind::Png;
    if (ext == ".AVI" || ext == ".MP4" || ext == ".MKV" || ext == ".MOV") return ImageKind::Video;
    return ImageKind::None;
}

// Reads only as much as is needed for the size. On an error neither the outputs nor the record are
// written.
int probeImage(const std::string& path, uint32_t* width, uint32_t* height, ImageSizeRecord* record) {
    const ImageKind kind = ImageKindOf(path);
    // A file of no known kind counts as success with `width` and `height` untouched, so callers
    // should set them beforehand if they read them afterwards.
    if (kind == ImageKind::None) return IFE_OK;
    uint32_t w = 0, h = 0;
    ImageSizeRecord size;
    if (kind == ImageKind::Video) {
        AviStream stream;
        if (AviOpenFile(path, stream) != AVI_OK) return IFE_FILE_OPEN;
        const int error = AviOpenStream(stream);
        if (error != AVI_OK) {
            // The stream did not open, so only the file is closed here. After a success the stream
            // is closed first and then the file.
            AviCloseFile(stream);
            return error == AVI_NO_MEMORY ? IFE_NO_MEMORY : 5;
        }
        w = stream.width;
        h = stream.height;
        size.frameCount = stream.frameCount;
        std::memcpy(size.codec, stream.codec, sizeof size.codec);
        AviCloseStream(stream);
        AviCloseFile(stream);
    } else if (kind == ImageKind::Png) {
        std::string reason;
        if (!platform::IsRegularFile(path)) return IFE_FILE_OPEN;
        if (!platform::PngReadSize(path, w, h, reason)) return IFE_INVALID_HEADER;
    } else {
        FileHandle file(platform::OpenFile(path, "rb"));
        if (!file.f) return IFE_FILE_OPEN;
        if (kind == ImageKind::Bmp) {
            BmpHeader header;
            if (!ReadBmpHeader(file.f, header)) return IFE_INVALID_HEADER;
            if (const int error = BmpDimensions(header, w, h)) return error;
            // Only a BMP supplies a bit count, and only a video a frame count and codec; otherwise
            // these members keep their initial values.
            size.bitCount = header.bitCount;
        } else {
            if (!PpmMagic(file.f)) return IFE_INVALID_HEADER;
            PpmReader reader{file.f};
            reader.SkipComment();
            if (!reader.Number(w) || !reader.Number(h) || w == 0 || h == 0) return IFE_INVALID_HEADER;
        }
    }
    *width = w;
    *height = h;
    // The record is optional and is filled only once the whole probe has succeeded.
    if (record) {
        size.width = w;
        size.height = h;
        *record = size;
    }
    return IFE_OK;
}

int loadBmp(const std::string& path, uint8_t* dest, std::size_t destSize, int format) {
    FileHandle file(platform::OpenFile(path, "rb"));
    if (!file.f) return IFE_FILE_OPEN;
    BmpHeader header;
    if (!ReadBmpHeader(file.f, header)) return IFE_INVALID_HEADER;
    uint32_t width = 0, height = 0;
    if (const int error = BmpDimensions(header, width, height)) return error;
    // Bytes per pixel in the file, 1 to 4 once the next test has passed.
    const uint32_t n = header.bitCount / 8u;
    if (n < 1 || header.bitCount % 8 != 0 || header.bitCount >= 40) return IFE_UNSUPPORTED;
    const int srcFormat = BmpSourceFormat(file.f, header);
    if (srcFormat < 0) return IFE_UNSUPPORTED;

    // 8 bits: the palette, 256 entries with the unused ones black so that any
    // index in the picture finds one.
    uint8_t palette[256][4] = {};
    if (n == 1) {
        // Counts above 256 are cut to the size of the palette array, so the read below cannot run
        // past it.
        const uint32_t entries = (header.clrUsed == 0 || header.clrUsed > 256) ? 256 : header.clrUsed;
        if (!SeekTo(file.f, 14ull + header.infoSize) ||
            std::fread(palette, 4, entries, file.f) != entries)
            return IFE_FILE_READ;
    }
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes are 15 bytes, and (15 + 3)
    // & ~3 = 16.
    const uint64_t rowLength = ((static_cast<uint64_t>(width) * n) + 3) & ~uint64_t{3};
    if (rowLength > kMaxImageBytes) return IFE_NO_MEMORY;
    DecodeTarget target;
    if (const int error = PrepareTarget(target, srcFormat, width, height, dest, destSize, format)) return error;
    std::vector<uint8_t> row;
    // Without the padding, which needs no reading because each uncompressed row is found by its
    // own seek.
    row.resize(static_cast<std::size_t>(width) * n);
    const uint32_t outBytes = n == 1 ? 3 : n;  // 8 bits become R, G, B
    std::vector<uint8_t> runs;
    if (header.compression == kBiRle8) {
        // Coded rows have no fixed length and cannot be reached by seeking, so the whole picture
        // is decoded before the row loop.
        if (!SeekTo(file.f, header.offBits)) return IFE_FILE_READ;
        if (const int error = DecodeRle8(file.f, width, height, runs)) return error;
    }
    for (uint32_t j = 0; j < height; ++j) {
        // `runs` is filled only for run-length files, and then it is never empty because width and
        // height are at least 1. Its rows are already top first.
        if (!runs.empty()) {
            std::memcpy(row.data(), runs.data() + static_cast<std::size_t>(j) * width, width);
        } else {
            // With a positive height of 4, picture row 0 is file row 3; with a negative height the
            // two orders agree.
            const uint64_t fileRow = header.height > 0 ? height - 1 - j : j;
            if (!SeekTo(file.f, header.offBits + fileRow * rowLength)) return IFE_FILE_READ;
            if (std::fread(row.data(), 1, row.size(), file.f) != row.size()) return IFE_FILE_READ;
        }
        uint8_t* out = target.data + static_cast<uint64_t>(j) * width * outBytes;
        // The file holds B, G, R; the target wants R, G, B.
        if (n == 3) {
            for (uint32_t x = 0; x < width; ++x) {
                out[3 * x] = row[3 * x + 2];
                out[3 * x + 1] = row[3 * x + 1];
                out[3 * x + 2] = row[3 * x];
            }
        } else if (n == 1) {
            for (uint32_t x = 0; x < width; ++x) {
                // Palette entries are B, G, R and an unused byte. A byte index cannot exceed the
                // 256 entries.
                const uint8_t* entry = palette[row[x]];
                out[3 * x] = entry[2];
                out[3 * x + 1] = entry[1];
                out[3 * x + 2] = entry[0];
            }
        } else {
            // 16 and 32-bit pixels already have the layout that BmpSourceFormat named, so rows are
            // copied unchanged.
            std::memcpy(out, row.data(), row.size());
        }
    }
    return FinishTarget(target, srcFormat, width, height, dest, destSize, format);
}

int loadPpm(const std::string& path, uint8_t* dest, std::size_t destSize, int format) {
    FileHandle file(platform::OpenFile(path, "rb"));
    if (!file.f) return IFE_FILE_OPEN;
    const int kind = PpmMagic(file.f);
    if (!kind) return IFE_INVALID_HEADER;
    PpmReader reader{file.f};
    reader.SkipComment();
    uint32_t width = 0, height = 0, maxval = 0;
    if (!reader.Number(width) || !reader.Number(height) || !reader.Number(maxval)) return IFE_INVALID_HEADER;
    if (width == 0 || height == 0 || maxval == 0 || maxval > 65535) return IFE_INVALID_HEADER;
    // Takes the single white space after the maximum value, which Number pushed back. Without
    // this, every sample of a P6 file would be off by one byte.
    if (std::getc(file.f) == EOF) return IFE_FILE_READ;
    DecodeTarget target;
    if (const int error = PrepareTarget(target, kFmtR888RGB, width, height, dest, destSize, format)) return error;
    const uint64_t samples = target.size;  // width x height x 3
    const bool wide = maxval > 255;        // two bytes per sample, scaled to 8 bits
    if (kind == 3) {
        for (uint64_t i = 0; i < samples; ++i) {
            uint32_t value = 0;
            if (!reader.Number(value)) return IFE_FILE_READ;
            target.data[i] = wide ? ScaleSample(value, maxval) : static_cast<uint8_t>(value);
        }
    } else if (!wide) {
        if (std::fread(target.data, 1, samples, file.f) != samples) return IFE_FILE_READ;
    } else {
        uint8_t pair[2];
        for (uint64_t i = 0; i < samples; ++i) {
            if (std::fread(pair, 1, 2, file.f) != 2) return IFE_FILE_READ;
            // Two-byte samples are stored high byte first: 01 00 (hex) is 256.
            target.data[i] = ScaleSample(static_cast<uint32_t>(pair[0] << 8 | pair[1]), maxval);
        }
    }
    return FinishTarget(target, kFmtR888RGB, width, height, dest, destSize, format);
}

// Needs no DecodeTarget: PngRead returns a buffer of its own as R, G, B bytes, which is then
// either copied or converted.
int loadPng(const std::string& path, uint8_t* dest, std::size_t destSize, int format) {
    if (!platform::IsRegularFile(path)) return IFE_FILE_OPEN;
    platform::PngImage image;
    bool tooLarge = false;
    std::string reason;
    if (!platform::PngRead(path, kMaxImageBytes, image, tooLarge, reason)) {
        if (tooLarge) return IFE_NO_MEMORY;
        // A failed open is recognised by its message, so this text has to match the one PngRead
        // reports.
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
