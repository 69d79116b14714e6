// PNG files through libpng. Reading gives 24-bit RGB (red, green, blue per
// pixel) or 8-bit grey, whatever the file's own depth, palette or alpha
// (alpha is dropped); writing takes the same two layouts. Every libpng
// failure comes back as false with a reason, never as a jump past the caller.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct PngImage {
    uint32_t width = 0;
    uint32_t height = 0;
    bool grey = false;          // 1 byte per pixel, else 3 (R, G, B)
    std::vector<uint8_t> pixels; // rows top first, no padding
};

// Reads only the header: width, height and whether the picture is grey.
// False with `reason` when the file cannot be opened or is no PNG.
bool PngReadSize(const std::string& path, uint32_t& width, uint32_t& height, std::string& reason);

// Reads the whole picture as RGB (grey, palette and 16-bit files are
// expanded or scaled to 8-bit RGB; alpha is dropped). Pictures whose decoded
// size, or whose decoder row buffers (16 bytes a pixel of width), would exceed
// `maxBytes` are refused from the header, before any row or pixel buffer is
// allocated (`tooLarge` is then set). Reading the size allocates no row.
bool PngRead(const std::string& path, uint64_t maxBytes, PngImage& image, bool& tooLarge, std::string& reason);

// Writes `pixels` (rows top first, 3 bytes RGB or 1 byte grey per pixel),
// replacing an existing regular file. `notOpened` tells a file that could not
// be opened (or is no regular file) from a failed write.
bool PngWrite(const std::string& path, uint32_t width, uint32_t height, bool grey, const uint8_t* pixels,
              bool& notOpened, std::string& reason);

}  // namespace platform
