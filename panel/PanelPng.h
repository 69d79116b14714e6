// Panel pictures as PNG files: one encoding (8-bit RGB, fast compression,
// the Sub filter) for every writer, so the same picture gives the same
// bytes whoever writes it.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "panel/PanelCompose.h"

namespace compose {

// Encodes `image` (at least 1 x 1) into `file`. False with the reason in
// `why` (at most `whySize` bytes) when libpng fails.
bool EncodePanelPng(std::FILE* file, const PanelImage& image, char* why, std::size_t whySize);

// How a picture's temporary file is made and given back: by default
// mkstemp, unguarded; a program passes its guard, which removes the file if
// a signal ends the program before the picture is complete. `create` is
// mkstemp's counterpart (the descriptor, or -1 with errno) and gives the
// guard that `release` takes once the file is renamed or removed.
struct TemporaryFileGuard {
    int (*create)(const std::string& pattern, std::string& name, int& guard) = nullptr;
    void (*release)(int guard) = nullptr;
};

// Writes `image` as a PNG file at `path`, atomically: into a temporary file
// in the same folder, which then replaces `path`, so a reader sees the old
// picture or the new one, never a part. The file gets `mode` (permission
// bits). On failure nothing is left behind and `*error` says why.
bool WritePanelPng(const PanelImage& image, const std::string& path, unsigned mode, std::string* error,
                   const TemporaryFileGuard& guard = {});

}  // namespace compose
