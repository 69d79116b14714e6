// The format table and the catalogue queries.
#include <cctype>
#include <cstdint>

#include "display/Conv.h"
#include "display/PixelOps.h"

namespace display {

// Keeps one row per pixel format and answers queries about it: lookup by name, single properties,
// and the bytes a line or a whole image takes. The row's position is the format number used by the
// kFmt constants and by every function here, so rows must not be moved or inserted without
// changing those numbers too. The queries that read the table check the number first, which keeps
// the empty closing row out of reach. Both size functions calculate in 128 bits and narrow the
// result at the end, mostly through a shared line calculation.
const PixelFormatInfo kPixelFormatTable[kPixelFormatCount + 1] = {
    {1, -1, 8, 8, "RGB 3:3:2", "RGB", "R332.RGB"},
    {1, -1, 12, 12, "RGB 4:4:4", "GB-R", "R444.GB-R"},
    {1, -1, 12, 16, "RGB 4:4:4", "GB-xR", "R444.GB-xR"},
    {1, -1, 12, 16, "RGB 4:4:4", "GB-Rx", "R444.GB-Rx"},
    {2, -1, 15, 16, "RGB 5:5:5", "xRGB", "R555.xRGB"},
    {2, -1, 16, 16, "RGB 5:6:5", "RGB", "R565.RGB"},
    {1, -1, 16, 16, "RGB 5:6:5", "RG-gB", "R565.RG-gB"},
    {1, -1, 16, 16, "RGB 5:6:5", "gB-RG", "R565.gB-RG"},
    {1, -1, 18, 18, "RGB 6:6:6", "RG-gB-b", "R666.RG-gB-b"},
    {1, -1, 18, 24, "RGB 6:6:6", "Rx-Gx-Bx", "R666.Rx-Gx-Bx"},
    {2, -1, 18, 24, "RGB 6:6:6", "RxGx-Bx", "R666.RxGx-Bx"},
    {1, -1, 18, 24, "RGB 6:6:6", "xR-rG-gB", "R666.xR-rG-gB"},
    {1, -1, 18, 32, "RGB 6:6:6", "x-Rx-Gx-Bx", "R666.x-Rx-Gx-Bx"},
    {2, -1, 18, 32, "RGB 6:6:6", "xRx-GxBx", "R666.xRx-GxBx"},
    {4, -1, 18, 32, "RGB 6:6:6", "xRxGxBx", "R666.xRxGxBx"},
    {4, -1, 24, 32, "RGB 8:8:8", "xRGB", "R888.xRGB"},
    {1, -1, 24, 32, "RGB 8:8:8", "B-G-R-x", "R888.B-G-R-x"},
    {2, -1, 24, 32, "RGB 8:8:8", "xR-GB", "R888.xR-GB"},
    {1, -1, 24, 32, "RGB 8:8:8", "x-R-G-B", "R888.x-R-G-B"},
    {1, -1, 24, 24, "RGB 8:8:8", "R-G-B", "R888.R-G-B"},
    {1, -1, 24, 24, "RGB 8:8:8", "B-G-R", "R888.B-G-R"},
    {2, -1, 24, 24, "RGB 8:8:8", "RG-B", "R888.RG-B"},
    {2, -1, 16, 16, "aRGB 1:5:5:5", "ARGB", "ARGB1555.ARGB"},
    {2, -1, 16, 16, "aRGB 4:4:4:4", "ARGB", "ARGB4444.ARGB"},
    {4, -1, 24, 32, "aRGB 8:5:6:5", "ARGB", "ARGB8565.ARxGxBx"},
    {4, -1, 32, 32, "aRGB 8:8:8:8", "ARGB", "ARGB8888.ARGB"},
    {4, -1, 32, 32, "aRGB 8:8:8:8", "RGBA", "RGBA8888.RGBA"},
    {1, -1, 8, 8, "MONO 8BPP", "n0", "M8.n0"},
    {1, 0, -12, 12, "YUV 4:1:1", "U-Y0-V-Y1-Y2-Y3", "Y411.U-Y0-V-Y1-Y2-Y3"},
    {1, 1, -12, 12, "YUV 4:1:1", "V-Y0-U-Y1-Y2-Y3", "Y411.V-Y0-U-Y1-Y2-Y3"},
    {1, 2, -12, 12, "YUV 4:1:1", "Y0-U-Y1-V-Y3-Y2", "Y411.Y0-U-Y1-V-Y3-Y2"},
    {1, 3, -12, 12, "YUV 4:1:1", "Y0-V-Y1-U-Y3-Y2", "Y411.Y0-V-Y1-U-Y3-Y2"},
    {2, 0, -16, 16, "YUV 4:2:2", "UY-VY", "Y422.UY-VY"},
    {2, 1, -16, 16, "YUV 4:2:2", "VY-UY", "Y422.VY-UY"},
    {2, 2, -16, 16, "YUV 4:2:2", "YU-YV", "Y422.YU-YV"},
    {2, 3, -16, 16, "YUV 4:2:2", "YV-YU", "Y422.YV-YU"},
    {2, 4, -16, 16, "YUV 4:2:2", "Y1Y0@VU", "Y422.Y1Y0@VU"},
    {1, 0, -16, 16, "YUV 4:2:2", "Y-U-Y-V", "Y422.Y-U-Y-V"},
    {1, 1, -16, 16, "YUV 4:2:2", "Y-V-Y-U", "Y422.Y-V-Y-U"},
    {1, 2, -16, 16, "YUV 4:2:2", "U-Y-V-Y", "Y422.U-Y-V-Y"},
    {1, 3, -16, 16, "YUV 4:2:2", "V-Y-U-Y", "Y422.V-Y-U-Y"},
    {2, 0, -12, 12, "YUV 4:2:0", "YU-YV+Y1Y0-Y3Y2", "Y420.YU-YV+Y1Y0-Y3Y2"},
    {2, 10, -12, 12, "YUV 4:2:0", "Y1Y0-Y3Y2@VU", "Y420.Y1Y0-Y3Y2@VU"},
    {1, 0, -12, 12, "YUV 4:2:0", "U-Y-V-Y+Y0-Y1-Y2-Y3", "Y420.U-Y-V-Y+Y0-Y1-Y2-Y3"},
    {1, 1, -12, 12, "YUV 4:2:0", "U-Y-V-Y+Y1-Y0-Y3-Y2", "Y420.U-Y-V-Y+Y1-Y0-Y3-Y2"},
    {1, 2, -12, 12, "YUV 4:2:0", "V-Y-U-Y+Y0-Y1-Y2-Y3", "Y420.V-Y-U-Y+Y0-Y1-Y2-Y3"},
    {1, 3, -12, 12, "YUV 4:2:0", "V-Y-U-Y+Y1-Y0-Y3-Y2", "Y420.V-Y-U-Y+Y1-Y0-Y3-Y2"},
    {1, 4, -12, 12, "YUV 4:2:0", "Y-U-Y-V+Y0-Y1-Y2-Y3", "Y420.Y-U-Y-V+Y0-Y1-Y2-Y3"},
    {1, 5, -12, 12, "YUV 4:2:0", "Y-U-Y-V+Y1-Y0-Y3-Y2", "Y420.Y-U-Y-V+Y1-Y0-Y3-Y2"},
    {1, 6, -12, 12, "YUV 4:2:0", "Y-V-Y-U+Y0-Y1-Y2-Y3", "Y420.Y-V-Y-U+Y0-Y1-Y2-Y3"},
    {1, 7, -12, 12, "YUV 4:2:0", "Y-V-Y-U+Y1-Y0-Y3-Y2", "Y420.Y-V-Y-U+Y1-Y0-Y3-Y2"},
    {1, 8, -12, 12, "YUV 4:2:0", "U-Y-Y+V-Y-Y", "Y420.U-Y-Y+V-Y-Y"},
    {2, 9, -12, 12, "YUV 4:2:0", "UY-Y+VY-Y", "Y420.UY-Y+VY-Y"},
    {1, 11, -12, 12, "YUV 4:2:0", "U01-Y-Y+V01-Y-Y", "Y420.U01-Y-Y+V01-Y-Y"},
    {0, -1, 0, 0, "", "", ""},
};

// The closing row's own number, kPixelFormatCount, is already rejected.
bool IsValidPixelFormat(int index) { return index >= 0 && index < kPixelFormatCount; }

// Compares full names without regard to case and returns the first matching row, or -1 for null or
// an unknown name.
int FindPixelFormat(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kPixelFormatCount; ++i) {
        const char* a = kPixelFormatTable[i].name;
        const char* b = name;
        // Testing only *a is enough: if the given name ends first, its zero byte differs from *a
        // and stops the loop. The casts matter because tolower is undefined for negative char
        // values.
        while (*a && std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b))) {
            ++a;
            ++b;
        }
        // Both strings must have ended, so a mere prefix such as "R565" does not match "R565.RGB".
        if (!*a && !*b) return i;
    }
    return -1;
}

// An invalid number gives "" rather than null; PaintOld relies on this, as it takes strlen of the
// family and its format may be the default -1.
const char* PixelFormatFamily(int index) { return IsValidPixelFormat(index) ? kPixelFormatTable[index].family : ""; }
const char* PixelFormatSubOrder(int index) { return IsValidPixelFormat(index) ? kPixelFormatTable[index].subOrder : ""; }
const char* PixelFormatName(int index) { return IsValidPixelFormat(index) ? kPixelFormatTable[index].name : ""; }
int PixelFormatAccessSize(int index) { return IsValidPixelFormat(index) ? kPixelFormatTable[index].accessSize : 0; }
// Negative for the YUV rows, so it cannot serve as a size; the storage bits are the positive
// figure.
int PixelFormatBitsShown(int index) { return IsValidPixelFormat(index) ? kPixelFormatTable[index].bitsShown : 0; }
int PixelFormatStorageBits(int index) { return IsValidPixelFormat(index) ? kPixelFormatTable[index].storageBits : 0; }
// RGB and mono rows also hold -1, so this result does not tell them from an invalid number.
int PixelFormatYuvSubOrder(int index) { return IsValidPixelFormat(index) ? kPixelFormatTable[index].yuvSubOrder : -1; }

// These are the same four formats that WindowFormatToPixelFormat can return.
bool IsChipLayerFormat(int index) {
    return index == kFmtR332 || index == kFmtR565 || index == kFmtR888BGR || index == kFmtM8;
}

namespace {

using Wide = unsigned __int128;

// Clamps to the largest 64-bit value where a plain cast would drop the high bits.
uint64_t Saturate(Wide v) { return v > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(v); }

// Reads the table unchecked, so callers validate the index first.
Wide LineBytes(int index, Wide w) {
    const Wide evenW = w + (w & 1);
    switch (FamilyOf(index)) {
    // Four pixels share 6 bytes and a partial group counts in full: width 5 gives 2 groups, 12
    // bytes.
    case YUV_411: return ((w + 3) >> 2) * 6;
    // Width 5 is rounded to 6: 12 bytes packed, but 6 for the planar format, whose line counts one
    // byte per pixel.
    case YUV_422: return index == kFmtY422Planar ? evenW : evenW * 2;
    // Width 5 gives 6 bytes planar, or 9 packed at 1.5 bytes per pixel.
    case YUV_420: return index == kFmtY420Planar ? evenW : (evenW * 3) >> 1;
    case YUV_NONE: break;
    }
    if (index == kFmtR444Packed) return (w * 3 + 1) / 2;           // (int)(1.5w + 0.5)
    if (index == kFmtR666Packed) return (w * 9 + 3) / 4;           // (int)(2.25w + 0.75)
    // An odd width gets one padding byte, which keeps the line length even: 5 pixels take 16
    // bytes.
    if (IsSwappedRow(index)) return w * 3 + (w & 1);
    return w * static_cast<unsigned>(kPixelFormatTable[index].storageBits) / 8;
}

}  // namespace

uint64_t PixelFormatLineSize(int index, uint64_t width) {
    return IsValidPixelFormat(index) ? Saturate(LineBytes(index, width)) : 0;
}

uint64_t PixelFormatImageSize(int index, uint64_t width, uint64_t height) {
    if (!IsValidPixelFormat(index)) return 0;
    const Wide w = width, h = height;
    // Rounded up once for the whole image, not per line: 2 x 2 pixels take 9 bytes, although two
    // separate lines of 5 would make 10.
    if (index == kFmtR666Packed) return Saturate((w * h * 9 + 3) / 4);  // (int)(2.25wh + 0.75)
    // Needs its own case because the planar line size covers only half of the data; 3 x 2 pixels
    // take 2 * 4 * 2 = 16 bytes.
    if (index == kFmtY422Planar) return Saturate(h * (w + (w & 1)) * 2);
    // Height is rounded up to even as well: 5 x 3 pixels take 4 * 9 = 36 bytes.
    if (FamilyOf(index) == YUV_420) return Saturate((h + (h & 1)) * (((w + (w & 1)) * 3) >> 1));
    return Saturate(h * LineBytes(index, w));
}

// Each output pointer may be null, and none is written when the index is invalid.
bool EnumPixelFormat(int index, const char** family, const char** name, const char** subOrder) {
    if (!IsValidPixelFormat(index)) return false;
    if (family) *family = kPixelFormatTable[index].family;
    if (name) *name = kPixelFormatTable[index].name;
    if (subOrder) *subOrder = kPixelFormatTable[index].subOrder;
    return true;
}

int WindowFormatToPixelFormat(uint32_t code) {
    switch (code) {
    case 0:
    case 4: return kFmtR888BGR;  // "RGB 888", "RGB 888 + LUT"
    case 1:
    case 5: return kFmtR565;     // "RGB 565", "RGB 565 + LUT"
    case 2: return kFmtM8;       // "8-bit Mono"
    case 6: return kFmtR332;     // "RGB 332 + LUT"
    default: return -1;
    }
}

int CommandFormatToPixelFormat(uint32_t value) {
    // Values from the base upwards carry a row number directly, the base itself meaning row 0.
    // Subtracting before the comparison avoids forming a sum that could overflow; smaller values
    // are window codes.
    if (value >= static_cast<uint32_t>(kExtendedFormatBase))
        return value - kExtendedFormatBase < static_cast<uint32_t>(kPixelFormatCount)
                   ? static_cast<int>(value - kExtendedFormatBase)
                   : -1;
    return WindowFormatToPixelFormat(value);
}

}  // namespace display
