/*
 * Measures and pictures how far two RGB images lie apart, with PixelDifference as the common
 * yardstick for both. The bounds come from the panel alone, so the reference must hold at least as
 * many bytes.
 */
#include "panel/PanelCompare.h"

#include <algorithm>
#include <cstdlib>

namespace compose {

namespace {

// The largest of the three channel differences of two pixels.
inline unsigned PixelDifference(const uint8_t* a, const uint8_t* b) {
    unsigned d = 0;
    for (int c = 0; c < 3; ++c) d = std::max<unsigned>(d, static_cast<unsigned>(std::abs(a[c] - b[c])));
    return d;
}

}  // namespace

PanelDifference ComparePanels(const PanelImage& panel, const PanelImage& reference, unsigned tolerance) {
    PanelDifference d;
    // Left and top start one past the last index, so that the first differing pixel pulls them
    // down to its own position.
    d.left = panel.width;
    d.top = panel.height;
    const uint8_t* a = panel.rgb.data();
    const uint8_t* b = reference.rgb.data();
    for (uint32_t y = 0; y < panel.height; ++y)
        for (uint32_t x = 0; x < panel.width; ++x, a += 3, b += 3) {
            const unsigned diff = PixelDifference(a, b);
            // Taken before the tolerance test, so differences within the tolerance count here too.
            d.largest = std::max(d.largest, diff);
            if (diff <= tolerance) continue;
            ++d.differing;
            d.left = std::min(d.left, x);
            d.right = std::max(d.right, x);
            d.top = std::min(d.top, y);
            d.bottom = std::max(d.bottom, y);
        }
    // Without a differing pixel the start values would remain as a false corner.
    if (d.differing == 0) d.left = d.top = 0;
    return d;
}

PanelImage DifferencePicture(const PanelImage& panel, const PanelImage& reference, unsigned tolerance) {
    PanelImage out;
    out.width = panel.width;
    out.height = panel.height;
    out.rgb.resize(panel.rgb.size());
    for (std::size_t i = 0; i + 2 < panel.rgb.size(); i += 3) {
        uint8_t* o = out.rgb.data() + i;
        if (PixelDifference(panel.rgb.data() + i, reference.rgb.data() + i) > tolerance) {
            o[0] = 0xFF, o[1] = 0, o[2] = 0;
        } else {
            // Maps 0 to 191 and 255 to 255, so green and blue stay at 191 or more and a faded
            // pixel cannot look like a red mark.
            for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((panel.rgb[i + c] + 3 * 255) / 4);
        }
    }
    return out;
}

}  // namespace compose
