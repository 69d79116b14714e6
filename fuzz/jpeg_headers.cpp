// The Motion JPEG frame check on any bytes as a frame's start: it reads
// nothing past the bytes it is given and ends on every input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/JpegHeaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // An exact-size copy, so that a read past the end is caught.
    const std::vector<uint8_t> frame(data + 1, data + size);
    const int width = 8 << (data[0] & 3), height = 8 << ((data[0] >> 2) & 3);
    bool defines = false;
    platform::JpegStandsAlone(frame.data(), frame.size(), width, height, (data[0] & 0x10) != 0, &defines);
    return 0;
}
