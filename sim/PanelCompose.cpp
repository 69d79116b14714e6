/*
 * Draws one picture of the panel from a chip state into an RGB buffer. Register settings become a
 * Layer, a start address with signed steps, so that one fetch loop serves each rotation. The main
 * layer is written first and covers the whole panel, then the PIP layer is blended over it in
 * place, and inversion comes last so that it affects both. Nothing is remembered between calls
 * except the caller's buffer; the blink and fade phase is worked out afresh from the time passed
 * in.
 */
#include "sim/PanelCompose.h"

#include <algorithm>
#include <cstring>

#include "sim/PanelEffects.h"

namespace sim {

namespace {

enum : uint8_t {
    POWER_SAVE = 0x04, PANEL_SET = 0x20, DISP_SET = 0x22, HDISP = 0x24, VDISP = 0x28,
    MAIN_SET = 0x40, MAIN_SADDR_0 = 0x42, MAIN_SADDR_1 = 0x44,
    PIP_SET = 0x50, PIP_SADDR_0 = 0x52, PIP_SADDR_1 = 0x54, PIP_WIDTH = 0x56, PIP_HEIGHT = 0x58,
    PIP_XSTART = 0x5A, PIP_YSTART = 0x5C, TRANS = 0x64, KEY_0 = 0x66, KEY_1 = 0x68,
};

constexpr uint16_t kColorPanel = 0x0008;  // PANEL_SET
constexpr uint16_t kPanelOutput = 0x0001; // DISP_SET
constexpr uint16_t kInvert = 0x0002;      // DISP_SET
constexpr uint16_t kBlankWhite = 0x0004;  // DISP_SET
constexpr uint16_t kBlank = 0x0010;       // DISP_SET
constexpr uint16_t kNormalPower = 2;      // POWER_SAVE bits 1..0

enum : unsigned { F_RGB888 = 0, F_RGB565 = 1, F_MONO8 = 2, F_RGB888_LUT = 4, F_RGB565_LUT = 5, F_RGB332_LUT = 6 };

// A result of 0 also makes the stride and steps in MakeLayer 0; FetchRun then fills with black
// without touching display memory.
unsigned BytesPerPixel(unsigned format) {
    switch (format) {
        case F_RGB888: case F_RGB888_LUT: return 3;
        case F_RGB565: case F_RGB565_LUT: return 2;
        case F_MONO8: case F_RGB332_LUT: return 1;
        default: return 0;  // unassigned: no pixels
    }
}

// Copying the top bits into the gap keeps both ends exact: 31 becomes 255, 0 stays 0, and 16
// becomes 128 + 4 = 132.
inline uint8_t Widen5(unsigned v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
inline uint8_t Widen6(unsigned v) { return static_cast<uint8_t>(v << 2 | v >> 4); }
// The weights add up to 1000, so a grey input comes back unchanged and the result cannot exceed
// 255.
inline uint8_t Luminance(unsigned r, unsigned g, unsigned b) {
    return static_cast<uint8_t>((299 * r + 587 * g + 114 * b) / 1000);
}

// One layer as the scan-out walks it: the address of the pixel shown at the
// top left of its footprint and the address steps to the right and down.
struct Layer {
    // Both pointers borrow from the ChipState given to MakeLayer, so a Layer must not outlive that
    // state.
    const uint8_t* memory = nullptr;
    const uint8_t* lut = nullptr;  // entries B, G, R, 0
    unsigned format = 0;
    unsigned bytes = 0;            // per pixel; 0 shows black
    int64_t origin = 0;
    int64_t stepX = 0;
    int64_t stepY = 0;
    uint32_t footWidth = 0;        // footprint on the panel
    uint32_t footHeight = 0;
    bool mono = false;             // monochrome panel
    bool keyed = false;            // transparency key on
    uint32_t key = 0;              // the key colour at the layer's depth, as the pixel stores it
};

// `width` and `height` are those of the picture in memory, before rotation; `table` picks the LUT,
// 0 for main and 1 for PIP. The key fields stay off until the caller sets them.
Layer MakeLayer(const ChipState& state, uint16_t setting, uint32_t start, uint32_t width, uint32_t height,
                int table) {
    Layer l;
    l.memory = state.memory.data();
    l.lut = state.lut[table].data();
    l.format = setting & 7u;
    l.bytes = BytesPerPixel(l.format);
    const unsigned rotation = (setting >> 3) & 3u;
    // Rotations 1 and 3 are the quarter turns, the ones that swap width and height on the panel.
    const bool turned = rotation & 1u;
    // The picture in memory, then the footprint it takes on the panel.
    const int64_t w = width, h = height, b = l.bytes, stride = w * b;
    l.footWidth = turned ? height : width;
    l.footHeight = turned ? width : height;
    // Take a 4 x 2 picture of one-byte pixels at address 0. At 90 degrees the origin is 4 and the
    // steps are -4 and 1, so the top panel line reads addresses 4, 0 and the next 5, 1. At 180
    // degrees the origin is 7, the last pixel; at 270 it is 3, the end of the first line.
    switch (rotation) {
        case 0: l.origin = start; l.stepX = b; l.stepY = stride; break;
        case 1: l.origin = start + (h - 1) * stride; l.stepX = -stride; l.stepY = b; break;
        case 2: l.origin = start + (h - 1) * stride + (w - 1) * b; l.stepX = -b; l.stepY = -stride; break;
        default: l.origin = start + (w - 1) * b; l.stepX = stride; l.stepY = -b; break;
    }
    l.mono = !(StateRegister(state, PANEL_SET) & kColorPanel);
    return l;
}

// The stored form of the key colour at the layer's depth.
uint32_t KeyAtDepth(unsigned format, uint32_t r, uint32_t g, uint32_t b) {
    switch (format) {
        case F_RGB565: case F_RGB565_LUT: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        case F_RGB332_LUT: return (r >> 5) << 5 | (g >> 5) << 2 | b >> 6;
        // 100h is outside the range of a byte, so a coloured key matches no grey pixel.
        case F_MONO8: return (r == g && g == b) ? r : 0x100;  // only a grey key can match
        default: return r << 16 | g << 8 | b;
    }
}

// Decodes one pixel from its stored bytes; `*raw` receives the stored value.
template <unsigned F>
inline void Decode(const Layer& l, const uint8_t* p, uint8_t* rgb, uint32_t* raw) {
    unsigned r = 0, g = 0, b = 0;
    if constexpr (F == F_RGB888 || F == F_RGB888_LUT) {
        *raw = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        r = p[2], g = p[1], b = p[0];
        // The raw value is already stored, so replacing the channels here leaves the key
        // comparison on the pixel's own bytes.
        if constexpr (F == F_RGB888_LUT) r = l.lut[r * 4 + 2], g = l.lut[g * 4 + 1], b = l.lut[b * 4];
    } else if constexpr (F == F_RGB565 || F == F_RGB565_LUT) {
        const unsigned v = static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8;
        *raw = v;
        const unsigned r5 = v >> 11, g6 = (v >> 5) & 0x3F, b5 = v & 0x1F;
        if constexpr (F == F_RGB565) {
            r = Widen5(r5), g = Widen6(g6), b = Widen5(b5);
        } else {
            // The channels index the table unwidened, so red and blue reach entries 0 to 31 and
            // green 0 to 63.
            r = l.lut[r5 * 4 + 2], g = l.lut[g6 * 4 + 1], b = l.lut[b5 * 4];
        }
    } else if constexpr (F == F_MONO8) {
        *raw = p[0];
        r = g = b = p[0];
    } else {  // F_RGB332_LUT
        *raw = p[0];
        const uint8_t* e = l.lut + p[0] * 4u;
        // This return skips the luminance step below, which would otherwise mix the three channels
        // of the entry.
        if (l.mono) {
            rgb[0] = rgb[1] = rgb[2] = e[0];  // a grey level in the low byte
            return;
        }
        r = e[2], g = e[1], b = e[0];
    }
    if (F != F_MONO8 && l.mono) r = g = b = Luminance(r, g, b);
    rgb[0] = static_cast<uint8_t>(r);
    rgb[1] = static_cast<uint8_t>(g);
    rgb[2] = static_cast<uint8_t>(b);
}

// `count` pixels of one panel line from `address` on; `hidden[i]` is set for
// pixels equal to the key (when `hidden` is given and the key is on).
template <unsigned F>
void FetchRunAs(const Layer& l, int64_t address, uint32_t count, uint8_t* rgb, uint8_t* hidden) {
    // A pixel outside memory is decoded from these zeros like any other, so a LUT format shows
    // entry 0 for it, and it matches a key of 0.
    static const uint8_t kZero[4] = {0, 0, 0, 0};
    // `count` must not be 0, or count - 1 wraps around; FetchRun returns early for that case.
    const int64_t last = address + static_cast<int64_t>(count - 1) * l.stepX;
    const int64_t limit = static_cast<int64_t>(kDisplayMemorySize) - l.bytes;
    // Addresses change by a constant step, so if both ends of the run fit, everything between does
    // too, and the check for each pixel can be skipped. `limit` leaves room for a whole pixel; one
    // that straddles the end reads entirely as 0.
    const bool inside = std::min(address, last) >= 0 && std::max(address, last) <= limit;
    const bool keyed = hidden && l.keyed;
    uint32_t raw = 0;
    for (uint32_t i = 0; i < count; ++i, address += l.stepX, rgb += 3) {
        const uint8_t* p = (inside || (address >= 0 && address <= limit)) ? l.memory + address : kZero;
        Decode<F>(l, p, rgb, &raw);
        if (keyed) hidden[i] = raw == l.key;
    }
}

// The format is chosen once per run, which keeps the switch out of the pixel loop.
void FetchRun(const Layer& l, int64_t address, uint32_t count, uint8_t* rgb, uint8_t* hidden) {
    if (count == 0) return;
    switch (l.format) {
        case F_RGB888: FetchRunAs<F_RGB888>(l, address, count, rgb, hidden); return;
        case F_RGB565: FetchRunAs<F_RGB565>(l, address, count, rgb, hidden); return;
        case F_MONO8: FetchRunAs<F_MONO8>(l, address, count, rgb, hidden); return;
        case F_RGB888_LUT: FetchRunAs<F_RGB888_LUT>(l, address, count, rgb, hidden); return;
        case F_RGB565_LUT: FetchRunAs<F_RGB565_LUT>(l, address, count, rgb, hidden); return;
        case F_RGB332_LUT: FetchRunAs<F_RGB332_LUT>(l, address, count, rgb, hidden); return;
        default:
            std::memset(rgb, 0, count * 3u);
            // Unassigned formats have no stored value to compare, so their black pixels cover the
            // main layer even when the key is black.
            if (hidden) std::memset(hidden, 0, count);
            return;
    }
}

// The low register gives 16 bits and the high one 3 more: 1234h and 0002h make 21234h.
uint32_t StartAddress(const ChipState& state, uint8_t low, uint8_t high) {
    return StateRegister(state, low) | (StateRegister(state, high) & 7u) << 16;
}

void ComposePip(const ChipState& state, const FrameTiming& timing, uint64_t nowNs, PanelImage* out) {
    const PipEffect effect = PipEffectAt(state, timing, nowNs);
    // At alpha 0 the blend would give back the main pixel unchanged, so leaving early does not
    // alter the picture.
    if (!effect.shown || effect.alpha == 0) return;
    Layer pip = MakeLayer(state, StateRegister(state, PIP_SET), StartAddress(state, PIP_SADDR_0, PIP_SADDR_1),
                          StateRegister(state, PIP_WIDTH) & 0x3FFu, StateRegister(state, PIP_HEIGHT) & 0x3FFu, 1);
    const uint32_t x0 = StateRegister(state, PIP_XSTART) & 0x3FFu;
    const uint32_t y0 = StateRegister(state, PIP_YSTART) & 0x3FFu;
    // This test must precede the subtractions below, which are unsigned and would wrap for a start
    // beyond the panel edge.
    if (x0 >= out->width || y0 >= out->height) return;
    // Only the right and bottom are cut, so the layer's origin stays valid as it is.
    const uint32_t w = std::min(pip.footWidth, out->width - x0);
    const uint32_t h = std::min(pip.footHeight, out->height - y0);
    if (w == 0 || h == 0) return;
    pip.keyed = (StateRegister(state, TRANS) & 1u) != 0;
    const uint16_t key0 = StateRegister(state, KEY_0), key1 = StateRegister(state, KEY_1);
    // Red is the low byte of KEY_1; green and blue are the high and low bytes of KEY_0.
    pip.key = KeyAtDepth(pip.format, key1 & 0xFFu, key0 >> 8, key0 & 0xFFu);

    std::vector<uint8_t> line(static_cast<std::size_t>(w) * 3u);
    std::vector<uint8_t> hidden(w, 0);
    const unsigned a = effect.alpha, rest = kAlphaOpaque - a;
    for (uint32_t y = 0; y < h; ++y) {
        FetchRun(pip, pip.origin + static_cast<int64_t>(y) * pip.stepY, w, line.data(), hidden.data());
        // Blackening comes after the fetch has compared the keys, so transparent pixels still show
        // the main layer in the dark phase.
        if (effect.black) std::fill(line.begin(), line.end(), uint8_t{0});
        uint8_t* dst = out->rgb.data() + (static_cast<std::size_t>(y0 + y) * out->width + x0) * 3u;
        const uint8_t* src = line.data();
        for (uint32_t x = 0; x < w; ++x, dst += 3, src += 3) {
            if (pip.keyed && hidden[x]) continue;
            if (a >= kAlphaOpaque) {
                dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
                continue;
            }
            // The 32 rounds to nearest: PIP 200 over main 100 at alpha 32 gives (6400 + 3200 + 32)
            // >> 6 = 150. The two weights add up to 64, so the result stays within a byte.
            for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + dst[c] * rest + 32) >> 6);
        }
    }
}

}  // namespace

uint32_t PanelImage::At(uint32_t x, uint32_t y) const {
    // Coordinates outside the picture read as black, the same value as a real black pixel.
    if (x >= width || y >= height) return 0;
    const uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3u;
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

void PanelSize(const ChipState& state, uint32_t* width, uint32_t* height) {
    *width = (StateRegister(state, HDISP) & 0x7Fu) * 8u;
    *height = StateRegister(state, VDISP) & 0x3FFu;
}

void ComposePanel(const ChipState& state, const FrameTiming& timing, uint64_t nowNs, PanelImage* out) {
    PanelSize(state, &out->width, &out->height);
    out->rgb.resize(static_cast<std::size_t>(out->width) * out->height * 3u);
    // A display period of 0 in either direction leaves an empty picture, and the layers are not
    // evaluated.
    if (out->rgb.empty()) return;
    const uint16_t disp = StateRegister(state, DISP_SET);
    const bool running = (StateRegister(state, POWER_SAVE) & 3u) == kNormalPower && (disp & kPanelOutput);
    if (!running) {
        std::fill(out->rgb.begin(), out->rgb.end(), uint8_t{0});
        return;
    }
    // Blanking returns before the invert step, so a white blank stays white with invert on.
    if (disp & kBlank) {
        std::fill(out->rgb.begin(), out->rgb.end(), (disp & kBlankWhite) ? uint8_t{0xFF} : uint8_t{0});
        return;
    }
    const uint16_t mainSet = StateRegister(state, MAIN_SET);
    const bool turned = (mainSet >> 3) & 1u;
    // A turned main layer is passed with the panel's sides swapped, and MakeLayer swaps them back
    // for the footprint. A 320 x 240 panel at 90 degrees thus reads a picture 240 pixels wide and
    // 320 lines high.
    const Layer main = MakeLayer(state, mainSet, StartAddress(state, MAIN_SADDR_0, MAIN_SADDR_1),
                                 turned ? out->height : out->width, turned ? out->width : out->height, 0);
    const std::size_t lineBytes = static_cast<std::size_t>(out->width) * 3u;
    for (uint32_t y = 0; y < out->height; ++y)
        FetchRun(main, main.origin + static_cast<int64_t>(y) * main.stepY, out->width,
                 out->rgb.data() + y * lineBytes, nullptr);
    ComposePip(state, timing, nowNs, out);
    if (disp & kInvert)
        for (uint8_t& c : out->rgb) c = static_cast<uint8_t>(~c);
}

}  // namespace sim
