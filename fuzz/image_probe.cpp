// The header probe on any bytes, as a BMP, PPM, PNG, video or PGM file (the
// first byte picks the kind, the rest is the file).
#include <cstddef>
#include <cstdint>

#include "FileInput.h"
#include "display/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const char* const kExtensions[] = {".bmp", ".ppm", ".png", ".avi", ".pgm"};
    const std::string name = fuzzfiles::WriteInput(data + 1, size - 1, kExtensions[data[0] % 5]);
    if (name.empty()) return 0;
    uint32_t width = 0, height = 0;
    display::ImageSizeRecord record;
    probeImage(name, &width, &height, &record);
    return 0;
}
