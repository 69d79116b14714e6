// Fuzz inputs as files: the loaders read files by name, so each input is
// written to one file in the current folder and read back from there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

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

}  // namespace fuzzfiles
