// The BMP loader on any bytes: into a destination sized for what the
// probe says (capped), in a format picked from the input. The loader must
// refuse what does not fit and never read or write outside its buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FileInput.h"
#include "display/Conv.h"
#include "display/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string name = fuzzfiles::WriteInput(data, size, ".bmp");
    if (name.empty()) return 0;
    uint32_t width = 0, height = 0;
    const int format = fuzzfiles::PickFormat(data, size);
    std::size_t bytes = 64;
    if (probeImage(name, &width, &height, nullptr) == IFE_OK) {
        const uint64_t need = PixelFormatImageSize(format < 0 ? kFmtARGB8888 : format, width, height);
        bytes = need < fuzzfiles::kMaxDestination ? static_cast<std::size_t>(need) : fuzzfiles::kMaxDestination;
    }
    std::vector<uint8_t> dest(bytes ? bytes : 1);
    loadBmp(name, dest.data(), bytes, format);
    return 0;
}
