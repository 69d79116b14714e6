// Comparing a panel picture with a reference picture of the same size, pixel
// by pixel and channel by channel, with a tolerance: a pixel differs when
// any of its channels is more than `tolerance` away from the reference.
#pragma once
#include <cstdint>

#include "panel/PanelCompose.h"

namespace compose {

struct PanelDifference {
    uint32_t differing = 0;  // pixels that differ
    unsigned largest = 0;    // the largest channel difference of any pixel (0..255)
    // The smallest rectangle holding every differing pixel, edges included
    // (meaningful when `differing` is not 0).
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
};

// `panel` and `reference` must be of the same size.
PanelDifference ComparePanels(const PanelImage& panel, const PanelImage& reference, unsigned tolerance);

// A picture of where they differ: differing pixels red (FF0000h), the
// others the panel's own pixel faded towards white, (c + 3 x 255) / 4, so
// the picture can still be recognised under the marks.
PanelImage DifferencePicture(const PanelImage& panel, const PanelImage& reference, unsigned tolerance);

}  // namespace compose
