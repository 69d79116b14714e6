#include "sim/PanelPng.h"

#include <string>

namespace sim {

namespace {

compose::TemporaryFileGuard g_guard;

}  // namespace

bool WritePanelPng(const PanelImage& image, const std::string& path, unsigned mode, std::string* error) {
    if (image.width == 0 || image.height == 0 || image.rgb.size() < std::size_t{image.width} * image.height * 3) {
        *error = "the panel has no pixels";
        return false;
    }
    return compose::WritePanelPng(image, path, mode, error, g_guard);
}

void SetTemporaryFileGuard(compose::TemporaryFileGuard guard) { g_guard = guard; }

}  // namespace sim
