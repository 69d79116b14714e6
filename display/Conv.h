// The pixel-format catalogue (54 rows, the row index is the format's
// identity) and the converter that turns an image in one format into an
// image in another. A plain host-side library: it reads and writes memory
// buffers only and knows nothing about the chip.
#pragma once
#include <cstddef>
#include <cstdint>

namespace display {

inline constexpr int kPixelFormatCount = 54;
inline constexpr int kFirstYuvFormat = 28;
inline constexpr int kExtendedFormatBase = 100;  // F=100..153 select rows 0..53

// Rows every command names.
inline constexpr int kFmtR332 = 0;        // "R332.RGB"
inline constexpr int kFmtR555 = 4;        // "R555.xRGB"
inline constexpr int kFmtR565 = 5;        // "R565.RGB"
inline constexpr int kFmtR888RGB = 19;    // "R888.R-G-B"
inline constexpr int kFmtR888BGR = 20;    // "R888.B-G-R"
inline constexpr int kFmtARGB8888 = 25;   // "ARGB8888.ARGB"
inline constexpr int kFmtM8 = 27;         // "M8.n0"

// One pixel on its way through the converter. U and V are signed.
struct PixelValue {
    uint8_t a = 0, r = 0, g = 0, b = 0;
    uint8_t y = 0;
    int8_t u = 0, v = 0;
};

// One image for the converter. stride 0: the row's line size for the width.
// bufferSize is checked for destinations only.
struct ImageDesc {
    uint8_t* data = nullptr;
    std::size_t bufferSize = 0;
    int format = -1;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
    // A destination another thread reads later (a frame of a load): written
    // past the cache where the loops can.
    bool streamed = false;
};

// Catalogue queries, all by row index. Invalid indexes give -1, 0 or "".
int FindPixelFormat(const char* name);   // case-insensitive; -1 when unknown
bool IsValidPixelFormat(int index);      // 0 <= index < 54
const char* PixelFormatFamily(int index);
const char* PixelFormatSubOrder(int index);
const char* PixelFormatName(int index);
int PixelFormatAccessSize(int index);    // 1, 2 or 4
int PixelFormatBitsShown(int index);     // negative for YUV rows
int PixelFormatStorageBits(int index);
int PixelFormatYuvSubOrder(int index);   // -1 for RGB and mono rows
bool IsChipLayerFormat(int index);       // rows 0, 5, 20, 27
// Bytes of a whole image / of one line. 64-bit so that huge sizes cannot wrap.
uint64_t PixelFormatImageSize(int index, uint64_t width, uint64_t height);
uint64_t PixelFormatLineSize(int index, uint64_t width);
// Rows in table order; false past the end.
bool EnumPixelFormat(int index, const char** family, const char** name, const char** subOrder);

// Window format code of the chip's layer format feature (0, 1, 2, 4, 5, 6)
// to its row; -1 for a code without a row.
int WindowFormatToPixelFormat(uint32_t code);
// A command's F= value: window format code, or extended number 100..153.
// -1 when invalid.
int CommandFormatToPixelFormat(uint32_t value);

// Converts src into dst (dst narrowed to src's size); prints the YUV padding
// warnings straight to standard output. Returns the bytes written (the
// destination image size), or 0 when an index is invalid or dst's buffer is
// too small (dst untouched then). With a stride wider than the line size the
// buffer must also reach the end of the last line that stride places.
uint64_t convertImage(const ImageDesc& src, const ImageDesc& dst);

// The same conversion through the bound per-pixel operations only, never a
// specialised loop: the reference that the fast paths must match byte for byte.
uint64_t convertImagePerPixel(const ImageDesc& src, const ImageDesc& dst);

// A whole width x height picture, both sides at their rows' line size:
// convertImage of the two buffers; false where it gives 0.
bool ConvertPicture(const uint8_t* source, std::size_t sourceSize, int srcFormat, uint8_t* dest,
                    std::size_t destSize, int destFormat, uint32_t width, uint32_t height);

// Stores one 0xAARRGGBB value at (x, y) of an image through its row's write
// operation. Outside the image nothing is written; nor when bufferSize is
// given (not 0) and smaller than the image.
void WritePixelARGB(const ImageDesc& image, uint32_t x, uint32_t y, uint32_t argb);

// The catalogue listing of SHOW ?? through the normal output channel.
// Returns false when the user abandoned the page.
bool PrintPixelFormatCatalogue();

}  // namespace display
