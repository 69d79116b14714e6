// The PNG loader on any bytes: into a destination sized for what the
// probe says (capped), in a format picked from the input. The loader must
// refuse what does not fit and never read or write outside its buffers.
#include <cstddef>
#include <cstdint>

#include "FileInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzfiles::LoadImageInput(data, size, ".png", display::loadPng);
    return 0;
}
