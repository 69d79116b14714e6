// Catalogue queries, the SHOW ?? listing, the converter's edge cases and
// failures, the padding warnings, and the command status texts.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "display/CommandStatus.h"
#include "display/Conv.h"
#include "support/CaptureOutput.h"
#include "support/PtySession.h"

namespace {

using vorntest::CaptureOutput;

// A name must match over its whole length, apart from case: a leading part such as "R565" and a
// longer string such as "R565.RGBx" both give -1, as do an empty and a null name.
TEST(Catalogue, FindsNamesIgnoringCaseOnly) {
    EXPECT_EQ(display::FindPixelFormat("r565.rgb"), display::kFmtR565);
    EXPECT_EQ(display::FindPixelFormat("R565.RGB"), display::kFmtR565);
    EXPECT_EQ(display::FindPixelFormat("y420.u01-y-y+v01-y-y"), 53);
    EXPECT_EQ(display::FindPixelFormat("R565"), -1);
    EXPECT_EQ(display::FindPixelFormat("R565.RGBx"), -1);
    EXPECT_EQ(display::FindPixelFormat(""), -1);
    EXPECT_EQ(display::FindPixelFormat(nullptr), -1);
    // Each name must lead back to its own index, which also proves that no two names differ in
    // case alone.
    for (int i = 0; i < display::kPixelFormatCount; ++i) EXPECT_EQ(display::FindPixelFormat(display::PixelFormatName(i)), i) << i;
}

TEST(Catalogue, RowsCarryTheirFieldsAndInvalidIndexesGiveEmptyAnswers) {
    struct Row {
        // bits is the figure for the listing and storage is what a pixel takes in memory: row 14
        // shows 18 bits but occupies 32. A negative figure belongs to a YUV row, and the listing
        // prints it in brackets, so -12 becomes "(12)". yuvSubOrder is -1 for the RGB and mono
        // rows.
        int index, access, bits, storage, yuvSubOrder;
        const char* family;
        const char* subOrder;
        const char* name;
    };
    const Row rows[] = {
        {0, 1, 8, 8, -1, "RGB 3:3:2", "RGB", "R332.RGB"},
        {1, 1, 12, 12, -1, "RGB 4:4:4", "GB-R", "R444.GB-R"},
        {8, 1, 18, 18, -1, "RGB 6:6:6", "RG-gB-b", "R666.RG-gB-b"},
        {14, 4, 18, 32, -1, "RGB 6:6:6", "xRxGxBx", "R666.xRxGxBx"},
        {21, 2, 24, 24, -1, "RGB 8:8:8", "RG-B", "R888.RG-B"},
        {24, 4, 24, 32, -1, "aRGB 8:5:6:5", "ARGB", "ARGB8565.ARxGxBx"},
        {26, 4, 32, 32, -1, "aRGB 8:8:8:8", "RGBA", "RGBA8888.RGBA"},
        {27, 1, 8, 8, -1, "MONO 8BPP", "n0", "M8.n0"},
        {31, 1, -12, 12, 3, "YUV 4:1:1", "Y0-V-Y1-U-Y3-Y2", "Y411.Y0-V-Y1-U-Y3-Y2"},
        {36, 2, -16, 16, 4, "YUV 4:2:2", "Y1Y0@VU", "Y422.Y1Y0@VU"},
        {42, 2, -12, 12, 10, "YUV 4:2:0", "Y1Y0-Y3Y2@VU", "Y420.Y1Y0-Y3Y2@VU"},
        {53, 1, -12, 12, 11, "YUV 4:2:0", "U01-Y-Y+V01-Y-Y", "Y420.U01-Y-Y+V01-Y-Y"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(display::PixelFormatAccessSize(r.index), r.access);
        EXPECT_EQ(display::PixelFormatBitsShown(r.index), r.bits);
        EXPECT_EQ(display::PixelFormatStorageBits(r.index), r.storage);
        EXPECT_EQ(display::PixelFormatYuvSubOrder(r.index), r.yuvSubOrder);
        EXPECT_STREQ(display::PixelFormatFamily(r.index), r.family);
        EXPECT_STREQ(display::PixelFormatSubOrder(r.index), r.subOrder);
        EXPECT_STREQ(display::PixelFormatName(r.index), r.name);
        // EnumPixelFormat must hand out the same strings as the single getters.
        const char *family = nullptr, *name = nullptr, *subOrder = nullptr;
        ASSERT_TRUE(display::EnumPixelFormat(r.index, &family, &name, &subOrder));
        EXPECT_STREQ(family, r.family);
        EXPECT_STREQ(name, r.name);
        EXPECT_STREQ(subOrder, r.subOrder);
    }
    // 54 is the first index past the last row. The text getters answer with an empty string rather
    // than null, so a caller can print the result unchecked, and the sizes are 0.
    for (int bad : {-1, 54, 1000}) {
        EXPECT_FALSE(display::IsValidPixelFormat(bad));
        EXPECT_FALSE(display::EnumPixelFormat(bad, nullptr, nullptr, nullptr));
        EXPECT_STREQ(display::PixelFormatName(bad), "");
        EXPECT_STREQ(display::PixelFormatFamily(bad), "");
        EXPECT_EQ(display::PixelFormatAccessSize(bad), 0);
        EXPECT_EQ(display::PixelFormatYuvSubOrder(bad), -1);
        EXPECT_EQ(display::PixelFormatImageSize(bad, 4, 4), 0u);
        EXPECT_EQ(display::PixelFormatLineSize(bad, 4), 0u);
    }
    // The sub-ordering of every row but 24 is the name after its point.
    for (int i = 0; i < display::kPixelFormatCount; ++i) {
        // Row 24 is the exception because its sub-ordering is "ARGB" while its name ends in
        // "ARxGxBx".
        if (i == 24) continue;
        const std::string name = display::PixelFormatName(i);
        EXPECT_EQ(name.substr(name.find('.') + 1), display::PixelFormatSubOrder(i)) << name;
    }
    // The count of 4 and the four named rows belong together: the count shows that no further row
    // is marked as a chip layer format.
    int chip = 0;
    for (int i = 0; i < display::kPixelFormatCount; ++i) chip += display::IsChipLayerFormat(i);
    EXPECT_EQ(chip, 4);
    EXPECT_TRUE(display::IsChipLayerFormat(display::kFmtR332) && display::IsChipLayerFormat(display::kFmtR565) && display::IsChipLayerFormat(display::kFmtR888BGR) &&
                display::IsChipLayerFormat(display::kFmtM8));
}

TEST(Catalogue, LineSizesOfTheEdgeCases) {
    EXPECT_EQ(display::PixelFormatLineSize(1, 3), 5u);   // (int)(4.5 + 0.5)
    EXPECT_EQ(display::PixelFormatLineSize(8, 3), 7u);   // (int)(6.75 + 0.75)
    // This row adds a byte to lines of odd width: 3 * 3 + 1 = 10.
    EXPECT_EQ(display::PixelFormatLineSize(10, 3), 10u);
    EXPECT_EQ(display::PixelFormatLineSize(28, 6), 12u);  // ((6+3)>>2)*6
    // The width is rounded up to a whole pair of pixels, so 3 counts as 4, at 2 bytes each.
    EXPECT_EQ(display::PixelFormatLineSize(32, 3), 8u);
    // Row 36 keeps its chroma in a separate plane, so the line size covers the luma alone: 3
    // rounded up to 4, one byte each.
    EXPECT_EQ(display::PixelFormatLineSize(36, 3), 4u);
    // Rows 43 and 42 have different line sizes but the same image size. Width 5 counts as 6 and
    // height 3 as 4. Row 43 interleaves the chroma, giving 9 bytes a line and 4 * 9 = 36; row 42
    // has 4 luma lines of 6 bytes and then 12 bytes of chroma, again 36.
    EXPECT_EQ(display::PixelFormatLineSize(43, 5), 9u);
    EXPECT_EQ(display::PixelFormatLineSize(42, 5), 6u);
    EXPECT_EQ(display::PixelFormatImageSize(43, 5, 3), 36u);
    EXPECT_EQ(display::PixelFormatImageSize(42, 5, 3), 36u);
}

TEST(Catalogue, HugeSizesDoNotWrap) {
    // 10^10 pixels of 4 bytes do not fit in 32 bits, so the product has to be formed in 64.
    EXPECT_EQ(display::PixelFormatImageSize(display::kFmtARGB8888, 100000, 100000), 40000000000ull);
    EXPECT_EQ(display::PixelFormatImageSize(8, 100000, 100000), 22500000000ull);
    // 2^80 pixels exceed even 64 bits. The result stays at the maximum, so a later comparison with
    // a buffer size still fails instead of meeting a small wrapped number.
    EXPECT_EQ(display::PixelFormatImageSize(display::kFmtARGB8888, 1ull << 40, 1ull << 40), UINT64_MAX);  // saturates
    EXPECT_EQ(display::PixelFormatLineSize(8, UINT64_MAX), UINT64_MAX);
}

TEST(Catalogue, WindowCodesAndExtendedNumbersSelectRows) {
    struct Case {
        uint32_t value;
        int window, command;
    };
    // Codes 0 to 7 go through the same table for both functions, with 3 and 7 unassigned. Only the
    // command form also takes 100 to 153 and subtracts 100, so 125 is row 25 for a command and
    // invalid for a window. 99 and 154 are the values just outside that range.
    for (Case c : {Case{0, 20, 20}, Case{1, 5, 5}, Case{2, 27, 27}, Case{3, -1, -1}, Case{4, 20, 20}, Case{5, 5, 5},
                   Case{6, 0, 0}, Case{7, -1, -1}, Case{99, -1, -1}, Case{100, -1, 0}, Case{125, -1, 25},
                   Case{153, -1, 53}, Case{154, -1, -1}, Case{0xFFFFFFFF, -1, -1}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(display::WindowFormatToPixelFormat(c.value), c.window);
        EXPECT_EQ(display::CommandFormatToPixelFormat(c.value), c.command);
    }
}

TEST(Catalogue, ListingShowsEveryRowGroupedByFamily) {
    CaptureOutput capture;
    EXPECT_TRUE(display::PrintPixelFormatCatalogue());
    const std::string out = capture.Take();
    const std::string head =
        "\n"
        "                 List of all possible formats for SHOW\n"
        "                 To use, specify F=n where n is the index as given below.\n"
        "                 Warning: The chip may not support the format specified.\n\n"
        "                 Index\tBPP\tFormat\t\tSub-ordering\n"
        "                 -----\t---\t------\t\t-------------------------\n"
        "               * 100  \t  8\tRGB 3:3:2 \tR332.RGB\n"
        "\n"
        "                 101  \t 12\tRGB 4:4:4 \tR444.GB-R\n";
    EXPECT_EQ(out.substr(0, head.size()), head);
    // The star marks the chip layer formats. The printed index is the row plus 100, the form that
    // CommandFormatToPixelFormat accepts.
    EXPECT_NE(out.find("\n               * 105  \t 16\tRGB 5:6:5 \tR565.RGB\n"), std::string::npos);
    // The match runs across the change from the mono family to YUV 4:1:1, so it also pins the
    // empty line between them.
    EXPECT_NE(out.find("\n               * 127  \t  8\tMONO 8BPP \tM8.n0\n\n"
                       "                 128  \t(12)\tYUV 4:1:1 \tY411.U-Y0-V-Y1-Y2-Y3\n"),
              std::string::npos);
    EXPECT_NE(out.find("\n                 132  \t(16)\tYUV 4:2:2 \tY422.UY-VY\n"), std::string::npos);
    EXPECT_NE(out.find("\n                 153  \t(12)\tYUV 4:2:0 \tY420.U01-Y-Y+V01-Y-Y\n\n"
                       "               * Indicates valid format on this chip\n\n"),
              std::string::npos);
    const std::string tail =
        "                   RGB888.RG-B = 24bpp packed, 2byte access size\n"
        "                   RGB888.xR-GB = 24bpp unpacked, 2byte access size\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // 54 row lines; 14 families, so 13 of the rows follow an empty line.
    std::vector<std::string> lines;
    // Splits the text into lines without their newlines; a last line that has no newline is kept
    // too.
    for (std::size_t at = 0, end; at < out.size(); at = end + 1) {
        end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        lines.push_back(out.substr(at, end - at));
    }
    int rows = 0, breaks = 0;
    // Starts at 1 because each row looks back at the line before it. A row line has the first
    // digit of its index in column 17, after either 17 blanks or 15 blanks, a star and a blank.
    // The header lines have a letter or a dash there and the closing notes a blank, so they are
    // not counted.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].size() > 20 && std::isdigit(static_cast<unsigned char>(lines[i][17]))) {
            ++rows;
            breaks += lines[i - 1].empty();
        }
    EXPECT_EQ(rows, 54);
    EXPECT_EQ(breaks, 13);
}

// Conversion edge cases: the padding warnings (straight to standard output)
// and sizes, the clip to the source, and failures that leave dst untouched.
struct WarnCase {
    // The destination row; the source is an ARGB8888 image of the same width and height.
    int row;
    uint32_t w, h;
    // The exact text expected on standard output, empty when the size needs no padding.
    std::string warnings;
    // Both the value convertImage returns and the length of the buffer it is given, so the padded
    // size must fit without a spare byte.
    uint64_t size;
};

TEST(Convert, PaddingWarningsAndSizes) {
    const std::string w422 = "WARNING: YUV 4:2:2 requires width to be a multiple of 2.  Output will be padded.\n";
    const std::string w420w = "WARNING: YUV 4:2:0 requires width to be a multiple of 2.  Output will be padded.\n";
    // This text has one blank after the full stop where the width texts have two. The comparison
    // is exact, so the difference has to stay.
    const std::string w420h = "WARNING: YUV 4:2:0 requires height to be a multiple of 2. Output will be padded.\n";
    const std::string w411 = "WARNING: YUV 4:1:1 requires width to be a multiple of 4.  Output will be padded.\n";
    // 4:2:2 shares chroma along a line only, so 4x3 is silent although its height is odd. 4:2:0
    // shares it in both directions: 5x3 warns twice, width first, and is stored as 6x4, which is 4
    // lines of 9 bytes or 36. 4:1:1 stores groups of 4 pixels in 6 bytes, so a width of 6 takes
    // two groups, 12 bytes.
    const WarnCase cases[] = {
        {32, 3, 1, w422, 8},
        {36, 3, 2, w422, 16},
        {32, 4, 3, "", 24},
        {43, 5, 3, w420w + w420h, 36},
        {43, 4, 3, w420h, 24},
        {51, 5, 2, w420w, 18},
        {28, 6, 1, w411, 12},
        {28, 8, 3, "", 36},
        {display::kFmtR565, 3, 3, "", 18},
    };
    for (const WarnCase& c : cases) {
        SCOPED_TRACE(std::string(display::PixelFormatName(c.row)) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        std::vector<uint8_t> src(c.w * c.h * 4, 0x80), dst(c.size, 0);
        CaptureOutput capture;
        EXPECT_EQ(display::convertImage({src.data(), src.size(), display::kFmtARGB8888, c.w, c.h, 0}, {dst.data(), dst.size(), c.row, c.w, c.h, 0}),
                  c.size);
        EXPECT_EQ(capture.Take(), c.warnings);
    }
}

TEST(Convert, OddWidthInto422RepeatsTheLastPixel) {
    // Pixels: white, red, blue; the second pair is blue twice.
    std::vector<uint8_t> src = {255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    std::vector<uint8_t> dst(8, 0xEE);
    // Swallows the warning about the odd width, which would otherwise land in the test output.
    CaptureOutput quiet;
    ASSERT_EQ(display::convertImage({src.data(), src.size(), display::kFmtARGB8888, 3, 1, 0}, {dst.data(), dst.size(), 32, 3, 1, 0}), 8u);
    // White Y 255, red Y 76 U -43 V 127: chroma of the pair (0-43)/2 = -21, 127/2 = 63.
    // Blue: Y 29, U 127, V -20.
    EXPECT_EQ(dst, (std::vector<uint8_t>{255, 0xEB, 76, 63, 29, 127, 29, 0xEC}));
}

TEST(Convert, KnownColours) {
    struct Case {
        int row;
        uint32_t argb;
        std::vector<uint8_t> bytes;
    };
    // 0xFF8040 in 5:6:5 has red 31, green 32 and blue 8, which makes 0xFC08. R565.RGB stores the
    // low byte first, 08 FC, and row 6 stores the same value the other way round.
    const Case cases[] = {
        {22, 0xFF000000, {0x00, 0x80}},                // black with alpha into ARGB1555
        {32, 0x00FFFFFF, {255, 0, 255, 0}},            // white: Y 255, no chroma
        {32, 0x00FF0000, {76, 0xD5, 76, 127}},         // red: Y 76, U -43, V 127
        {display::kFmtM8, 0x00FF0000, {76}},
        {display::kFmtR565, 0x00FF8040, {0x08, 0xFC}},
        {6, 0x00FF8040, {0xFC, 0x08}},
        {24, 0x80FF8040, {0x40, 0x80, 0xF8, 0x80}},
        {26, 0x11223344, {0x11, 0x44, 0x33, 0x22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(display::PixelFormatName(c.row));
        // With equal neighbours the shared chroma of a YUV pair is simply that of the one colour,
        // so no averaging enters the expected bytes.
        std::vector<uint8_t> src(8);  // two equal pixels
        // Lays the colour out with its low byte first, so memory holds blue, green, red and alpha
        // in that order.
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(c.argb >> (8 * (i % 4)));
        std::vector<uint8_t> dst(display::PixelFormatImageSize(c.row, 2, 1), 0xEE);
        ASSERT_NE(display::convertImage({src.data(), src.size(), display::kFmtARGB8888, 2, 1, 0}, {dst.data(), dst.size(), c.row, 2, 1, 0}), 0u);
        // Cuts the result to the bytes listed. For the RGB and mono rows that is the first pixel;
        // for row 32 it is the whole pair.
        dst.resize(c.bytes.size());
        EXPECT_EQ(dst, c.bytes);
    }
}

TEST(Convert, DestinationIsClippedToTheSource) {
    std::vector<uint8_t> src(2 * 2 * 4, 0xFF);
    std::vector<uint8_t> dst(10 * 10 * 2, 0xEE);
    // The destination claims 10x10, but only the 2x2 pixels of the source are converted, and the
    // return value counts their 8 bytes.
    EXPECT_EQ(display::convertImage({src.data(), src.size(), display::kFmtARGB8888, 2, 2, 0}, {dst.data(), dst.size(), display::kFmtR565, 10, 10, 0}), 8u);
    // Without a stride the lines are packed at the clipped width: the second one starts at byte 4,
    // not at byte 20.
    EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + 8), std::vector<uint8_t>(8, 0xFF));
    EXPECT_EQ(dst[8], 0xEE);
}

TEST(Convert, FailuresWriteNothing) {
    std::vector<uint8_t> src(5 * 3 * 4, 0x40);
    struct Case {
        const char* what;
        int srcFormat, dstFormat;
        // The size claimed in the descriptor, which can be smaller than the vector behind it.
        std::size_t buffer;
        uint32_t stride;
    };
    // 5x3 pixels of R565 take 30 bytes and the 4:2:0 row takes 36, so 29 and 35 each miss by one.
    // With a stride of 16 the third line starts at byte 32, already past the 30 bytes given.
    const Case cases[] = {
        {"source index", 54, display::kFmtR565, 30, 0},
        {"destination index", display::kFmtARGB8888, -1, 30, 0},
        {"one byte short", display::kFmtARGB8888, display::kFmtR565, 29, 0},
        {"4:2:0 one byte short", display::kFmtARGB8888, 43, 35, 0},
        {"stride beyond the buffer", display::kFmtARGB8888, display::kFmtR565, 30, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The vector is longer than any size claimed, so a wrong write of a few bytes too many
        // would land in it and show up in the comparison.
        std::vector<uint8_t> dst(64, 0xEE);
        CaptureOutput quiet;
        EXPECT_EQ(display::convertImage({src.data(), src.size(), c.srcFormat, 5, 3, 0}, {dst.data(), c.buffer, c.dstFormat, 5, 3, c.stride}), 0u);
        EXPECT_EQ(dst, std::vector<uint8_t>(64, 0xEE));
    }
}

TEST(Convert, HugeImagesAreRefusedBeforeAnythingIsTouched) {
    // Both buffers hold only 16 bytes although the descriptors speak of huge images, so the
    // refusal has to come from the size calculation alone.
    std::vector<uint8_t> src(16, 0x40), dst(16, 0xEE);
    for (int row : {display::kFmtR565, 8, 36, 43}) {
        SCOPED_TRACE(display::PixelFormatName(row));
        // Sizes beyond 32 bits are the point here: cut to 32 bits, they could look small enough to
        // pass.
        EXPECT_GT(display::PixelFormatImageSize(row, 100000, 100000), 1ull << 32);
        EXPECT_EQ(display::convertImage({src.data(), src.size(), display::kFmtARGB8888, 100000, 100000, 0},
                               {dst.data(), dst.size(), row, 100000, 100000, 0}),
                  0u);
        // A stride that alone reaches past 4 GiB.
        EXPECT_EQ(display::convertImage({src.data(), src.size(), display::kFmtARGB8888, 2, 100000, 0},
                               {dst.data(), dst.size(), row, 2, 100000, 0xFFFFFFFF}),
                  0u);
    }
    EXPECT_EQ(dst, std::vector<uint8_t>(16, 0xEE));
}

TEST(Convert, StrideLeavesTheGapBetweenLinesAlone) {
    std::vector<uint8_t> src(3 * 2 * 4, 0xFF);
    // The last line needs no gap after it: one full stride of 8 and then 6 bytes of pixels.
    std::vector<uint8_t> dst(8 + 6, 0xEE);
    // The result counts pixel bytes only, 2 * 6 = 12, and leaves out the 2 bytes of the gap.
    EXPECT_EQ(display::convertImage({src.data(), src.size(), display::kFmtARGB8888, 3, 2, 0}, {dst.data(), dst.size(), display::kFmtR565, 3, 2, 8}), 12u);
    EXPECT_EQ(dst, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(WritePixel, SharedBytesKeepTheNeighbour) {
    // "R444.GB-R", width 3: 5 bytes per line; pixel 1 owns the high nibble of
    // byte 1 and byte 2.
    std::vector<uint8_t> img(5, 0xAA);
    const display::ImageDesc desc{img.data(), img.size(), 1, 3, 1, 0};
    // Called without its namespace, which works because desc is a display type; the calls below
    // that pass a braced list have to name it. The channels shrink to red 1, green 3 and blue 5:
    // blue goes into the high nibble of byte 1 and the other two into byte 2.
    WritePixelARGB(desc, 1, 0, 0xFF123456);
    EXPECT_EQ(img, (std::vector<uint8_t>{0xAA, 0x5A, 0x13, 0xAA, 0xAA}));
    // Pixel 2 owns byte 3 and the low nibble of byte 4; the high nibble of byte 4 belongs to no
    // pixel and keeps its A.
    WritePixelARGB(desc, 2, 0, 0x00FFFFFF);
    EXPECT_EQ(img, (std::vector<uint8_t>{0xAA, 0x5A, 0x13, 0xFF, 0xAF}));
    // "R666.RG-gB-b": pixel 1 of a 2x1 image is stream bits 18..35.
    std::vector<uint8_t> packed(display::PixelFormatImageSize(8, 2, 1), 0x00);
    ASSERT_EQ(packed.size(), 5u);
    display::WritePixelARGB({packed.data(), packed.size(), 8, 2, 1, 0}, 1, 0, 0x00FFFFFF);
    // Bits 18 to 35 are the upper six of byte 2, all of byte 3 and the lower four of byte 4.
    EXPECT_EQ(packed, (std::vector<uint8_t>{0x00, 0x00, 0xFC, 0xFF, 0x0F}));
}

TEST(WritePixel, OutsideTheImageOrBufferNothingIsWritten) {
    std::vector<uint8_t> img(8, 0xEE);
    // x equal to the width, and then y equal to the height, are the first positions outside.
    display::WritePixelARGB({img.data(), img.size(), display::kFmtR565, 2, 2, 0}, 2, 0, 0);
    display::WritePixelARGB({img.data(), img.size(), display::kFmtR565, 2, 2, 0}, 0, 2, 0);
    // Pixel (0, 0) itself would fit into 7 bytes, yet the write is refused because the whole 2x2
    // image needs 8.
    display::WritePixelARGB({img.data(), 7, display::kFmtR565, 2, 2, 0}, 0, 0, 0);  // buffer smaller than the image
    display::WritePixelARGB({img.data(), img.size(), 54, 2, 2, 0}, 0, 0, 0);
    EXPECT_EQ(img, std::vector<uint8_t>(8, 0xEE));
    // The counterpart: the last pixel inside is written, so the untouched bytes above are not due
    // to a call that never writes.
    display::WritePixelARGB({img.data(), img.size(), display::kFmtR565, 2, 2, 0}, 1, 1, 0);
    EXPECT_EQ(img, (std::vector<uint8_t>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0, 0}));
}

TEST(WritePixel, YuvRowsTakeTheLumaAndTheGroupsChroma) {
    std::vector<uint8_t> img(8, 0xEE);
    display::WritePixelARGB({img.data(), img.size(), 32, 4, 1, 0}, 3, 0, 0x00FF0000);  // red into the second pair
    // Pixel 3 is the second of its pair: its luma goes to byte 6 and the pair's U and V to bytes 5
    // and 7. Byte 4, the luma of pixel 2, stays, although that pixel now shares the new chroma.
    EXPECT_EQ(img, (std::vector<uint8_t>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xD5, 76, 127}));
}

TEST(CommandStatus, NamesAndEndings) {
    struct Case {
        uint32_t status;
        const char* name;
        const char* printed;
        bool ok;
    };
    // CS_REPORTED prints nothing but still counts as a failure, unlike CS_OK. The value 8 stands
    // for a status without a name.
    const Case cases[] = {
        {display::CS_OK, "No error", "", true},
        {display::CS_FILE_OPEN, "File open", "ERROR: File open\n", false},  // no file named: no name to give
        {display::CS_INVALID_ENTRY, "Invalid entry", "ERROR: Invalid entry 'w=0'\n", false},
        {display::CS_BAD_FORMAT, "Unspecified/unsupported color format", "ERROR: Unspecified/unsupported color format\n", false},
        {display::CS_NO_MEMORY, "No memory", "ERROR: No memory\n", false},
        {display::CS_TEST_PATTERN, "Test pattern", "ERROR: Test pattern\n", false},
        {display::CS_FILE_READ, "File read", "ERROR: File read\n", false},
        {display::CS_FILE_WRITE, "File write", "ERROR: File write\n", false},
        {display::CS_REPORTED, "", "", false},
        {8, "Unknown error", "ERROR: Unknown error\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_STREQ(display::CommandStatusName(c.status), c.name);
        CaptureOutput capture;
        // The second argument is quoted in the message when it is not empty, so only the invalid
        // entry passes one here.
        EXPECT_EQ(display::FinishCommand(c.status, c.status == display::CS_INVALID_ENTRY ? "w=0" : ""), c.ok);
        EXPECT_EQ(capture.Take(), c.printed);
    }
}

// With the file's name, the file statuses say which file and why.
TEST(CommandStatus, FileStatusesNameTheFileAndTheReason) {
    vorntest::TempDir dir;
    // The directory "no" does not exist in the fresh temporary directory, so opening this path
    // must fail with a known reason.
    const std::string missing = dir.path() + "/no/such.bin";
    struct Case {
        uint32_t status;
        std::string file;
        int error;  // errno as the failed read or write left it
        std::string printed;
    } cases[] = {
        {display::CS_FILE_OPEN, missing, 0, "ERROR: File open '" + missing + "': No such file or directory\n"},
        {display::CS_FILE_WRITE, "out.bin", ENOSPC, "ERROR: File write 'out.bin': No space left on device\n"},
        {display::CS_FILE_READ, "in.bin", 0, "ERROR: File read 'in.bin'\n"},
    };
    for (const Case& c : cases) {
        CaptureOutput capture;
        // Set directly before the call, because other library calls in between could change errno.
        errno = c.error;
        EXPECT_FALSE(display::FinishCommand(c.status, c.file.c_str()));
        EXPECT_EQ(capture.Take(), c.printed);
    }
}

}  // namespace
