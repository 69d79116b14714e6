// The picture readers and writers on small hand-made files: row order and
// padding, palettes, bit fields, the PPM header rules and broken headers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/Conv.h"
#include "display/ImageFile.h"
#include "support/PtySession.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low 16 bits of v with the low byte first, as BMP fields need: 24 becomes 18 00. There
// is no bounds check, so the vector must already reach at + 1.
void Put16(Bytes& b, std::size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
// The four-byte counterpart of Put16. Shifting by 8 * i puts the lowest byte first whatever the
// byte order of the host, so 0xF800 becomes 00 F8 00 00.
void Put32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A BMP with a 40-byte information header; `pixels` are the file rows as
// stored (already padded), `palette` BGRx entries.
Bytes MakeBmp(int32_t width, int32_t height, uint16_t bits, const Bytes& pixels, const Bytes& palette = {},
              uint32_t clrUsed = 0, uint32_t compression = 0) {
    // 54 is the 14-byte file header plus the 40-byte information header. The zero fill supplies
    // the fields that are not set below.
    Bytes b(54 + palette.size() + pixels.size(), 0);
    b[0] = 'B';
    b[1] = 'M';
    // The pixels start right behind the palette, so two entries of four bytes give 54 + 8 = 62.
    const uint32_t offBits = 54 + static_cast<uint32_t>(palette.size());
    Put32(b, 2, offBits + static_cast<uint32_t>(pixels.size()));
    Put32(b, 10, offBits);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    // The cast keeps the two's complement bits, so a height of -2 is stored as FE FF FF FF and
    // still reads back as negative, which marks a top-down picture.
    Put32(b, 22, static_cast<uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 30, compression);
    Put32(b, 46, clrUsed);
    // With compression 3 the same argument carries the three colour masks, because they also sit
    // directly behind the 40-byte header.
    std::copy(palette.begin(), palette.end(), b.begin() + 54);
    std::copy(pixels.begin(), pixels.end(), b.begin() + 54 + static_cast<std::ptrdiff_t>(palette.size()));
    return b;
}

// Gives each test its own temporary directory, since googletest builds a new fixture object per
// test. File names may therefore repeat between tests.
class ImageFiles : public ::testing::Test {
protected:
    // Builds the string from iterators rather than a C pointer, so zero bytes in the picture are
    // kept. The returned path goes straight into a loader or probe.
    std::string Write(const std::string& name, const Bytes& data) {
        return dir.Write(name, std::string(data.begin(), data.end()));
    }
    vorntest::TempDir dir;
};

// The same file bytes are loaded twice with only the sign of the height changed. Each row is three
// bytes, blue first, plus one byte to reach a multiple of four.
TEST_F(ImageFiles, BmpRowOrderFollowsTheSignOfTheHeight) {
    // Two rows of one 24-bit pixel each: file row 0 is blue, file row 1 red.
    const Bytes rows = {0xFF, 0, 0, 0, /* row 1 */ 0, 0, 0xFF, 0};
    Bytes out(6);
    ASSERT_EQ(display::loadBmp(Write("up.bmp", MakeBmp(1, 2, 24, rows)), out.data(), out.size(), display::kFmtR888RGB), display::IFE_OK);
    EXPECT_EQ(out, (Bytes{0xFF, 0, 0, 0, 0, 0xFF}));  // bottom-up: red on top
    ASSERT_EQ(display::loadBmp(Write("down.bmp", MakeBmp(1, -2, 24, rows)), out.data(), out.size(), display::kFmtR888RGB), display::IFE_OK);
    EXPECT_EQ(out, (Bytes{0, 0, 0xFF, 0xFF, 0, 0}));  // top-down: blue on top
    uint32_t w = 0, h = 0;
    // Probes the file written for the load above. The stored height is -2, but callers must get
    // the plain row count 2.
    EXPECT_EQ(display::probeImage(dir.path() + "/down.bmp", &w, &h, nullptr), display::IFE_OK);
    EXPECT_EQ(h, 2u);
}

TEST_F(ImageFiles, BmpRowsOfThreePixelsSkipTheirPadding) {
    // 9 data bytes and 3 padding bytes per row; the padding must not show.
    Bytes rows;
    for (int r = 0; r < 2; ++r) {
        // Column and row go into the blue and green bytes, so a shifted or swapped pixel shows in
        // the comparison.
        for (int x = 0; x < 3; ++x) rows.insert(rows.end(), {uint8_t(x), uint8_t(r), 0x80});
        rows.insert(rows.end(), {0xEE, 0xEE, 0xEE});
    }
    Bytes out(18);
    // The destination order B-G-R equals the stored order and the negative height keeps the row
    // order, so the expected output is the file rows with the 0xEE bytes removed.
    ASSERT_EQ(display::loadBmp(Write("pad.bmp", MakeBmp(3, -2, 24, rows)), out.data(), out.size(), display::kFmtR888BGR), display::IFE_OK);
    EXPECT_EQ(out, (Bytes{0, 0, 0x80, 1, 0, 0x80, 2, 0, 0x80, 0, 1, 0x80, 1, 1, 0x80, 2, 1, 0x80}));
}

// A colour count of 0 in an 8-bit file stands for all 256 entries. Index 255 is used because it
// resolves correctly only if the table is read to its last entry.
TEST_F(ImageFiles, EightBitBmpReadsAFullPaletteWhenNoneIsCounted) {
    Bytes palette(256 * 4, 0);
    palette[255 * 4 + 0] = 0x11;  // blue of entry 255
    palette[255 * 4 + 1] = 0x22;
    palette[255 * 4 + 2] = 0x33;
    palette[1 * 4 + 2] = 0xFF;  // entry 1: red
    const Bytes rows = {255, 1, 0, 0};
    Bytes out(6);
    ASSERT_EQ(display::loadBmp(Write("p.bmp", MakeBmp(2, 1, 8, rows, palette, 0)), out.data(), out.size(), display::kFmtR888RGB),
              display::IFE_OK);
    // Palette entries are stored blue, green, red, so 11 22 33 comes out as 33 22 11 in R-G-B
    // order.
    EXPECT_EQ(out, (Bytes{0x33, 0x22, 0x11, 0xFF, 0, 0}));
}

// With two entries counted, index 200 has no colour of its own. It must give black, not bytes that
// happen to follow the palette in the file.
TEST_F(ImageFiles, PaletteIndexBeyondTheCountedEntriesIsBlack) {
    Bytes palette = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0};  // two entries: red, green
    const Bytes rows = {1, 200, 0, 0};
    // The 0x55 fill proves that the black pixel is really written and not left over from a zeroed
    // buffer.
    Bytes out(6, 0x55);
    ASSERT_EQ(display::loadBmp(Write("p2.bmp", MakeBmp(2, 1, 8, rows, palette, 2)), out.data(), out.size(), display::kFmtR888RGB),
              display::IFE_OK);
    EXPECT_EQ(out, (Bytes{0, 0xFF, 0, 0, 0, 0}));
}

TEST_F(ImageFiles, RunLengthCodedEightBitBmpIsDecoded) {
    Bytes palette(256 * 4, 0);
    // Six entries are enough because the stream uses indexes up to 5. Byte 2 of an entry is red.
    for (int i = 0; i < 6; ++i) palette[i * 4 + 2] = static_cast<uint8_t>(i * 10);  // red = 10 x index
    // Bottom row: a run of two 5s, end of line (the third pixel stays 0);
    // top row: three literal pixels 1 2 3 with a pad byte; end of picture.
    const Bytes stream = {2, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
    // The stream skips the third pixel of the bottom row. The 0xAA fill shows that the loader sets
    // skipped pixels to index 0 instead of leaving the destination untouched.
    Bytes out(6, 0xAA);
    ASSERT_EQ(display::loadBmp(Write("rle.bmp", MakeBmp(3, 2, 8, stream, palette, 0, 1)), out.data(), out.size(), display::kFmtM8),
              display::IFE_OK);
    // Grey of pure red r is 299r/1000.
    EXPECT_EQ(out, (Bytes{2, 5, 8, 14, 14, 0}));
    Bytes cut = {2, 5, 0};  // ends inside a run code
    EXPECT_EQ(display::loadBmp(Write("cut.bmp", MakeBmp(3, 2, 8, cut, palette, 0, 1)), out.data(), out.size(), display::kFmtM8),
              display::IFE_FILE_READ);
}

// Compression 3 makes the loader take the channel layout from the masks. Without them a 16-bit BMP
// means five bits per channel, and the green pixel 07E0h would be split differently.
TEST_F(ImageFiles, SixteenBitBmpWithFiveSixFiveFieldsIsReadAsSuch) {
    Bytes masks(12);
    Put32(masks, 0, 0xF800);
    Put32(masks, 4, 0x07E0);
    Put32(masks, 8, 0x001F);
    const Bytes rows = {0x00, 0xF8, 0xE0, 0x07};  // red, green
    Bytes out(4);
    ASSERT_EQ(display::loadBmp(Write("565.bmp", MakeBmp(2, 1, 16, rows, masks, 0, 3)), out.data(), out.size(), display::kFmtR565),
              display::IFE_OK);
    // File and destination share the R565 layout and two pixels fill four bytes without padding,
    // so the data must pass through unchanged.
    EXPECT_EQ(out, rows);
}

TEST_F(ImageFiles, BmpLayoutsVornDoesNotReadAreUnsupported) {
    struct Case {
        const char* what;
        uint16_t bits;
        uint32_t compression;
    } cases[] = {{"4 bits", 4, 0}, {"1 bit", 1, 0}, {"RLE4", 4, 2}, {"48 bits", 48, 0}, {"odd fields", 16, 3}};
    for (const Case& c : cases) {
        Bytes masks(12, 0);  // bit fields all zero: nothing VORN knows
        Bytes out(64);
        // The 48-bit case would need 2 rows of 12 bytes but has 16 bytes of pixels. It must still
        // report the layout, so that check has to come before the one for file length.
        const std::string path = Write("u.bmp", MakeBmp(2, 2, c.bits, Bytes(16, 0), masks, 0, c.compression));
        EXPECT_EQ(display::loadBmp(path, out.data(), out.size(), display::kFmtR888RGB), display::IFE_UNSUPPORTED) << c.what;
    }
}

TEST_F(ImageFiles, BrokenBmpHeadersEndWithTheirError) {
    Bytes good = MakeBmp(2, 2, 24, Bytes(16, 0));
    // Cuts the file at 40 bytes, inside the 54 bytes of headers.
    Bytes truncated(good.begin(), good.begin() + 40);
    // The header claims 100000 rows of 300000 bytes, 30,000,000,000 in all, which does not fit in
    // 32 bits. The 64-byte destination is too small as well, yet the error expected is the one
    // about the file.
    Bytes huge = MakeBmp(100000, 100000, 24, Bytes(16, 0));
    Bytes zeroWidth = MakeBmp(0, 2, 24, Bytes(16, 0));
    // Four rows of 12 bytes need 48 bytes, and 20 are present.
    Bytes shortData = MakeBmp(4, 4, 24, Bytes(20, 0));
    Bytes paletteGone = MakeBmp(2, 2, 8, Bytes(8, 0));
    // Offset 14 holds the size of the information header, and the palette is looked for behind it.
    Put32(paletteGone, 14, 0x7FFFFFF0);  // the palette would lie far past the end
    struct Case {
        const char* what;
        const Bytes& file;
        int error;
    } cases[] = {{"truncated header", truncated, display::IFE_INVALID_HEADER},
                 {"gigabyte picture in a short file", huge, display::IFE_FILE_READ},
                 {"zero width", zeroWidth, display::IFE_INVALID_HEADER},
                 {"short pixel data", shortData, display::IFE_FILE_READ},
                 {"palette past the end", paletteGone, display::IFE_FILE_READ}};
    for (const Case& c : cases) {
        Bytes out(64, 0x5A);
        EXPECT_EQ(display::loadBmp(Write("bad.bmp", c.file), out.data(), out.size(), display::kFmtR888RGB), c.error) << c.what;
    }
    // The 2x2 picture takes 2 * 2 * 3 = 12 bytes in memory. The row padding in the file does not
    // count towards the destination size.
    Bytes small(11);
    EXPECT_EQ(display::loadBmp(Write("ok.bmp", good), small.data(), small.size(), display::kFmtR888RGB), display::IFE_NO_MEMORY)
        << "a destination one byte short is refused";
}

// Rows with zero bytes in their samples pass an explicit length to std::string, because a plain
// literal would end at the first zero. Samples scale as value * 255 / maximum, rounded down: 512
// of 1023 gives 127, and 8 of 15 gives 136.
TEST_F(ImageFiles, PpmHeaderRules) {
    struct Case {
        const char* what;
        std::string file;
        int error;
        Bytes pixels;
    } cases[] = {
        {"P6 with a comment line", std::string("P6\n# made by hand\n2 1\n255\n") + "\x01\x02\x03\x04\x05\x06", display::IFE_OK,
         {1, 2, 3, 4, 5, 6}},
        {"P3 text samples", "P3\n2 1\n255\n10 20 30\n40 50 60\n", display::IFE_OK, {10, 20, 30, 40, 50, 60}},
        {"P3 with comment", "P3\n#c\n1 1 255 7 8 9\n", display::IFE_OK, {7, 8, 9}},
        {"16-bit samples scaled", std::string("P6\n1 1\n65535\n") + std::string("\xFF\xFF\x80\x00\x00\x00", 6),
         display::IFE_OK, {255, 127, 0}},
        {"P3 16-bit", "P3 1 1 1023 1023 512 0\n", display::IFE_OK, {255, 127, 0}},
        {"maximum 15 scaled", std::string("P6\n1 1\n15\n") + std::string("\x0F\x08\x00", 3), display::IFE_OK, {255, 136, 0}},
        {"P3 maximum 2", "P3 1 1 2 2 1 0\n", display::IFE_OK, {255, 127, 0}},
        {"P3 sample above the maximum", "P3\n1 1\n255\n300 0 0\n", display::IFE_FILE_READ, {}},
        {"P6 sample above the maximum", std::string("P6\n1 1\n15\n") + std::string("\x10\x00\x00", 3), display::IFE_FILE_READ, {}},
        {"comments anywhere", "P3 # one\n#two\n1 # three\n1\n# four\n255\n# five\n7 8 9\n", display::IFE_OK, {7, 8, 9}},
        {"comment after the maximum", std::string("P6 1 1 255# ends the header\n") + "\x01\x02\x03", display::IFE_OK, {1, 2, 3}},
        {"P5 is not read", std::string("P5\n1 1\n255\n") + "\x01", display::IFE_INVALID_HEADER, {}},
        {"second comment", "P6\n#one\n#two\n1 1\n255\n\x01\x02\x03", display::IFE_OK, {1, 2, 3}},
        {"no size", "P6\n\n", display::IFE_INVALID_HEADER, {}},
        {"size overflow", "P6\n99999999999 1\n255\n", display::IFE_INVALID_HEADER, {}},
        {"gigabytes claimed by a short file", "P6\n60000 60000\n255\n", display::IFE_FILE_READ, {}},
        {"short data", "P6\n2 2\n255\n\x01\x02", display::IFE_FILE_READ, {}},
        {"P3 short", "P3\n2 1\n255\n1 2 3\n", display::IFE_FILE_READ, {}},
    };
    for (const Case& c : cases) {
        // A good case gets a buffer of exactly the picture's size, so asking for one byte more
        // would fail. Refused cases get 16 bytes, enough for the 2x2 picture with short data,
        // whose error must then come from the file.
        Bytes out(c.pixels.size() ? c.pixels.size() : 16, 0);
        const std::string path = dir.Write("t.ppm", c.file);
        EXPECT_EQ(display::loadPpm(path, out.data(), out.size(), display::kFmtR888RGB), c.error) << c.what;
        // Pixels are compared on success alone; a refused case lists none, and what its buffer
        // holds is left open.
        if (c.error == display::IFE_OK) {
            EXPECT_EQ(out, c.pixels) << c.what;
        }
    }
}

// Checks the grey formats against the same scaling rule as the colour ones: the 16-bit sample
// 0101h is 257, and 257 * 255 / 65535 gives 1.
TEST_F(ImageFiles, PgmIsReadAsGrey) {
    struct Case {
        const char* what;
        std::string file;
        int error;
        Bytes grey;
    } cases[] = {
        {"P5", std::string("P5\n3 1\n255\n") + std::string("\x00\x80\xFF", 3), display::IFE_OK, {0x00, 0x80, 0xFF}},
        {"P2 with comments", "P2 # grey\n3 1\n# max\n255\n0 128 255\n", display::IFE_OK, {0x00, 0x80, 0xFF}},
        {"P5 16-bit", std::string("P5\n2 1\n65535\n") + std::string("\xFF\xFF\x01\x01", 4), display::IFE_OK, {0xFF, 0x01}},
        {"P2 maximum 15", "P2 2 1 15 15 8\n", display::IFE_OK, {0xFF, 0x88}},
        {"P2 sample above the maximum", "P2 1 1 15 16\n", display::IFE_FILE_READ, {}},
        {"P6 is no PGM", std::string("P6\n1 1\n255\n") + "\x01\x02\x03", display::IFE_INVALID_HEADER, {}},
        {"short data", std::string("P5\n4 4\n255\n") + "\x01\x02", display::IFE_FILE_READ, {}},
    };
    for (const Case& c : cases) {
        Bytes out(c.grey.size() ? c.grey.size() : 16, 0);
        const std::string path = dir.Write("t.pgm", c.file);
        EXPECT_EQ(display::loadPgm(path, out.data(), out.size(), display::kFmtM8), c.error) << c.what;
        if (c.error == display::IFE_OK) {
            EXPECT_EQ(out, c.grey) << c.what;
        }
    }
    // Into colour: every channel the grey level; the file's own layout is grey.
    const std::string path = dir.Write("g.pgm", std::string("P5\n2 1\n255\n") + "\x10\x20");
    Bytes rgb(6);
    ASSERT_EQ(display::loadPgm(path, rgb.data(), rgb.size(), display::kFmtR888RGB), display::IFE_OK);
    EXPECT_EQ(rgb, (Bytes{0x10, 0x10, 0x10, 0x20, 0x20, 0x20}));
    Bytes own(2);
    // A format of -1 asks for the file's own layout, here one byte per pixel, so two bytes are
    // enough where R-G-B needed six.
    ASSERT_EQ(display::loadPgm(path, own.data(), own.size(), -1), display::IFE_OK);
    EXPECT_EQ(own, (Bytes{0x10, 0x20}));
    uint32_t w = 0, h = 0;
    ASSERT_EQ(display::probeImage(path, &w, &h, nullptr), display::IFE_OK);
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 1u);
    // The kind is taken from the name's extension regardless of case; no such file has to exist.
    EXPECT_EQ(display::ImageKindOf("a.PGM"), display::ImageKind::Pgm);
}

// The reasons behind an error code, for the command to print.
TEST_F(ImageFiles, RefusalsSayWhatIsWrong) {
    Bytes out(64);
    uint32_t w = 0, h = 0;
    // An OS/2 bitmap: a 12-byte header (width, height as 16-bit words).
    Bytes os2(14 + 12 + 6, 0);
    os2[0] = 'B';
    os2[1] = 'M';
    // The pixels start at 26, behind the 14-byte file header and the 12-byte bitmap header. The
    // size 12 at offset 14 is what tells this header from the longer ones.
    Put32(os2, 10, 26);
    Put32(os2, 14, 12);
    Put16(os2, 18, 2);
    Put16(os2, 20, 1);
    Put16(os2, 22, 1);
    Put16(os2, 24, 24);
    const std::string os2Path = Write("os2.bmp", os2);
    EXPECT_EQ(display::probeImage(os2Path, &w, &h, nullptr), display::IFE_UNSUPPORTED);
    EXPECT_EQ(display::loadBmp(os2Path, out.data(), out.size(), display::kFmtR888RGB), display::IFE_UNSUPPORTED);
    // The text function receives the code alone, so the details come from what the latest probe or
    // load left behind. Read the text before making another such call.
    EXPECT_EQ(ImageFileErrorText(display::IFE_UNSUPPORTED),
              "Unsupported format: an OS/2 BMP (12-byte header); VORN reads BMP headers of 40 bytes or more");
    // A 100-byte file that claims 9000 x 9000 pixels: refused before anything is allocated.
    const std::string claim = dir.Write("claim.ppm", "P6\n9000 9000\n255\n" + std::string(83, 'x'));
    EXPECT_EQ(display::probeImage(claim, &w, &h, nullptr), display::IFE_FILE_READ);
    EXPECT_EQ(ImageFileErrorText(display::IFE_FILE_READ),
              "File read: the file has 100 bytes, too few for the 9000x9000 picture its header claims");
    // 54 header bytes and 46 pixel bytes make 100, against 9000 * 27000 = 243,000,000 bytes
    // claimed. Probe and loader must both refuse it.
    Bytes bmpClaim = MakeBmp(9000, 9000, 24, Bytes(46, 0));
    EXPECT_EQ(display::probeImage(Write("claim.bmp", bmpClaim), &w, &h, nullptr), display::IFE_FILE_READ);
    EXPECT_EQ(display::loadBmp(dir.path() + "/claim.bmp", out.data(), out.size(), display::kFmtR888RGB), display::IFE_FILE_READ);
    // Run-length data that moves past the picture.
    Bytes palette(256 * 4, 0);
    // The pair 0, 2 is a move, followed by the steps right and up: here 0 and 7. The target row
    // must be checked before the next run is written there.
    const Bytes jump = {1, 5, 0, 2, 0, 7, 1, 5, 0, 1};  // a pixel, then a move of 7 rows up in a 2-row picture
    EXPECT_EQ(display::loadBmp(Write("jump.bmp", MakeBmp(3, 2, 8, jump, palette, 0, 1)), out.data(), out.size(), display::kFmtM8),
              display::IFE_FILE_READ);
    EXPECT_EQ(ImageFileErrorText(display::IFE_FILE_READ), "File read: the run-length data jumps past the edge of the 3x2 picture");
    // The same move code with 9 columns right and 0 rows up tests the other edge.
    const Bytes sideways = {0, 2, 9, 0, 0, 1};  // 9 pixels right in a 3-pixel row
    EXPECT_EQ(display::loadBmp(Write("side.bmp", MakeBmp(3, 2, 8, sideways, palette, 0, 1)), out.data(), out.size(), display::kFmtM8),
              display::IFE_FILE_READ);
    // A sample above the maximum; and a success leaves no reason behind.
    EXPECT_EQ(display::loadPpm(dir.Write("big.ppm", "P3 1 1 255 300 0 0\n"), out.data(), out.size(), display::kFmtR888RGB),
              display::IFE_FILE_READ);
    EXPECT_EQ(ImageFileErrorText(display::IFE_FILE_READ), "File read: a sample (300) is above the maximum value (255)");
    EXPECT_EQ(display::loadPpm(dir.Write("ok.ppm", "P3 1 1 255 1 2 3\n"), out.data(), out.size(), display::kFmtR888RGB), display::IFE_OK);
    // After the successful load the same code gives the bare text. A reason that survived would be
    // blamed on a later, unrelated failure.
    EXPECT_EQ(ImageFileErrorText(display::IFE_FILE_READ), "File read");
}

TEST_F(ImageFiles, ProbeTellsSizeAndRefusesWhatItCannotRead) {
    uint32_t w = 7, h = 7;
    // The file holds all 320 * 240 * 3 = 230400 sample bytes, because probing also compares the
    // claimed size with the file's length.
    EXPECT_EQ(display::probeImage(dir.Write("a.ppm", "P6\n# c\n320 240\n255\n" + std::string(230400, 'x')), &w, &h, nullptr),
              display::IFE_OK);
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);
    // A grey picture under a .ppm name is refused: the extension picks the reader, and the magic
    // number must agree with it.
    EXPECT_EQ(display::probeImage(dir.Write("b.ppm", "P5\n1 1\n255\n"), &w, &h, nullptr), display::IFE_INVALID_HEADER);
    // Resets both values so that the next check can tell an untouched size from one written by an
    // earlier probe.
    w = h = 7;
    EXPECT_EQ(display::probeImage(dir.Write("c.raw", "anything"), &w, &h, nullptr), display::IFE_OK);  // not a picture
    EXPECT_EQ(w, 7u);
    EXPECT_EQ(display::probeImage(dir.path() + "/missing.bmp", &w, &h, nullptr), display::IFE_FILE_OPEN);
    ::mkdir((dir.path() + "/folder.bmp").c_str(), 0755);
    // A directory can be opened for reading on Linux, so a successful open alone does not show
    // that the path is a regular file.
    EXPECT_EQ(display::probeImage(dir.path() + "/folder.bmp", &w, &h, nullptr), display::IFE_FILE_OPEN);
    ::mkfifo((dir.path() + "/pipe.ppm").c_str(), 0644);
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so an ordinary
    // open would hang the test.
    EXPECT_EQ(display::probeImage(dir.path() + "/pipe.ppm", &w, &h, nullptr), display::IFE_FILE_OPEN);  // and does not block
    Bytes out(16);
    // The loaders are called directly, without a probe first, so they have to keep the same rule
    // themselves.
    EXPECT_EQ(display::loadPpm(dir.path() + "/pipe.ppm", out.data(), out.size(), -1), display::IFE_FILE_OPEN);
    EXPECT_EQ(display::loadPng(dir.path() + "/folder.bmp", out.data(), out.size(), -1), display::IFE_FILE_OPEN);
}

TEST_F(ImageFiles, PpmAndPgmWritersMakeTheHeaderAndConvert) {
    Bytes pixels(320 * 240 * 3, 0x40);
    const std::string ppm = dir.path() + "/a.ppm";
    ASSERT_EQ(display::writePpm(ppm, pixels.data(), pixels.size(), display::kFmtR888RGB, 320, 240), display::IFE_OK);
    const std::string text = dir.Read("a.ppm");
    // The header takes 3 + 8 + 4 = 15 bytes, and the samples follow at once with no row padding.
    EXPECT_EQ(text.size(), 15u + 230400u);
    EXPECT_EQ(text.substr(0, 15), "P6\n320 240\n255\n");

    // R565 red and white, as grey and as colour.
    const Bytes r565 = {0x00, 0xF8, 0xFF, 0xFF};
    ASSERT_EQ(display::writePgm(dir.path() + "/g.pgm", r565.data(), r565.size(), display::kFmtR565, 2, 1), display::IFE_OK);
    // Pure red gives 255 * 299 / 1000 = 76, which is 4Ch, and white stays FFh.
    EXPECT_EQ(dir.Read("g.pgm"), std::string("P5\n2 1\n255\n") + "\x4C\xFF");
    ASSERT_EQ(display::writePpm(dir.path() + "/c.ppm", r565.data(), r565.size(), display::kFmtR565, 2, 1), display::IFE_OK);
    // The full five-bit red value 31 must widen to FFh, not F8h, or white would come out slightly
    // dark.
    EXPECT_EQ(dir.Read("c.ppm"), std::string("P6\n2 1\n255\n") + std::string("\xFF\x00\x00\xFF\xFF\xFF", 6));
    // A source smaller than the picture makes no file.
    EXPECT_EQ(display::writePpm(dir.path() + "/short.ppm", r565.data(), 3, display::kFmtR565, 2, 1), display::IFE_DATA_CONVERT);
    // Two R565 pixels need four bytes and three were offered. The size has to be checked before
    // the file is created, or an empty or partial picture would remain.
    EXPECT_EQ(dir.Read("short.ppm"), "");
}

}  // namespace
