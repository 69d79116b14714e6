// Picture files: the header probe of BMP, PPM, PNG and video files, loaders
// that decode a BMP, PPM or PNG file straight into a buffer in any pixel
// format of the catalogue (display/Conv.h), and writers that save a buffer as
// a binary PPM (24-bit colour), PGM (8-bit grey) or PNG file.
//
// Every loader and writer uses a converter of its own, closes its file and
// frees its temporary buffer on every path, and checks the destination
// buffer's size: a file whose picture does not fit is refused, never written
// past the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace display {

// Results of the probe, loaders and writers; 0 is success.
enum ImageFileError : int {
    IFE_OK = 0,
    IFE_FILE_OPEN = 1,
    IFE_INVALID_HEADER = 2,
    IFE_UNSUPPORTED = 3,
    IFE_NO_MEMORY = 4,
    IFE_FILE_READ = 5,
    IFE_FILE_WRITE = 6,
    IFE_DATA_CONVERT = 7,
};

// "No error", "File open", ... ; "Unknown" from 8 on.
const char* ImageFileErrorName(int code);
// The name, followed by ": " and what exactly was wrong when the last probe
// or load on this thread that failed with `code` left a reason (an OS/2 BMP,
// a file too short for its header, a sample above the maximum value, ...).
std::string ImageFileErrorText(int code);

// Pictures (and video frames) whose buffer would exceed this many bytes are
// refused as "No memory" before anything is allocated: the same cap as the
// register block transfers.
inline constexpr uint64_t kMaxImageBytes = 256ull << 20;

// What the probe tells besides width and height.
struct ImageSizeRecord {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitCount = 0;    // BMP: biBitCount
    uint32_t frameCount = 0;  // video: frames of the stream
    char codec[5] = {};       // video: four-character code
};

// Kinds of picture file by extension (ignoring case).
enum class ImageKind { None, Bmp, Ppm, Pgm, Png, Video };
// ".BMP", ".PPM", ".PGM", ".PNG"; ".AVI", ".MP4", ".MKV", ".MOV" are video. The
// extension is the part from the last ".".
ImageKind ImageKindOf(const std::string& path);
// The extension of `path` from its last "." ("" when none).
std::string FileExtension(const std::string& path);

// Width and height (height always positive) of the picture in `path`, chosen
// by the extension; another extension returns IFE_OK and leaves the outputs
// untouched. `record` may be null.
int probeImage(const std::string& path, uint32_t* width, uint32_t* height, ImageSizeRecord* record);

// Decode the whole picture into `dest` (`destSize` bytes) in the pixel format
// `format`; a negative format keeps the file's own layout ("R888.R-G-B" for
// 8 and 24-bit BMP, PPM and PNG; "ARGB8888.ARGB" for 32-bit BMP; "R555.xRGB"
// for 16-bit BMP; "M8.n0" for PGM). `dest` must hold the format's image size.
// PPM ("P3", "P6") and PGM ("P2", "P5") samples of any maximum value up to
// 65535 are scaled to 8 bits; a sample above the maximum is refused.
int loadBmp(const std::string& path, uint8_t* dest, std::size_t destSize, int format);
int loadPpm(const std::string& path, uint8_t* dest, std::size_t destSize, int format);
int loadPgm(const std::string& path, uint8_t* dest, std::size_t destSize, int format);
int loadPng(const std::string& path, uint8_t* dest, std::size_t destSize, int format);

// Save `width` x `height` pixels of `source` (`sourceSize` bytes, in pixel
// format `format`; negative: already in the file's layout). The source must
// hold the format's image size, else IFE_DATA_CONVERT and no file is made.
// PPM: "P6", 24-bit colour; PGM: "P5", 8-bit grey; PNG: colour, or grey when
// the source is "M8.n0".
int writePpm(const std::string& path, const uint8_t* source, std::size_t sourceSize, int format, uint32_t width,
             uint32_t height);
int writePgm(const std::string& path, const uint8_t* source, std::size_t sourceSize, int format, uint32_t width,
             uint32_t height);
int writePng(const std::string& path, const uint8_t* source, std::size_t sourceSize, int format, uint32_t width,
             uint32_t height);

}  // namespace display
