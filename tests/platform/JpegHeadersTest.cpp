// Which Motion JPEG frames decode the same on any decoder, whatever frames
// it decoded before: the check that lets frames of a video decode on several
// threads at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/JpegHeaders.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Segment(Bytes& out, uint8_t marker, const Bytes& body) {
    const std::size_t length = body.size() + 2;
    out.insert(out.end(), {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    out.insert(out.end(), body.begin(), body.end());
}

Bytes Quant(uint8_t table) {
    Bytes b(65, 1);
    b[0] = table;
    return b;
}

// One Huffman table of `kind` (0 DC, 1 AC) with a single code.
Bytes Huffman(uint8_t kind, uint8_t table) {
    Bytes b(18, 0);  // the last byte: the one symbol
    b[0] = static_cast<uint8_t>(kind << 4 | table);
    b[1] = 1;
    return b;
}

// A 16x8 frame of three components: quantisation tables 0, 1, 1.
Bytes Frame(uint8_t marker = 0xC0, int width = 16, int height = 8) {
    Bytes f;
    Segment(f, marker,
            {8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height), static_cast<uint8_t>(width >> 8),
             static_cast<uint8_t>(width), 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
    return f;
}

// The first scan: DC/AC tables 0/0 for luma, 1/1 for chroma.
Bytes Scan() {
    Bytes s;
    Segment(s, 0xDA, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
    s.insert(s.end(), {0x12, 0x34, 0xFF, 0xD9});  // entropy-coded data and the end
    return s;
}

struct Parts {
    bool quant0 = true, quant1 = true;
    bool huffman = true;       // all four tables the scan uses
    bool huffmanPartly = false;  // only the DC ones
    Bytes frame = Frame();
    Bytes before;  // segments before the frame (application data, comments)
};

Bytes Picture(const Parts& p) {
    Bytes j;
    j.reserve(512);
    j.push_back(0xFF);
    j.push_back(0xD8);
    j.insert(j.end(), p.before.begin(), p.before.end());
    if (p.quant0) Segment(j, 0xDB, Quant(0));
    if (p.quant1) Segment(j, 0xDB, Quant(1));
    if (p.huffman || p.huffmanPartly) {
        Bytes tables = Huffman(0, 0);
        const Bytes more = Huffman(0, 1);
        tables.insert(tables.end(), more.begin(), more.end());
        if (!p.huffmanPartly) {
            for (uint8_t t : {0, 1}) {
                const Bytes ac = Huffman(1, t);
                tables.insert(tables.end(), ac.begin(), ac.end());
            }
        }
        Segment(j, 0xC4, tables);
    }
    j.insert(j.end(), p.frame.begin(), p.frame.end());
    const Bytes scan = Scan();
    j.insert(j.end(), scan.begin(), scan.end());
    return j;
}

TEST(JpegHeaders, FramesThatCarryTheirTablesStandAlone) {
    Bytes app;
    Segment(app, 0xE0, {'A', 'V', 'I', '1', 0});
    Segment(app, 0xFE, {'h', 'i'});
    struct Case {
        const char* what;
        Parts parts;
        bool defaultHuffman;
        bool alone;
        bool defines;
    };
    // A picture with every table, changed by `change`.
    auto with = [](auto change) {
        Parts p;
        change(p);
        return p;
    };
    const Parts all;
    const Parts noHuffman = with([](Parts& p) { p.huffman = false; });
    const Case cases[] = {
        {"every table", all, false, true, true},
        {"every table, application data and a comment first", with([&](Parts& p) { p.before = app; }), false, true,
         true},
        {"no Huffman tables, the decoder's standard ones", noHuffman, true, true, false},
        {"no Huffman tables after a frame that defined some", noHuffman, false, false, false},
        {"only the DC Huffman tables", with([](Parts& p) { p.huffman = false, p.huffmanPartly = true; }), true, false,
         true},
        {"a quantisation table missing", with([](Parts& p) { p.quant1 = false; }), true, false, true},
        {"progressive", with([](Parts& p) { p.frame = Frame(0xC2); }), true, false, true},
        {"lossless", with([](Parts& p) { p.frame = Frame(0xC3); }), true, false, true},
        {"a field (half the height)", with([](Parts& p) { p.frame = Frame(0xC0, 16, 4); }), true, false, true},
        {"another width", with([](Parts& p) { p.frame = Frame(0xC0, 8, 8); }), true, false, true},
        {"extended sequential", with([](Parts& p) { p.frame = Frame(0xC1); }), true, true, true},
    };
    for (const Case& c : cases) {
        const Bytes j = Picture(c.parts);
        bool defines = !c.defines;
        EXPECT_EQ(platform::JpegStandsAlone(j.data(), j.size(), 16, 8, c.defaultHuffman, &defines), c.alone) << c.what;
        if (c.alone) {
            EXPECT_EQ(defines, c.defines) << c.what;
        }
    }
}

TEST(JpegHeaders, BrokenOrCutHeadersDoNotStandAlone) {
    const Bytes whole = Picture(Parts{});
    bool defines = false;
    ASSERT_TRUE(platform::JpegStandsAlone(whole.data(), whole.size(), 16, 8, true, &defines));
    // Cut anywhere before the scan's header ends: never alone, never a read past the cut.
    const std::size_t scanEnd = whole.size() - 4;
    for (std::size_t n = 0; n + 1 < scanEnd; ++n) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(platform::JpegStandsAlone(cut.data(), cut.size(), 16, 8, true, &defines)) << n;
    }
    Bytes noStart = whole;
    noStart[1] = 0xD9;
    EXPECT_FALSE(platform::JpegStandsAlone(noStart.data(), noStart.size(), 16, 8, true, &defines));
    Bytes badLength = whole;
    badLength[4] = 0;
    badLength[5] = 1;  // a segment length below its own two bytes
    EXPECT_FALSE(platform::JpegStandsAlone(badLength.data(), badLength.size(), 16, 8, true, &defines));
    Bytes badTable = whole;
    badTable[6] = 0x07;  // quantisation table 7
    EXPECT_FALSE(platform::JpegStandsAlone(badTable.data(), badTable.size(), 16, 8, true, &defines));
}

}  // namespace
