// The video loader on any bytes as an AVI file: up to four frames from a
// position picked from the input, into a destination sized for them
// (capped), then the same frames in two steps. Broken containers, streams
// and frames must end with an error.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FileInput.h"
#include "display/AviWin.h"
#include "display/Conv.h"
#include "display/ImageFile.h"
#include "platform/VideoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string name = fuzzfiles::WriteInput(data, size, ".avi");
    if (name.empty()) return 0;
    uint32_t width = 0, height = 0;
    display::ImageSizeRecord record;
    if (probeImage(name, &width, &height, &record) != display::IFE_OK) return 0;
    const int format = fuzzfiles::PickFormat(data, size);
    const uint32_t frames = 1 + size % 4;
    const uint32_t first = static_cast<uint32_t>(size % 3);
    const uint64_t need = display::PixelFormatImageSize(format < 0 ? display::kFmtR888BGR : format, width, height) * frames;
    const std::size_t bytes = need < fuzzfiles::kMaxDestination ? static_cast<std::size_t>(need) : fuzzfiles::kMaxDestination;
    std::vector<uint8_t> dest(bytes ? bytes : 1);
    display::loadAvi(name, dest.data(), bytes, format, first, frames);
    // The same frames in two steps, as a streaming load takes them: decoded
    // (or, for frames that stand alone, only found in the index), then read
    // and converted.
    display::AviFrameReader reader;
    if (reader.Open(name, format).code == 0 && reader.frameSize() <= fuzzfiles::kMaxDestination) {
        std::vector<uint8_t> frame(static_cast<std::size_t>(reader.frameSize()));
        display::AviFrameReader::Scratch scratch;
        for (uint32_t k = 0; k < frames; ++k) {
            platform::VideoPicture* picture = nullptr;
            if (reader.Decode(first + k, &picture).code == 0)
                reader.Convert(picture, frame.data(), frame.size(), scratch);
            platform::VideoReleasePicture(picture);
        }
    }
    return 0;
}
