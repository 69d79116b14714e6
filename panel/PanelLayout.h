// The panel as the composition sees it before any pixel is fetched: its
// size and state, each layer's picture in memory and its window on the
// panel, the PIP effect, alpha and key; and, from that, exactly which bytes
// of display memory and which LUT entries the composition reads.
//
// Panel: HDISP x 8 pixels by VDISP lines. Dark (black) unless the chip is in
// normal power mode (register 04h bits 1..0 = 2) and the panel output is on
// (register 22h bit 0); blank (bit 4) shows black, or white with bit 2.
//
// Layers. Each is a picture in display memory: start address (19 bits),
// colour format (bits 2..0 of its setting register: 0 RGB 8:8:8 as bytes
// B, G, R; 1 RGB 5:6:5 as a little-endian word; 2 8-bit grey; 4, 5 and 6 the
// same 8:8:8 and 5:6:5 pixels and a 3:3:2 byte through the layer's LUT; 3 and
// 7 show black), rotation (bits 4..3, quarter turns clockwise) and a line
// stride of its width x bytes per pixel.
// - Main layer: LUT1; as wide as the panel and as high, or, turned by 90 or
//   270 degrees, VDISP pixels wide and HDISP x 8 lines high in memory.
// - PIP layer: LUT2; PIP_WIDTH x PIP_HEIGHT pixels in memory, shown at
//   (PIP_XSTART, PIP_YSTART), turned like the main layer (so 90 and 270
//   degrees take PIP_HEIGHT x PIP_WIDTH of the panel), cut at the panel edge.
//   It is composed only when the effect shows it with an alpha above 0 and
//   its window starts on the panel.
#pragma once
#include <cstdint>
#include <vector>

#include "panel/ChipView.h"
#include "panel/PanelEffects.h"

namespace compose {

enum : unsigned { F_RGB888 = 0, F_RGB565 = 1, F_MONO8 = 2, F_RGB888_LUT = 4, F_RGB565_LUT = 5, F_RGB332_LUT = 6 };

// Bytes a pixel of a layer format takes in memory; 0 for the unassigned 3 and 7.
unsigned BytesPerPixel(unsigned format);
// "RGB 888", "RGB 565 + LUT", ... as the window commands name the formats.
const char* FormatName(unsigned format);
// True for the formats that go through the layer's LUT.
inline bool UsesLut(unsigned format) { return format >= F_RGB888_LUT && format <= F_RGB332_LUT; }

struct LayerLayout {
    bool shown = false;          // composed at all
    uint32_t start = 0;          // start address
    unsigned format = 0;         // 0..7
    unsigned bytes = 0;          // per pixel; 0 shows black and reads nothing
    unsigned rotation = 0;       // quarter turns clockwise
    uint32_t width = 0;          // the picture in memory, in pixels
    uint32_t height = 0;
    uint32_t x = 0, y = 0;       // the window's top left on the panel
    uint32_t footWidth = 0;      // the window: the picture turned
    uint32_t footHeight = 0;
    uint32_t shownWidth = 0;     // the part of the window on the panel
    uint32_t shownHeight = 0;
    int table = 0;               // its LUT: 0 LUT1, 1 LUT2
};

struct PanelLayout {
    uint32_t width = 0;          // 0 x 0: the panel has no pixels
    uint32_t height = 0;
    bool running = false;        // normal power mode and the panel output on
    bool blank = false;
    bool blankWhite = false;
    bool invert = false;
    bool mono = false;           // a monochrome panel
    LayerLayout main, pip;
    PipEffect effect;            // at the frame the layout was made for
    unsigned effectNumber = 0;   // register 60h bits 2..0
    unsigned ratio = 0;          // register 62h, 64 at most
    bool keyed = false;          // transparency key on
    uint32_t key = 0;            // the key as 00RRGGBBh
    uint32_t keyStored = 0;      // the key at the PIP layer's depth, as a pixel stores it
                                 // (100h: a grey layer and a key that is not grey: never equal)
};

// The layout `effectFrames` panel frames after register 60h was written.
PanelLayout DescribePanel(const ChipView& chip, uint64_t effectFrames);

// A run of display memory.
struct MemoryRange {
    uint32_t start = 0;
    uint32_t length = 0;
};

// The bytes of display memory the composition of `layout` reads: every
// pixel of each shown layer inside the panel, clipped to display memory
// (beyond it every byte reads 0), in address order, overlapping and
// touching runs joined, and runs less than `readThroughGap` bytes apart
// joined with the gap.
std::vector<MemoryRange> MemoryRead(const PanelLayout& layout, uint32_t readThroughGap = 0);

// How many entries of a LUT (from entry 0) the composition reads: 0 when no
// shown layer uses it, 64 for RGB 5:6:5 + LUT (a 6-bit channel indexes it),
// else 256.
uint32_t LutEntriesRead(const PanelLayout& layout, int table);

}  // namespace compose
