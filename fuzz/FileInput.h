// Fuzz inputs as files: the loaders read files by name, so each input is
// written to one file in the current folder and read back from there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/Conv.h"
#include "display/ImageFile.h"

namespace fuzzfiles {

// Writes the input to "fuzz-input<extension>"; returns its name ("" on failure).
inline std::string WriteInput(const uint8_t* data, std::size_t size, const char* extension) {
    const std::string name = std::string("fuzz-input") + extension;
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) return "";
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok ? name : "";
}

// A destination format picked from the input, so every path (straight into
// the destination, through the converter) is reached.
inline int PickFormat(const uint8_t* data, std::size_t size) {
    static const int kFormats[] = {-1, 0, 5, 19, 20, 25, 27, 32, 43};
    unsigned sum = static_cast<unsigned>(size);
    for (std::size_t i = 0; i < size && i < 64; ++i) sum = sum * 31 + data[i];
    return kFormats[sum % (sizeof kFormats / sizeof kFormats[0])];
}

// Destination buffers are at most this large; a picture that needs more must
// be refused by the loader, never written past the buffer's end.
inline constexpr std::size_t kMaxDestination = 8u << 20;

// One image loader on the input: written to "fuzz-input<extension>", loaded
// into a destination sized for what the probe says (capped at
// kMaxDestination), in a format picked from the input.
inline void LoadImageInput(const uint8_t* data, std::size_t size, const char* extension,
                           int (*load)(const std::string&, uint8_t*, std::size_t, int)) {
    const std::string name = WriteInput(data, size, extension);
    if (name.empty()) return;
    uint32_t width = 0, height = 0;
    const int format = PickFormat(data, size);
    std::size_t bytes = 64;
    if (display::probeImage(name, &width, &height, nullptr) == display::IFE_OK) {
        const uint64_t need = display::PixelFormatImageSize(format < 0 ? display::kFmtARGB8888 : format, width, height);
        bytes = need < kMaxDestination ? static_cast<std::size_t>(need) : kMaxDestination;
    }
    std::vector<uint8_t> dest(bytes ? bytes : 1);
    load(name, dest.data(), bytes, format);
}

}  // namespace fuzzfiles
