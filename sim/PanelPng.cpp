#include "sim/PanelPng.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "panel/PanelPng.h"

namespace sim {

namespace {

TemporaryFileGuard g_guard;

int PlainTemporary(const std::string& pattern, std::string& name, int& guard) {
    guard = -1;
    name = pattern;
    return mkstemp(name.data());
}

}  // namespace

bool WritePanelPng(const PanelImage& image, const std::string& path, unsigned mode, std::string* error) {
    if (image.width == 0 || image.height == 0 || image.rgb.size() < std::size_t{image.width} * image.height * 3) {
        *error = "the panel has no pixels";
        return false;
    }
    std::string temp;
    int guard = -1;
    const int fd = (g_guard.create ? g_guard.create : PlainTemporary)(compose::TemporaryPanelPattern(path), temp, guard);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    const bool written = compose::FinishPanelPng(fd, temp, image, path, mode, error);  // renamed or removed
    if (g_guard.release) g_guard.release(guard);
    return written;
}

void SetTemporaryFileGuard(TemporaryFileGuard guard) { g_guard = guard; }

}  // namespace sim
