// The test-pattern painter: paints one of the 29 patterns into a host
// canvas of 0xAARRGGBB pixels and converts it into the target pixel format.
#pragma once
#include <cstddef>
#include <cstdint>

namespace display {

enum PatternId : int {
    PAT_UBER = 1, PAT_FILL, PAT_GRID, PAT_BARS, PAT_N075R, PAT_N100R, PAT_OLD,
    PAT_FQUAD, PAT_WQUAD, PAT_RQUAD, PAT_GQUAD, PAT_BQUAD, PAT_CQUAD, PAT_MQUAD, PAT_YQUAD, PAT_XQUAD,
    PAT_WHEEL, PAT_SMEAR, PAT_FRUIT, PAT_CHILD, PAT_DOTTE, PAT_HTCH1, PAT_HTCH2,
    PAT_HLINE, PAT_VLINE, PAT_XLINE, PAT_ALPHA, PAT_RAINB, PAT_GRAYS,
};
inline constexpr int kPatternCount = 29;

// Pattern id of a name (ignoring case), or -1.
int FindPatternName(const char* name);
// The name of a pattern id ("UBER", ...), or "" for an unknown id.
const char* PatternName(int pattern);

// The block handed to a painter.
struct PatternParams {
    int pattern = PAT_OLD;
    uint64_t offset = 0;        // scroll position: 0 for the first frame, +G per frame
    int format = -1;            // target format row (the OLD label shows its family)
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t lineWidth = 1;     // GRID border and cross width
    uint32_t* canvas = nullptr; // width x height pixels, row-major, no padding
    uint32_t foreground = 0x00FF00;
    uint32_t background = 0x000000;
    uint32_t alphaMask = 0xFF000000u;  // ORed into every plotted pixel
    uint32_t gridWidth = 100;
    uint32_t gridHeight = 100;
    bool label = false;         // OLD: the format and size labels
};

// Paints the pattern into params.canvas. False for an unknown pattern, a
// size below 2 x 2, or GRID values it cannot draw (box below 2, or a moving
// cross with a line width not below the size); the canvas may then be
// partly painted.
bool PaintPattern(const PatternParams& params);

// Paints into params.canvas and converts it into `picture` (params.format,
// the format's own line size, `pictureSize` bytes available). False when
// painting or the conversion fails.
bool PaintFrame(const PatternParams& params, uint8_t* picture, std::size_t pictureSize);

}  // namespace display
