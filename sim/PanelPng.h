// Pictures of the panel as PNG files.
#pragma once
#include <string>

#include "panel/PanelPng.h"
#include "sim/PanelFeed.h"

namespace sim {

// Writes `image` (at least 1 x 1) as an 8-bit RGB PNG file at `path`,
// atomically: into a temporary file in the same folder, which then replaces
// `path`, so a reader sees the old picture or the new one, never a part.
// The file gets `mode` (permission bits). On failure nothing is left behind
// and `*error` says why.
bool WritePanelPng(const PanelImage& image, const std::string& path, unsigned mode, std::string* error);

// The guard of the pictures' temporary files (compose::TemporaryFileGuard):
// the program hands in its own, which removes a file if a signal ends VORN
// before the picture is complete. Set before the panel's thread starts.
void SetTemporaryFileGuard(compose::TemporaryFileGuard guard);

}  // namespace sim
