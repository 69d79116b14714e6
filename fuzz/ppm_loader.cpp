// The netpbm loaders on any bytes: each input as a PPM and as a PGM file,
// into a destination sized for what the probe says (capped), in a format
// picked from the input. The loaders must refuse what does not fit and never
// read or write outside their buffers.
#include <cstddef>
#include <cstdint>

#include "FileInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzfiles::LoadImageInput(data, size, ".ppm", display::loadPpm);
    fuzzfiles::LoadImageInput(data, size, ".pgm", display::loadPgm);
    return 0;
}
