/*
 * Decodes the chip's registers into a PanelLayout, then works out from that layout alone which
 * display memory and LUT entries are read. DescribePanel builds both layers with MakeLayer, clips
 * the PIP window to the panel and decides whether each layer is shown. MemoryRead and
 * LutEntriesRead rely on those decisions and do not go back to the chip, so they need a finished
 * layout. A layer that is not shown adds neither memory nor LUT entries.
 */
#include "panel/PanelLayout.h"

#include <algorithm>

#include "panel/ChipRegisters.h"

namespace compose {

namespace {

using namespace chipreg;  // the register indexes

constexpr uint16_t kColorPanel = 0x0008;  // PANEL_SET
constexpr uint16_t kPanelOutput = kPanelOutputEnable;  // DISP_SET
constexpr uint16_t kInvert = 0x0002;      // DISP_SET
constexpr uint16_t kBlankWhite = 0x0004;  // DISP_SET
constexpr uint16_t kBlank = 0x0010;       // DISP_SET
constexpr uint16_t kNormalPower = 2;      // POWER_SAVE bits 1..0

// The low register gives bits 15..0 and three bits of the high one give bits 18..16: 2345h and 1
// make 12345h.
uint32_t StartAddress(const ChipView& chip, uint8_t low, uint8_t high) {
    return chip.Register(low) | (chip.Register(high) & 7u) << 16;
}

LayerLayout MakeLayer(uint16_t setting, uint32_t start, uint32_t width, uint32_t height, int table) {
    LayerLayout l;
    l.start = start;
    l.format = setting & 7u;
    l.bytes = BytesPerPixel(l.format);
    l.rotation = (setting >> 3) & 3u;
    l.width = width;
    l.height = height;
    // Odd quarter turns swap the sides of the window only; width and height stay those of the
    // picture in memory, because the line stride is taken from them.
    const bool turned = l.rotation & 1u;
    l.footWidth = turned ? height : width;
    l.footHeight = turned ? width : height;
    l.table = table;
    return l;
}

// The stored form of the key colour at a layer's depth.
uint32_t KeyAtDepth(unsigned format, uint32_t r, uint32_t g, uint32_t b) {
    switch (format) {
        // Drops the low bits as the stored pixel does: key FF8040h becomes 31, 32 and 8, packed as
        // FC08h.
        case F_RGB565: case F_RGB565_LUT: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        case F_RGB332_LUT: return (r >> 5) << 5 | (g >> 5) << 2 | b >> 6;
        case F_MONO8: return (r == g && g == b) ? r : 0x100;  // only a grey key can match
        default: return r << 16 | g << 8 | b;
    }
}

// The rectangle of the picture in memory [x0, x1) x [y0, y1) that the shown
// part of the window (its top left `cw` x `ch` pixels) takes.
struct Rect {
    uint32_t x0, x1, y0, y1;
};
Rect ShownInMemory(const LayerLayout& l) {
    const uint32_t cw = l.shownWidth, ch = l.shownHeight, w = l.width, h = l.height;
    switch (l.rotation) {
        case 0: return {0, cw, 0, ch};
        case 1: return {0, ch, h - cw, h};           // panel x runs up the picture's lines
        case 2: return {w - cw, w, h - ch, h};
        default: return {w - ch, w, 0, cw};          // panel x runs down the picture's lines
    }
}

void AddLayer(const LayerLayout& l, std::vector<MemoryRange>* out) {
    if (!l.shown || l.bytes == 0 || l.shownWidth == 0 || l.shownHeight == 0) return;
    const Rect r = ShownInMemory(l);
    const uint64_t stride = uint64_t{l.width} * l.bytes;
    auto add = [&](uint64_t from, uint64_t to) {
        // Clipping the end first makes a run that starts beyond display memory empty, so the next
        // line drops it; a run that straddles the end is shortened.
        to = std::min<uint64_t>(to, kDisplayMemorySize);
        if (from >= to) return;
        out->push_back({static_cast<uint32_t>(from), static_cast<uint32_t>(to - from)});
    };
    // Full lines follow one another in memory without a gap. Lines cut at either side leave unread
    // bytes between them and need a run each.
    if (r.x0 == 0 && r.x1 == l.width) {  // whole lines: one run
        add(l.start + r.y0 * stride, l.start + r.y1 * stride);
        return;
    }
    for (uint32_t y = r.y0; y < r.y1; ++y)
        add(l.start + y * stride + uint64_t{r.x0} * l.bytes, l.start + y * stride + uint64_t{r.x1} * l.bytes);
}

}  // namespace

unsigned BytesPerPixel(unsigned format) {
    switch (format) {
        case F_RGB888: case F_RGB888_LUT: return 3;
        case F_RGB565: case F_RGB565_LUT: return 2;
        case F_MONO8: case F_RGB332_LUT: return 1;
        default: return 0;  // unassigned: no pixels
    }
}

const char* FormatName(unsigned format) {
    static const char* const kNames[] = {"RGB 888",       "RGB 565",       "8-bit Mono",    "unassigned",
                                         "RGB 888 + LUT", "RGB 565 + LUT", "RGB 332 + LUT", "unassigned"};
    return kNames[format & 7u];
}

PanelLayout DescribePanel(const ChipView& chip, uint64_t effectFrames) {
    PanelLayout p;
    // The register counts in units of 8 pixels: a value of 40 gives 320.
    p.width = (chip.Register(HDISP) & 0x7Fu) * 8u;
    p.height = chip.Register(VDISP) & 0x3FFu;
    const uint16_t disp = chip.Register(DISP_SET);
    p.running = (chip.Register(POWER_SAVE) & 3u) == kNormalPower && (disp & kPanelOutput);
    p.blank = (disp & kBlank) != 0;
    p.blankWhite = (disp & kBlankWhite) != 0;
    p.invert = (disp & kInvert) != 0;
    p.mono = !(chip.Register(PANEL_SET) & kColorPanel);
    const bool composed = p.running && !p.blank && p.width > 0 && p.height > 0;

    const uint16_t mainSet = chip.Register(MAIN_SET);
    // Bit 3 is the low bit of the rotation, set for 90 and 270 degrees. The turned picture has to
    // cover the panel exactly, so a 320 x 240 panel then takes a picture 240 wide and 320 high.
    const bool turned = (mainSet >> 3) & 1u;
    p.main = MakeLayer(mainSet, StartAddress(chip, MAIN_SADDR_0, MAIN_SADDR_1), turned ? p.height : p.width,
                       turned ? p.width : p.height, 0);
    p.main.shownWidth = p.width;
    p.main.shownHeight = p.height;
    p.main.shown = composed;

    p.pip = MakeLayer(chip.Register(PIP_SET), StartAddress(chip, PIP_SADDR_0, PIP_SADDR_1),
                      chip.Register(PIP_WIDTH) & 0x3FFu, chip.Register(PIP_HEIGHT) & 0x3FFu, 1);
    p.pip.x = chip.Register(PIP_XSTART) & 0x3FFu;
    p.pip.y = chip.Register(PIP_YSTART) & 0x3FFu;
    // A window that starts off the panel keeps shown sizes of 0, and the unsigned subtractions
    // below cannot wrap. On a 320 pixel wide panel, a window 100 wide at x = 300 shows 20 pixels.
    if (p.pip.x < p.width && p.pip.y < p.height) {
        p.pip.shownWidth = std::min(p.pip.footWidth, p.width - p.pip.x);
        p.pip.shownHeight = std::min(p.pip.footHeight, p.height - p.pip.y);
    }
    p.effect = PipEffectAfter(chip, effectFrames);
    p.effectNumber = chip.Register(PIP_EN) & 7u;
    p.ratio = std::min<unsigned>(chip.Register(ALPHA) & 0x7Fu, kAlphaOpaque);
    p.pip.shown = composed && p.effect.shown && p.effect.alpha > 0 && p.pip.shownWidth > 0 && p.pip.shownHeight > 0;

    p.keyed = (chip.Register(TRANS) & 1u) != 0;
    const uint16_t key0 = chip.Register(KEY_0), key1 = chip.Register(KEY_1);
    const uint32_t r = key1 & 0xFFu, g = key0 >> 8, b = key0 & 0xFFu;
    p.key = r << 16 | g << 8 | b;
    p.keyStored = KeyAtDepth(p.pip.format, r, g, b);
    return p;
}

std::vector<MemoryRange> MemoryRead(const PanelLayout& layout, uint32_t readThroughGap) {
    std::vector<MemoryRange> runs;
    AddLayer(layout.main, &runs);
    AddLayer(layout.pip, &runs);
    // Joining compares each run with the last joined one only, which is enough because the starts
    // ascend.
    std::sort(runs.begin(), runs.end(), [](const MemoryRange& a, const MemoryRange& b) { return a.start < b.start; });
    std::vector<MemoryRange> joined;
    for (const MemoryRange& r : runs) {
        if (!joined.empty()) {
            MemoryRange& last = joined.back();
            const uint64_t end = uint64_t{last.start} + last.length;
            if (r.start <= end + readThroughGap) {
                // The larger end wins because a run can lie wholly inside the one before: bytes
                // 200 to 300 after a run of 0 to 1000 must not shorten it.
                last.length = static_cast<uint32_t>(std::max<uint64_t>(end, uint64_t{r.start} + r.length) - last.start);
                continue;
            }
        }
        joined.push_back(r);
    }
    return joined;
}

uint32_t LutEntriesRead(const PanelLayout& layout, int table) {
    uint32_t entries = 0;
    for (const LayerLayout* l : {&layout.main, &layout.pip}) {
        if (!l->shown || l->table != table || !UsesLut(l->format)) continue;
        // Green's 6 bits reach entry 63, red's and blue's 5 bits only entry 31.
        entries = std::max(entries, l->format == F_RGB565_LUT ? 64u : kLutEntries);
    }
    return entries;
}

}  // namespace compose
