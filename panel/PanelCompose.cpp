/*
 * Turns a chip's registers, memory and look-up tables into the RGB picture its panel shows.
 * DescribePanel first reduces the registers to a layout; ComposePanel then fetches the main layer
 * line by line, lays the PIP window over it and inverts last. MakeLayer settles rotation
 * beforehand as an origin and two address steps, so the fetch code just adds steps. FetchRun
 * chooses the decoder for the format, FetchRunAs guards the memory bounds and Decode makes the
 * colours.
 */
#include "panel/PanelCompose.h"

#include <algorithm>
#include <cstring>

#include "panel/PanelEffects.h"
#include "panel/PanelLayout.h"

namespace compose {

namespace {

// The top bits are repeated at the bottom so that full scale reaches 255: 31 gives 248 | 7 = 255,
// and 16 gives 128 | 4 = 132.
inline uint8_t Widen5(unsigned v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
inline uint8_t Widen6(unsigned v) { return static_cast<uint8_t>(v << 2 | v >> 4); }
// The weights add up to 1000, so greys keep their value; pure red 255 gives 76.
inline uint8_t Luminance(unsigned r, unsigned g, unsigned b) {
    return static_cast<uint8_t>((299 * r + 587 * g + 114 * b) / 1000);
}

// One layer as the scan-out walks it: the address of the pixel shown at the
// top left of its window and the address steps to the right and down.
struct Layer {
    const uint8_t* memory = nullptr;
    const uint8_t* lut = nullptr;  // entries B, G, R, 0
    unsigned format = 0;
    unsigned bytes = 0;            // per pixel; 0 shows black
    // Signed, as steps can be negative and an address may fall outside display memory.
    int64_t origin = 0;
    int64_t stepX = 0;
    int64_t stepY = 0;
    bool mono = false;             // monochrome panel
    bool keyed = false;            // transparency key on
    uint32_t key = 0;              // the key colour at the layer's depth, as the pixel stores it
};

Layer MakeLayer(const ChipView& chip, const LayerLayout& in, bool mono) {
    Layer l;
    l.memory = chip.memory;
    l.lut = chip.lut[in.table & 1];
    l.format = in.format;
    l.bytes = in.bytes;
    const int64_t w = in.width, h = in.height, b = l.bytes, stride = w * b, start = in.start;
    // Width and height are those of the picture in memory. With w = 4, h = 3, b = 2 and start 0
    // the stride is 8; rotation 1 then starts at 16 with steps -8 and 2, so the top panel line
    // reads the first stored column from the bottom up.
    switch (in.rotation) {
        case 0: l.origin = start; l.stepX = b; l.stepY = stride; break;
        case 1: l.origin = start + (h - 1) * stride; l.stepX = -stride; l.stepY = b; break;
        case 2: l.origin = start + (h - 1) * stride + (w - 1) * b; l.stepX = -b; l.stepY = -stride; break;
        default: l.origin = start + (w - 1) * b; l.stepX = stride; l.stepY = -b; break;
    }
    l.mono = mono;
    return l;
}

// Decodes one pixel from its stored bytes; `*raw` receives the stored value.
template <unsigned F>
inline void Decode(const Layer& l, const uint8_t* p, uint8_t* rgb, uint32_t* raw) {
    unsigned r = 0, g = 0, b = 0;
    if constexpr (F == F_RGB888 || F == F_RGB888_LUT) {
        *raw = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        r = p[2], g = p[1], b = p[0];
        // Each channel looks up its own column, so one pixel may draw on three different entries.
        if constexpr (F == F_RGB888_LUT) r = l.lut[r * 4 + 2], g = l.lut[g * 4 + 1], b = l.lut[b * 4];
    } else if constexpr (F == F_RGB565 || F == F_RGB565_LUT) {
        const unsigned v = static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8;
        *raw = v;
        const unsigned r5 = v >> 11, g6 = (v >> 5) & 0x3F, b5 = v & 0x1F;
        if constexpr (F == F_RGB565) {
            r = Widen5(r5), g = Widen6(g6), b = Widen5(b5);
        } else {
            // The indexes are not widened: red and blue reach entries 0..31, green 0..63.
            r = l.lut[r5 * 4 + 2], g = l.lut[g6 * 4 + 1], b = l.lut[b5 * 4];
        }
    } else if constexpr (F == F_MONO8) {
        *raw = p[0];
        r = g = b = p[0];
    } else {  // F_RGB332_LUT
        *raw = p[0];
        const uint8_t* e = l.lut + p[0] * 4u;
        // Skips the luminance step below; the raw value is already set, so the key test still
        // works.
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
    static const uint8_t kZero[4] = {0, 0, 0, 0};
    constexpr int64_t kSize = kDisplayMemorySize;
    // Needs a count of at least 1, which FetchRun ensures; 0 would wrap around.
    const int64_t last = address + static_cast<int64_t>(count - 1) * l.stepX;
    const int64_t limit = kSize - l.bytes;
    // The step is constant, so when both ends fit, every pixel between them does, and the test in
    // the loop is settled at once. For 3 bytes a pixel the limit is 5FFFDh.
    const bool inside = std::min(address, last) >= 0 && std::max(address, last) <= limit;
    const bool keyed = hidden && l.keyed;
    uint32_t raw = 0;
    uint8_t edge[4];
    for (uint32_t i = 0; i < count; ++i, address += l.stepX, rgb += 3) {
        // A pixel wholly outside memory is decoded from zeros, which through a LUT shows entry 0
        // and not necessarily black.
        const uint8_t* p = kZero;
        if (inside || (address >= 0 && address <= limit)) {
            p = l.memory + address;
        } else if (address >= 0 && address < kSize) {  // straddles the end: the bytes past it read 0
            std::memset(edge, 0, sizeof edge);
            // A 3-byte pixel at 5FFFEh takes two bytes from memory and a 0 as its third.
            std::memcpy(edge, l.memory + address, static_cast<std::size_t>(kSize - address));
            p = edge;
        }
        Decode<F>(l, p, rgb, &raw);
        // Compares the stored value, before any LUT or grey conversion, so the key does not depend
        // on the colour shown.
        if (keyed) hidden[i] = raw == l.key;
    }
}

void FetchRun(const Layer& l, int64_t address, uint32_t count, uint8_t* rgb, uint8_t* hidden) {
    if (count == 0) return;
    switch (l.format) {
        case F_RGB888: FetchRunAs<F_RGB888>(l, address, count, rgb, hidden); return;
        case F_RGB565: FetchRunAs<F_RGB565>(l, address, count, rgb, hidden); return;
        case F_MONO8: FetchRunAs<F_MONO8>(l, address, count, rgb, hidden); return;
        case F_RGB888_LUT: FetchRunAs<F_RGB888_LUT>(l, address, count, rgb, hidden); return;
        case F_RGB565_LUT: FetchRunAs<F_RGB565_LUT>(l, address, count, rgb, hidden); return;
        case F_RGB332_LUT: FetchRunAs<F_RGB332_LUT>(l, address, count, rgb, hidden); return;
        // An unknown format gives black, and clearing the flags keeps those of an earlier line
        // from hiding it.
        default:
            std::memset(rgb, 0, count * 3u);
            if (hidden) std::memset(hidden, 0, count);
            return;
    }
}

// Blends into the picture, so the main layer must already be there. Nothing is clipped here: the
// layout has to keep the shown window within the panel.
void ComposePip(const ChipView& chip, const PanelLayout& layout, PanelImage* out) {
    const LayerLayout& in = layout.pip;
    if (!in.shown) return;
    Layer pip = MakeLayer(chip, in, layout.mono);
    pip.keyed = layout.keyed;
    pip.key = layout.keyStored;
    const uint32_t x0 = in.x, y0 = in.y, w = in.shownWidth, h = in.shownHeight;

    std::vector<uint8_t> line(static_cast<std::size_t>(w) * 3u);
    std::vector<uint8_t> hidden(w, 0);
    const unsigned a = layout.effect.alpha, rest = kAlphaOpaque - a;
    for (uint32_t y = 0; y < h; ++y) {
        FetchRun(pip, pip.origin + static_cast<int64_t>(y) * pip.stepY, w, line.data(), hidden.data());
        // Done after the fetch, so the hidden flags still come from the stored pixels and keyed
        // pixels stay transparent.
        if (layout.effect.black) std::fill(line.begin(), line.end(), uint8_t{0});
        uint8_t* dst = out->rgb.data() + (static_cast<std::size_t>(y0 + y) * out->width + x0) * 3u;
        const uint8_t* src = line.data();
        for (uint32_t x = 0; x < w; ++x, dst += 3, src += 3) {
            if (pip.keyed && hidden[x]) continue;
            // Also keeps a larger alpha away from the blend, where the unsigned `rest` would have
            // wrapped.
            if (a >= kAlphaOpaque) {
                dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
                continue;
            }
            // Adding 32 rounds the division by 64: with weights 16 and 48, 200 over 100 gives 8032
            // >> 6 = 125.
            for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + dst[c] * rest + 32) >> 6);
        }
    }
}

}  // namespace

uint32_t PanelImage::At(uint32_t x, uint32_t y) const {
    // Outside the picture the result is 0, the same as a black pixel.
    if (x >= width || y >= height) return 0;
    const uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3u;
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

void PanelSize(const ChipView& chip, uint32_t* width, uint32_t* height) {
    const PanelLayout layout = DescribePanel(chip, kReadBackFrame);
    *width = layout.width;
    *height = layout.height;
}

void ComposePanel(const ChipView& chip, uint64_t effectFrames, PanelImage* out) {
    const PanelLayout layout = DescribePanel(chip, effectFrames);
    out->width = layout.width;
    out->height = layout.height;
    // A reused image keeps its old bytes here, so each path below has to write every pixel.
    out->rgb.resize(static_cast<std::size_t>(out->width) * out->height * 3u);
    if (out->rgb.empty()) return;
    if (!layout.running) {
        std::fill(out->rgb.begin(), out->rgb.end(), uint8_t{0});
        return;
    }
    // Returns ahead of the inversion, so blankWhite alone decides the colour.
    if (layout.blank) {
        std::fill(out->rgb.begin(), out->rgb.end(), layout.blankWhite ? uint8_t{0xFF} : uint8_t{0});
        return;
    }
    const Layer main = MakeLayer(chip, layout.main, layout.mono);
    const std::size_t lineBytes = static_cast<std::size_t>(out->width) * 3u;
    for (uint32_t y = 0; y < out->height; ++y)
        FetchRun(main, main.origin + static_cast<int64_t>(y) * main.stepY, out->width,
                 out->rgb.data() + y * lineBytes, nullptr);
    ComposePip(chip, layout, out);
    // Comes last so that the blended result is inverted, both layers together: 20h becomes DFh.
    if (layout.invert)
        for (uint8_t& c : out->rgb) c = static_cast<uint8_t>(~c);
}

}  // namespace compose
