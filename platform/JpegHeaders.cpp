/*
 * Walks the segments of one JPEG picture up to its first scan and decides whether the picture
 * brings along the tables it needs. On the way it gathers bit masks of the tables defined and of
 * those the frame's components name; the scan header adds the Huffman tables in use, and there the
 * masks are compared. Broken lengths, other coding kinds or another picture size end the walk with
 * false. Nothing is kept between calls.
 */
#include "platform/JpegHeaders.h"

namespace platform {

bool JpegStandsAlone(const uint8_t* data, std::size_t size, int width, int height, bool defaultHuffman,
                     bool* definesHuffman) {
    *definesHuffman = false;
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    unsigned quant = 0, quantUsed = 0, huffman = 0;  // bit t: table t; Huffman bit 4 x class + t
    bool frame = false;
    std::size_t i = 2;
    while (i + 4 <= size) {
        if (data[i] != 0xFF) return false;  // the segments follow one another up to the scan
        const uint8_t marker = data[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // These markers have no length field, so the bytes after them must not be read as one.
        if (marker == 0xD8 || marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) return false;
        // The length counts its own two bytes but not the marker: 0x00 0x43 is 67, which leaves n
        // = 65, one 8-bit table with its leading byte.
        const std::size_t length = std::size_t{data[i + 2]} << 8 | data[i + 3];
        if (length < 2 || i + 2 + length > size) return false;
        const uint8_t* s = data + i + 4;
        const std::size_t n = length - 2;
        if (marker == 0xDB) {  // quantisation tables
            for (std::size_t k = 0; k < n;) {
                const unsigned precision = s[k] >> 4, table = s[k] & 15;
                if (precision > 1 || table > 3) return false;
                // A table has 64 entries of one or two bytes, and one segment may hold several
                // tables.
                k += 1 + (precision ? 128 : 64);
                if (k > n) return false;
                quant |= 1u << table;
            }
        } else if (marker == 0xC4) {  // Huffman tables
            for (std::size_t k = 0; k < n;) {
                const unsigned kind = s[k] >> 4, table = s[k] & 15;
                // 17 is the class and table byte plus 16 counts, one per code length; their sum is
                // the number of symbol bytes that follow.
                if (kind > 1 || table > 3 || k + 17 > n) return false;
                std::size_t codes = 0;
                for (int b = 1; b <= 16; ++b) codes += s[k + b];
                k += 17 + codes;
                if (k > n) return false;
                huffman |= 1u << (4 * kind + table);
            }
            *definesHuffman = true;
        } else if (marker == 0xC0 || marker == 0xC1) {  // baseline or extended sequential frame
            if (frame || n < 6) return false;
            // s[0] is the sample precision, and height comes before width. Each component then
            // takes three bytes, the last naming its quantisation table.
            const int h = s[1] << 8 | s[2], w = s[3] << 8 | s[4], components = s[5];
            if (w != width || h != height || components == 0 || n < 6 + 3 * std::size_t(components)) return false;
            for (int c = 0; c < components; ++c) {
                const unsigned table = s[6 + 3 * c + 2];
                if (table > 3) return false;
                quantUsed |= 1u << table;
            }
            frame = true;
        } else if ((marker >= 0xC2 && marker <= 0xCF) || marker == 0xEE) {
            return false;  // progressive, lossless, arithmetic coding, an Adobe colour transform
        } else if (marker == 0xDA) {  // the first scan
            if (!frame || n < 1) return false;
            const std::size_t components = s[0];
            if (components == 0 || n < 1 + 2 * components) return false;
            unsigned used = 0;
            for (std::size_t c = 0; c < components; ++c) {
                const unsigned tables = s[2 + 2 * c];
                if ((tables >> 4) > 3 || (tables & 15) > 3) return false;
                // The high half names the DC table, the low half the AC table: 0x11 sets bits 1
                // and 5, laid out as in `huffman`.
                used |= 1u << (tables >> 4) | 1u << (4 + (tables & 15));
            }
            // Compared only now, because tables may also stand between the frame header and the
            // scan.
            if ((quant & quantUsed) != quantUsed) return false;
            if ((huffman & used) == used) return true;
            // The standard tables are DC and AC tables 0 and 1.
            return huffman == 0 && defaultHuffman && (used & ~0x33u) == 0;
        }
        i += 2 + length;
    }
    // The data ended before any scan.
    return false;
}

}  // namespace platform
