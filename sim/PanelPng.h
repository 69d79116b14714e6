// Pictures of the panel as PNG files.
#pragma once
#include <string>

#include "sim/PanelFeed.h"

namespace sim {

// Writes `image` (at least 1 x 1) as an 8-bit RGB PNG file at `path`,
// atomically: into a temporary file in the same folder, which then replaces
// `path`, so a reader sees the old picture or the new one, never a part.
// The file gets `mode` (permission bits). On failure nothing is left behind
// and `*error` says why.
bool WritePanelPng(const PanelImage& image, const std::string& path, unsigned mode, std::string* error);

// How the temporary file of a picture is made and given back: by default
// mkstemp, unguarded; the program hands in its guard, which removes the
// file if a signal ends VORN before the picture is complete. `create` is
// mkstemp's counterpart (the descriptor, or -1 with errno) and gives the
// guard that `release` takes once the file is renamed or removed. Set
// before the panel's thread starts.
struct TemporaryFileGuard {
    int (*create)(const std::string& pattern, std::string& name, int& guard) = nullptr;
    void (*release)(int guard) = nullptr;
};
void SetTemporaryFileGuard(TemporaryFileGuard guard);

}  // namespace sim
