// An independent reference encoder for every pixel layout, written from the
// layout descriptions (channel fields of a little- or big-endian unit, bit
// streams, YUV group strings) rather than from the converter's code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace convtest {

// Builds the bytes a conversion is expected to yield, so a test can compare a converter's output
// with them. MakeCanvas supplies the pixels, Canvas::Bytes gives them as source bytes, and
// Reference encodes the same pixels for one row number. Reference handles rows 1, 8 and 27 itself,
// then searches UnitLayouts for a row of packed channel fields, then YuvRows for a row that
// ReferenceYuv encodes in groups. The output buffer comes from the caller already at its full
// size: the writers index into it without growing it, and bytes or bits they skip keep the fill.
struct Argb {
    int a, r, g, b;
};

// A canvas in "ARGB8888.ARGB" (bytes B, G, R, A per pixel).
struct Canvas {
    uint32_t width = 0, height = 0;
    std::vector<Argb> pixels;
    // Pixels lie line by line. There is no range check, so coordinates beyond the picture must be
    // clamped first, as ReferenceYuv does.
    const Argb& At(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        for (const Argb& p : pixels) {
            out.push_back(static_cast<uint8_t>(p.b));
            out.push_back(static_cast<uint8_t>(p.g));
            out.push_back(static_cast<uint8_t>(p.r));
            out.push_back(static_cast<uint8_t>(p.a));
        }
        return out;
    }
};

// Deterministic varied colours, with the extremes mixed in.
inline Canvas MakeCanvas(uint32_t width, uint32_t height, uint32_t seed) {
    Canvas c;
    c.width = width;
    c.height = height;
    // The added 1 gives seed 0 a nonzero start. All steps are unsigned 32-bit arithmetic, which
    // wraps, so a seed gives the same canvas on each platform.
    uint32_t s = seed * 2654435761u + 1;
    for (uint32_t i = 0; i < width * height; ++i) {
        s = s * 1664525u + 1013904223u;
        // Blue comes from bits 3 to 10 because the lowest bits of such a generator repeat after
        // very few steps. It therefore shares three bits with green, which uses bits 8 to 15.
        Argb p{static_cast<int>(s >> 24), static_cast<int>((s >> 16) & 255), static_cast<int>((s >> 8) & 255),
               static_cast<int>((s >> 3) & 255)};
        // The three tests run in order and a later one wins: pixel 44 matches both the 13 and the
        // 7 pattern (44 % 13 is 5, 44 % 7 is 2) and ends as half-alpha red, not as transparent
        // black.
        if (i % 11 == 3) p = {255, 255, 255, 255};
        if (i % 13 == 5) p = {0, 0, 0, 0};
        if (i % 7 == 2) p = {128, 255, 0, 0};
        c.pixels.push_back(p);
    }
    return c;
}

// One channel field of a pixel's storage unit: channel letter, width in bits
// (the top bits of the 8-bit channel) and the shift of its lowest bit.
struct Field {
    char channel;  // 'A', 'R', 'G', 'B'
    int bits;
    int shift;
};

// A pixel is one unit of `bytes` bytes, and the field shifts count from bit 0 of that unit's value
// before it is split into bytes. Bits that no field covers are written as zero, not left at the
// fill.
struct UnitLayout {
    int row;
    int bytes;            // bytes per pixel
    bool bigEndian;
    bool swapped;         // the two bytes of every 16-bit unit exchanged
    std::vector<Field> fields;
};

// The table is built on the first call and shared after that. Rows 1 and 8 are absent because
// their pixels do not fill whole bytes, and row 27 because it stores a weighted sum instead of
// channel fields.
inline const std::vector<UnitLayout>& UnitLayouts() {
    static const std::vector<UnitLayout> layouts = {
        {0, 1, false, false, {{'R', 3, 5}, {'G', 3, 2}, {'B', 2, 0}}},
        {2, 2, false, false, {{'R', 4, 8}, {'G', 4, 4}, {'B', 4, 0}}},
        {3, 2, false, false, {{'R', 4, 12}, {'G', 4, 4}, {'B', 4, 0}}},
        {4, 2, false, false, {{'R', 5, 10}, {'G', 5, 5}, {'B', 5, 0}}},
        {5, 2, false, false, {{'R', 5, 11}, {'G', 6, 5}, {'B', 5, 0}}},
        {6, 2, true, false, {{'R', 5, 11}, {'G', 6, 5}, {'B', 5, 0}}},
        {7, 2, false, false, {{'R', 5, 11}, {'G', 6, 5}, {'B', 5, 0}}},
        {9, 3, false, false, {{'R', 6, 2}, {'G', 6, 10}, {'B', 6, 18}}},
        {10, 3, false, true, {{'R', 6, 2}, {'G', 6, 10}, {'B', 6, 18}}},
        {11, 3, true, false, {{'R', 6, 12}, {'G', 6, 6}, {'B', 6, 0}}},
        {12, 4, false, false, {{'R', 6, 10}, {'G', 6, 18}, {'B', 6, 26}}},
        {13, 4, false, false, {{'R', 6, 2}, {'B', 6, 18}, {'G', 6, 26}}},
        {14, 4, false, false, {{'R', 6, 18}, {'G', 6, 10}, {'B', 6, 2}}},
        {15, 4, false, false, {{'R', 8, 16}, {'G', 8, 8}, {'B', 8, 0}}},
        {16, 4, false, false, {{'R', 8, 16}, {'G', 8, 8}, {'B', 8, 0}}},
        {17, 4, false, false, {{'R', 8, 0}, {'B', 8, 16}, {'G', 8, 24}}},
        {18, 4, false, false, {{'R', 8, 8}, {'G', 8, 16}, {'B', 8, 24}}},
        {19, 3, false, false, {{'R', 8, 0}, {'G', 8, 8}, {'B', 8, 16}}},
        {20, 3, false, false, {{'B', 8, 0}, {'G', 8, 8}, {'R', 8, 16}}},
        {21, 3, false, true, {{'R', 8, 0}, {'G', 8, 8}, {'B', 8, 16}}},
        {22, 2, false, false, {{'A', 1, 15}, {'R', 5, 10}, {'G', 5, 5}, {'B', 5, 0}}},
        {23, 2, false, false, {{'A', 4, 12}, {'R', 4, 8}, {'G', 4, 4}, {'B', 4, 0}}},
        {24, 4, false, false, {{'A', 8, 24}, {'R', 5, 19}, {'G', 6, 10}, {'B', 5, 3}}},
        {25, 4, false, false, {{'A', 8, 24}, {'R', 8, 16}, {'G', 8, 8}, {'B', 8, 0}}},
        {26, 4, false, false, {{'R', 8, 24}, {'G', 8, 16}, {'B', 8, 8}, {'A', 8, 0}}},
    };
    return layouts;
}

// Any letter other than A, R or G yields blue, so a mistyped channel in the table would not be
// noticed here.
inline int Channel(const Argb& p, char c) { return c == 'A' ? p.a : c == 'R' ? p.r : c == 'G' ? p.g : p.b; }

// Each channel loses its low bits by truncation, then moves to its place. With fields R5 at 11, G6
// at 5 and B5 at 0, the colour r=255, g=128, b=8 gives 31, 32 and 1, hence 0xF800 | 0x0400 |
// 0x0001 = 0xFC01.
inline uint64_t FieldValue(const Argb& p, const std::vector<Field>& fields) {
    uint64_t v = 0;
    for (const Field& f : fields) v |= static_cast<uint64_t>(Channel(p, f.channel) >> (8 - f.bits)) << f.shift;
    return v;
}

// Stores `bits` bits of `value` at bit `at` of a little-endian bit stream.
inline void PutBits(std::vector<uint8_t>& out, uint64_t at, uint64_t value, int bits) {
    // Zero bits are cleared explicitly, since the buffer starts from a fill that may have them
    // set. The 12-bit value 0xABC at bit 12 puts C in the high nibble of byte 1 and AB in byte 2,
    // leaving the low nibble of byte 1 alone.
    for (int i = 0; i < bits; ++i, ++at) {
        const uint8_t mask = static_cast<uint8_t>(1u << (at % 8));
        if ((value >> i) & 1)
            out[at / 8] |= mask;
        else
            out[at / 8] &= static_cast<uint8_t>(~mask);
    }
}

// Luma lies in 0..255, while u and v are signed, in -128..127, with 0 as neutral.
struct Yuv {
    int y, u, v;
};
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
// Integer division truncates toward zero, also for negative chroma. Pure blue gives y = 29070 /
// 1000 = 29, u = 127 and v = -20655 / 1000 = -20, not -21. For a grey the chroma weights cancel,
// so u and v are 0 and y is the grey itself.
inline Yuv ToYuv(const Argb& p) {
    return {Clamp((299 * p.r + 587 * p.g + 114 * p.b) / 1000, 0, 255),
            Clamp((500 * p.b - 169 * p.r - 331 * p.g) / 1000, -128, 127),
            Clamp((500 * p.r - 419 * p.g - 81 * p.b) / 1000, -128, 127)};
}
// Keeps the two's complement byte, so -20 becomes 0xEC.
inline uint8_t SignedByte(int v) { return static_cast<uint8_t>(v & 0xFF); }

// Group strings: "Y0 U Y1 V" lists the bytes of one group in address order.
inline std::vector<std::string> Words(const std::string& text) {
    // Exactly one space must separate the words: two in a row would produce an empty word, which
    // PutGroup cannot look up. Empty text gives no words.
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// The kind selects the branch in ReferenceYuv. For kinds that join two lines, `first` describes
// the upper line's group and `second` the lower one's; the planar kinds compute their addresses
// directly and leave both empty.
struct YuvRow {
    int row;
    int kind;  // 411, 422, 4220 (planar 4:2:2), 420 (packed pairs), 4208/4209/42011 (line pairs), 4200 (planar 4:2:0)
    const char* first;
    const char* second;
};

// Some rows share a description on purpose of the table: 37 to 40 have the group strings of 32 to
// 35, and 43 those of 41, so the same bytes are expected for them.
inline const std::vector<YuvRow>& YuvRows() {
    static const std::vector<YuvRow> rows = {
        {28, 411, "Y0 U Y1 V Y3 Y2", ""},     {29, 411, "Y0 V Y1 U Y3 Y2", ""},
        {30, 411, "U Y0 V Y1 Y2 Y3", ""},     {31, 411, "V Y0 U Y1 Y2 Y3", ""},
        {32, 422, "Y0 U Y1 V", ""},           {33, 422, "Y0 V Y1 U", ""},
        {34, 422, "U Y0 V Y1", ""},           {35, 422, "V Y0 U Y1", ""},
        {36, 4220, "", ""},                   {37, 422, "Y0 U Y1 V", ""},
        {38, 422, "Y0 V Y1 U", ""},           {39, 422, "U Y0 V Y1", ""},
        {40, 422, "V Y0 U Y1", ""},           {41, 420, "U Y0 V Y1", "Y0 Y1"},
        {42, 4200, "", ""},                   {43, 420, "U Y0 V Y1", "Y0 Y1"},
        {44, 420, "U Y0 V Y1", "Y1 Y0"},      {45, 420, "V Y0 U Y1", "Y0 Y1"},
        {46, 420, "V Y0 U Y1", "Y1 Y0"},      {47, 420, "Y0 U Y1 V", "Y0 Y1"},
        {48, 420, "Y0 U Y1 V", "Y1 Y0"},      {49, 420, "Y0 V Y1 U", "Y0 Y1"},
        {50, 420, "Y0 V Y1 U", "Y1 Y0"},      {51, 4208, "U Y0 Y1", "V Y0 Y1"},
        {52, 4209, "U Y0 Y1", "V Y0 Y1"},     {53, 42011, "U Y0 Y1", "V Y0 Y1"},
    };
    return rows;
}

// Writes one group string at `at`: Yn from luma[n], U and V from u, v.
inline void PutGroup(std::vector<uint8_t>& out, std::size_t at, const char* layout, const std::vector<int>& luma, int u,
                     int v, bool swapped = false) {
    // The digit after Y indexes `luma`, so a string naming Y3 needs four entries. Swapping flips
    // the lowest bit of the buffer address, not of the position in the group: a three-byte group
    // at 3 lands on 2, 5 and 4.
    std::size_t k = at;
    for (const std::string& w : Words(layout)) {
        const uint8_t byte = w == "U" ? SignedByte(u) : w == "V" ? SignedByte(v) : static_cast<uint8_t>(luma[w[1] - '0']);
        out[swapped ? k ^ 1 : k] = byte;
        ++k;
    }
}

// The YUV rows of Reference: groups of pixels sharing their chroma.
inline void ReferenceYuv(const YuvRow& r, const Canvas& c, std::vector<uint8_t>& out) {
    const uint32_t w = c.width, h = c.height;
    // Odd sizes are rounded up to whole chroma groups, so 7x3 is laid out as 8x4.
    const uint32_t w2 = w + (w & 1), h2 = h + (h & 1);
    auto clampX = [&](uint32_t x) { return x < w ? x : w - 1; };
    auto clampY = [&](uint32_t y) { return y < h ? y : h - 1; };
    // Positions past the right or lower edge repeat the last column or line, which supplies the
    // padding pixels of incomplete groups.
    auto yuv = [&](uint32_t x, uint32_t y) { return ToYuv(c.At(clampX(x), clampY(y))); };
    if (r.kind == 411) {
        // Four pixels take six bytes and a partial group takes a whole one: width 5 gives 12 bytes
        // a line.
        const std::size_t line = (w + 3) / 4 * 6;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; x += 4) {
                std::vector<int> luma;
                int su = 0, sv = 0;
                for (uint32_t i = 0; i < 4; ++i) {
                    const Yuv p = yuv(x + i, y);
                    luma.push_back(p.y);
                    su += p.u;
                    sv += p.v;
                }
                PutGroup(out, y * line + x / 4 * 6, r.first, luma, su / 4, sv / 4);
            }
    } else if (r.kind == 422 || r.kind == 4220) {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; x += 2) {
                const Yuv p0 = yuv(x, y), p1 = yuv(x + 1, y);
                if (r.kind == 422) {
                    PutGroup(out, y * w2 * 2 + x * 2, r.first, {p0.y, p1.y}, (p0.u + p1.u) / 2, (p0.v + p1.v) / 2);
                } else {
                    // The chroma plane is as large as the luma plane and holds u and v
                    // alternately, so its offset is the luma offset plus w2 * h. In an 8x2 picture
                    // the pair at (2, 1) has luma at 10 and chroma at 26.
                    const std::size_t luma = y * w2 + x, chroma = w2 * h + luma;
                    out[luma] = static_cast<uint8_t>(p0.y);
                    out[luma + 1] = static_cast<uint8_t>(p1.y);
                    out[chroma] = SignedByte((p0.u + p1.u) / 2);
                    out[chroma + 1] = SignedByte((p0.v + p1.v) / 2);
                }
            }
    } else {
        const std::size_t line = w2 * 3 / 2;
        for (uint32_t y = 0; y < h2; y += 2)
            for (uint32_t x = 0; x < w2; x += 2) {
                const Yuv a0 = yuv(x, y), a1 = yuv(x + 1, y), b0 = yuv(x, y + 1), b1 = yuv(x + 1, y + 1);
                // These averages use the upper line alone. Kind 4208 is the one that replaces them
                // with the mean of all four pixels.
                const int u2 = (a0.u + a1.u) / 2, v2 = (a0.v + a1.v) / 2;
                if (r.kind == 420) {
                    // Two lines share 3 * w2 bytes: the upper takes 2 * w2 with luma and chroma,
                    // the lower w2 with luma alone. For w2 = 8 and y = 2 the pair starts at 24 and
                    // its lower line at 40. The zero chroma passed for the lower line is never
                    // stored, as no `second` string of this kind names U or V.
                    const std::size_t pair = y / 2 * 3 * w2;
                    PutGroup(out, pair + x * 2, r.first, {a0.y, a1.y}, u2, v2);
                    PutGroup(out, pair + 2 * w2 + x, r.second, {b0.y, b1.y}, 0, 0);
                } else if (r.kind == 4200) {
                    out[y * w2 + x] = static_cast<uint8_t>(a0.y);
                    out[y * w2 + x + 1] = static_cast<uint8_t>(a1.y);
                    out[(y + 1) * w2 + x] = static_cast<uint8_t>(b0.y);
                    out[(y + 1) * w2 + x + 1] = static_cast<uint8_t>(b1.y);
                    out[w2 * h2 + y / 2 * w2 + x] = SignedByte(u2);
                    out[w2 * h2 + y / 2 * w2 + x + 1] = SignedByte(v2);
                } else {
                    const bool block = r.kind == 4208;
                    const int u = block ? (a0.u + a1.u + b0.u + b1.u) / 4 : u2;
                    const int v = block ? (a0.v + a1.v + b0.v + b1.v) / 4 : v2;
                    // Both lines get three bytes per pixel pair, u leading the upper group and v
                    // the lower. A line can have an odd length (9 bytes for w2 = 6), and a swap
                    // may then cross into the neighbouring line; the even h2 keeps the total even,
                    // so it stays inside the image.
                    PutGroup(out, y * line + x / 2 * 3, r.first, {a0.y, a1.y}, u, v, r.kind == 4209);
                    PutGroup(out, (y + 1) * line + x / 2 * 3, r.second, {b0.y, b1.y}, u, v, r.kind == 4209);
                }
            }
    }
}

// The expected bytes of `canvas` converted to `row`, written over `fill`
// (the same buffer contents the converter starts from).
inline std::vector<uint8_t> Reference(int row, const Canvas& c, std::vector<uint8_t> out) {
    const uint32_t w = c.width, h = c.height;
    if (row == 1) {  // 12-bit values back to back in each line
        // Each line starts on a fresh byte. Width 3 needs 36 bits and takes 5 bytes, and the upper
        // nibble of the fifth keeps the fill.
        const std::size_t line = (3 * w + 1) / 2;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                PutBits(out, y * line * 8 + 12ull * x, FieldValue(c.At(x, y), {{'R', 4, 8}, {'G', 4, 4}, {'B', 4, 0}}), 12);
        return out;
    }
    if (row == 8) {  // 18-bit values back to back over the whole image
        // Lines are not aligned here: at width 7 the second one starts at bit 126, which is bit 6
        // of byte 15.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                PutBits(out, 18ull * (x + y * w), FieldValue(c.At(x, y), {{'R', 6, 12}, {'G', 6, 6}, {'B', 6, 0}}), 18);
        return out;
    }
    if (row == 27) {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const Argb& p = c.At(x, y);
                // The weights add up to 1000, so the result cannot exceed 255 and needs no clamp.
                out[y * w + x] = static_cast<uint8_t>((299 * p.r + 587 * p.g + 114 * p.b) / 1000);
            }
        return out;
    }
    for (const UnitLayout& u : UnitLayouts()) {
        if (u.row != row) continue;
        // Swapped rows pad an odd line to an even length, so that exchanging neighbours stays
        // within the line. At width 7 a line has 22 bytes; the last colour byte moves from 20 to
        // 21, and byte 20 keeps the fill.
        const std::size_t line = u.swapped ? 3 * w + (w & 1) : static_cast<std::size_t>(u.bytes) * w;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint64_t v = FieldValue(c.At(x, y), u.fields);
                for (int k = 0; k < u.bytes; ++k) {
                    // Little-endian units emit the lowest byte first, big-endian ones the highest:
                    // 0xFC01 becomes 01 FC or FC 01.
                    const uint8_t byte = static_cast<uint8_t>(v >> (8 * (u.bigEndian ? u.bytes - 1 - k : k)));
                    std::size_t at = y * line + static_cast<std::size_t>(x) * u.bytes + k;
                    out[u.swapped ? at ^ 1 : at] = byte;
                }
            }
        return out;
    }
    for (const YuvRow& r : YuvRows()) {
        if (r.row != row) continue;
        ReferenceYuv(r, c, out);
        return out;
    }
    // A row found in no table gives an empty vector, which tells it apart from an encoded picture.
    return {};
}

}  // namespace convtest
