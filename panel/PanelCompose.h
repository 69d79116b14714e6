// What the panel shows: the main and PIP layers composed as the chip scans
// them out, from the chip's state alone (panel/ChipView.h), laid out as
// panel/PanelLayout.h describes. Bytes beyond display memory read 0, also
// those of a pixel that straddles its end (its bytes inside are read).
//
// Rotation: the picture in memory appears on the panel turned clockwise:
// at 90 degrees the first line of the picture is the panel's right-hand
// column, read top to bottom.
//
// LUT formats: each colour channel of a 8:8:8 or 5:6:5 pixel indexes the
// table and takes that channel of the entry (red from LUT[r].red, green from
// LUT[g].green, blue from LUT[b].blue); a 3:3:2 byte takes the whole entry.
// So the default tables show 24 and 16 bpp + LUT exactly like RGB 8:8:8 and
// RGB 5:6:5, and 8 bpp + LUT like 3:3:2 widened by bit repetition.
// 5- and 6-bit channels without a LUT are widened by bit repetition too.
//
// Monochrome panel (register 20h bit 3 clear): every pixel is a grey level:
// the byte itself for 8-bit grey, the low byte (blue) of the LUT entry for
// 8 bpp + LUT, the luminance (299 R + 587 G + 114 B) / 1000 otherwise.
//
// PIP over main: PIP pixels equal to the key colour (register 64h bit 0 on)
// show the main layer; the comparison is made on the pixel as stored, at the
// layer's depth, before the LUT: 8:8:8 against the whole key, 5:6:5 against
// the top 5, 6 and 5 bits of key red, green and blue, 3:3:2 against the top
// 3, 3 and 2 bits, 8-bit grey y against a key of y, y, y. Other pixels are
// blended: (PIP x alpha + main x (64 - alpha) + 32) / 64 per channel, alpha
// being the ratio of register 62h (above 64 counts as 64) as the blink/fade
// effect shapes it (panel/PanelEffects.h).
//
// Last, register 22h: invert (bit 1) turns every channel c into 255 - c;
// blank (bit 4) shows black, or white when bit 2 is set, over everything.
#pragma once
#include <cstdint>
#include <vector>

#include "panel/ChipView.h"

namespace compose {

// A picture of the panel: RGB 8:8:8, three bytes a pixel, top line first.
struct PanelImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;

    bool operator==(const PanelImage&) const = default;
    // The pixel at (x, y) as 00RRGGBBh.
    uint32_t At(uint32_t x, uint32_t y) const;
};

// Panel width and height from the display period registers.
void PanelSize(const ChipView& chip, uint32_t* width, uint32_t* height);

// Composes the panel `effectFrames` panel frames after register 60h was
// last written (the blink/fade phase). `out` keeps its buffer between calls.
void ComposePanel(const ChipView& chip, uint64_t effectFrames, PanelImage* out);

}  // namespace compose
