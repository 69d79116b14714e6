// FLOAD of pictures and video made by outside tools, checked byte for byte
// against what those tools decode: the picture goes into display memory of
// the simulated board and comes back out through FDUMP as a PPM.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "FileSandbox.h"
#include "support/LoggedSession.h"
#include "support/MemoryWrites.h"

namespace {

using filestest::Contains;
using filestest::OutputOf;
using filestest::Sandbox;

// 7 x 5 pixels: odd widths need row padding in BMP files.
constexpr const char* kDump = "fdump got.ppm MEM 0 L69 W=7 H=5 F=0";

struct Made {
    const char* file;
    const char* make;  // shell command that makes `file` from src.ppm
};

TEST(LoadPictures, MatchTheOutsideToolsDecode) {
    Sandbox box;
    // Many colours for the lossless layouts; pure ones for the 5-bit layouts.
    ASSERT_TRUE(box.Sh("convert -size 7x5 xc: -channel R -fx i/6 -channel G -fx j/4 -channel B -fx '(i+j)/10' +channel -depth 8 src.ppm"));
    ASSERT_TRUE(box.Sh("convert -size 7x5 xc:red -fill lime -draw 'rectangle 2,1 4,3' -fill blue -draw 'point 6,4' "
                       "-fill white -draw 'point 0,4' -depth 8 pure.ppm"));
    const Made cases[] = {
        {"im24.bmp", "convert src.ppm -type TrueColor BMP3:im24.bmp"},
        {"im8.bmp", "convert src.ppm -colors 200 -type Palette -compress none BMP3:im8.bmp"},
        {"im8rle.bmp", "convert src.ppm -colors 200 -type Palette BMP3:im8rle.bmp"},
        {"im32.bmp", "convert src.ppm -alpha set -channel A -fx 0.5 -define bmp:subtype=ARGB32 BMP:im32.bmp"},
        {"im555.bmp", "convert pure.ppm -define bmp:subtype=RGB555 BMP:im555.bmp"},
        {"im565.bmp", "convert pure.ppm -define bmp:subtype=RGB565 BMP:im565.bmp"},
        {"nb24.bmp", "ppmtobmp -bpp 24 src.ppm > nb24.bmp"},
        {"nb8.bmp", "pnmquant 256 src.ppm | ppmtobmp -bpp 8 > nb8.bmp"},
        {"p6.ppm", "pnmtopnm src.ppm > p6.ppm"},
        {"p3.ppm", "pnmtoplainpnm src.ppm > p3.ppm"},
        {"deep.ppm", "convert src.ppm -depth 16 deep.ppm"},
        {"low.ppm", "pamdepth 15 src.ppm > low.ppm"},
        {"low3.ppm", "pamdepth 100 src.ppm | pnmtoplainpnm > low3.ppm"},
        {"noted.ppm", "{ printf 'P6 # a\\n# b\\n7 # c\\n5\\n# d\\n255\\n'; convert src.ppm -depth 8 rgb:-; } > noted.ppm"},
        {"p5.pgm", "ppmtopgm src.ppm > p5.pgm"},
        {"p2.pgm", "ppmtopgm src.ppm | pnmtoplainpnm > p2.pgm"},
        {"deep.pgm", "convert src.ppm -colorspace Gray -depth 16 deep.pgm"},
        {"low.pgm", "ppmtopgm src.ppm | pamdepth 7 > low.pgm"},
        {"rgb.png", "convert src.ppm PNG24:rgb.png"},
        {"pal.png", "convert src.ppm PNG8:pal.png"},
        {"alpha.png", "convert src.ppm -alpha set -channel A -fx 0.3 PNG32:alpha.png"},
        {"deep.png", "convert src.ppm PNG48:deep.png"},
        {"grey.png", "convert src.ppm -colorspace Gray grey.png"},
        {"laced.png", "convert src.ppm -interlace PNG laced.png"},
    };
    for (const Made& c : cases) {
        ASSERT_TRUE(box.Sh(c.make)) << c.make;
        const std::string file = c.file;
        auto run = box.Vorn("fload " + file + " MEM 0 * F=0\n" + kDump + "\n");
        EXPECT_TRUE(Contains(OutputOf(run.output, "fload " + file + " MEM 0 * F=0"), "Len=00069h")) << run.output;
        ASSERT_TRUE(box.Sh("convert got.ppm -depth 8 rgb:got.rgb && convert " + file + " -alpha off -depth 8 rgb:want.rgb"))
            << file;
        EXPECT_EQ(box.Read("got.rgb"), box.Read("want.rgb")) << file << "\n" << run.output;
        ASSERT_TRUE(box.Sh("rm -f got.ppm got.rgb want.rgb"));
    }
}

// Samples of fewer than 256 levels scale to 8 bits as ImageMagick reads them
// (value x 255 / maximum, rounded down). ImageMagick 6 keeps maximum values
// of 128 to 254 unscaled; VORN scales those too, so they are left out here.
TEST(LoadPictures, EveryMaximumValueScalesAsImageMagickReadsIt) {
    Sandbox box;
    std::string input;
    std::vector<int> maxima;
    for (int m : {1, 2, 3, 7, 15, 31, 63, 100, 127, 256, 1000, 4095, 65535}) {
        // One grey line holding every level 0..m (at most 256 of them, evenly spread).
        const int count = m < 256 ? m + 1 : 256;
        std::string pgm = "P5\n" + std::to_string(count) + " 1\n" + std::to_string(m) + "\n";
        for (int i = 0; i < count; ++i) {
            const int v = m < 256 ? i : static_cast<int>(static_cast<int64_t>(i) * m / 255);
            if (m > 255) pgm += static_cast<char>(v >> 8);
            pgm += static_cast<char>(v & 0xFF);
        }
        const std::string name = "m" + std::to_string(m);
        box.Write(name + ".pgm", pgm);
        ASSERT_TRUE(box.Sh("pnmtoplainpnm " + name + ".pgm | ppmtoppm > " + name + ".ppm"));
        ASSERT_TRUE(box.Sh("convert " + name + ".pgm -depth 8 gray:" + name + ".want"));
        const std::string length = "L" + std::to_string(count) + "t";
        input += "fload " + name + ".pgm MEM 0 * F=2\nfdump " + name + ".got MEM 0 " + length + "\n";
        input += "fload " + name + ".ppm MEM 1000 * F=2\nfdump " + name + ".p3 MEM 1000 " + length + "\n";
        maxima.push_back(m);
    }
    auto run = box.Vorn(input);
    for (int m : maxima) {
        const std::string name = "m" + std::to_string(m);
        EXPECT_EQ(box.Read(name + ".got"), box.Read(name + ".want")) << "P5, maximum " << m << "\n" << run.output;
        EXPECT_EQ(box.Read(name + ".p3"), box.Read(name + ".want")) << "P3, maximum " << m;
    }
}

// Every picture FDUMP writes loads back.
TEST(LoadPictures, DumpedPgmAndPpmLoadBack) {
    Sandbox box;
    std::string data;
    for (int i = 0; i < 0x60; ++i) data += static_cast<char>(i * 7 + 3);
    box.Write("d.bin", data);
    auto run = box.Vorn("fload d.bin MEM 0 *\nfdump g.pgm MEM 0 L20 W=8 H=4 F=2\nfdump c.ppm MEM 0 L60 W=8 H=4 F=0\n"
                        "fload g.pgm MEM 1000 * F=2\nfdump g.bin MEM 1000 L20\n"
                        "fload c.ppm MEM 2000 * F=0\nfdump c.bin MEM 2000 L60\n");
    EXPECT_EQ(box.Read("g.bin"), data.substr(0, 0x20)) << run.output;
    EXPECT_EQ(box.Read("c.bin"), data.substr(0, 0x60));
    EXPECT_TRUE(Contains(OutputOf(run.output, "fload g.pgm MEM 1000 * F=2"), "Len=00020h"));
}

// What the loaders refuse is said in words, not as "No memory".
TEST(LoadPictures, RefusedPicturesSayWhy) {
    Sandbox box;
    ASSERT_TRUE(box.Sh("convert -size 2x1 xc:red BMP3:seq0000.bmp && convert -size 4x3 xc:blue BMP3:seq0001.bmp"));
    ASSERT_TRUE(box.Sh("convert -size 3x2 xc:red BMP2:os2.bmp"));
    // A 100-byte BMP whose header claims 9000 x 9000 pixels of 24 bits.
    std::string bmp(100, '\0');
    const auto put32 = [&bmp](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(10, 54);
    put32(14, 40);
    put32(18, 9000);
    put32(22, 9000);
    put32(26, 1 | 24 << 16);
    box.Write("claim.bmp", bmp);
    box.Write("claim.ppm", "P6\n9000 9000\n255\n" + std::string(83, 'x'));
    box.Write("over.ppm", "P3\n1 1\n255\n300 0 0\n");
    auto run = box.Vorn("fload seq0000.bmp MEM 0 * F=0 A=ON\nfload os2.bmp MEM 0 * F=0\nfload claim.bmp MEM 0 * F=0\n"
                        "fload claim.ppm MEM 0 * F=0\nfload over.ppm MEM 0 * F=0\n");
    EXPECT_EQ(OutputOf(run.output, "fload seq0000.bmp MEM 0 * F=0 A=ON"),
              "loading seq0000.bmp\nloading seq0001.bmp\n"
              "ERROR: 'seq0001.bmp' is 4x3, larger than the first picture of the sequence (2x1).\n\n")
        << run.output;
    EXPECT_EQ(OutputOf(run.output, "fload os2.bmp MEM 0 * F=0"),
              "ERROR: Unsupported format: an OS/2 BMP (12-byte header); VORN reads BMP headers of 40 bytes or more\n\n");
    EXPECT_EQ(OutputOf(run.output, "fload claim.bmp MEM 0 * F=0"),
              "ERROR: File read: the file has 100 bytes, too few for the 9000x9000 picture its header claims\n\n");
    EXPECT_EQ(OutputOf(run.output, "fload claim.ppm MEM 0 * F=0"),
              "ERROR: File read: the file has 100 bytes, too few for the 9000x9000 picture its header claims\n\n");
    EXPECT_EQ(OutputOf(run.output, "fload over.ppm MEM 0 * F=0"),
              "ERROR: File read: a sample (300) is above the maximum value (255)\n\n");
}

TEST(LoadPictures, LoadFormatConvertsAndTheLayerFormatIsTheDefault) {
    Sandbox box;
    ASSERT_TRUE(box.Sh("convert -size 2x1 xc:red -fill white -draw 'point 1,0' -depth 8 p.ppm"));
    // F=1 (and F=5): R565 little-endian words; F=2 grey; F=6 R332.
    auto run = box.Vorn("fload p.ppm MEM 0 * F=1\nfload p.ppm MEM 10 * F=5\nfload p.ppm MEM 20 * F=2\n"
                        "fload p.ppm MEM 30 * F=6\nfdump out.bin MEM 0 L32\nfload p.ppm MEM 0 *\n");
    const std::string out = box.Read("out.bin");
    ASSERT_EQ(out.size(), 0x32u) << run.output;
    EXPECT_EQ(out.substr(0, 4), std::string("\x00\xF8\xFF\xFF", 4));
    EXPECT_EQ(out.substr(0x10, 4), std::string("\x00\xF8\xFF\xFF", 4));
    EXPECT_EQ(out.substr(0x20, 2), std::string("\x4C\xFF", 2));
    EXPECT_EQ(out.substr(0x30, 2), std::string("\xE0\xFF", 2));
    // Without F the area must be a layer: MEM has no format of its own.
    EXPECT_EQ(OutputOf(run.output, "fload p.ppm MEM 0 *"), "ERROR: Unspecified/unsupported color format\n\n");
}

TEST(LoadPictures, MainLayerTakesItsStartAddressAndFormat) {
    Sandbox box;
    ASSERT_TRUE(box.Sh("convert -size 2x1 xc:red -fill blue -draw 'point 1,0' -depth 8 p.ppm"));
    // The main layer at 100h in RGB 565 (format code 1).
    auto run = box.Vorn("set saddr 100\nset format 1\nfload p.ppm MAIN\nfdump out.bin MEM 100 L4\n");
    EXPECT_TRUE(Contains(OutputOf(run.output, "fload p.ppm MAIN"), "Start=00100h Len=00004h")) << run.output;
    EXPECT_EQ(box.Read("out.bin"), std::string("\x00\xF8\x1F\x00", 4)) << run.output;
}

TEST(LoadVideo, FramesMatchFfmpegForEveryContainerAndCodec) {
    Sandbox box;
    const std::string source = "ffmpeg -v error -y -f lavfi -i testsrc=size=16x12:rate=10 -frames:v 10 ";
    const Made cases[] = {
        {"raw.avi", "-c:v rawvideo -pix_fmt bgr24 raw.avi"},
        {"mjpeg.avi", "-c:v mjpeg mjpeg.avi"},
        {"h264.avi", "-c:v libx264 -pix_fmt yuv420p h264.avi"},
        {"ffv1.mkv", "-c:v ffv1 ffv1.mkv"},
        {"h264.mp4", "-c:v libx264 -pix_fmt yuv420p h264.mp4"},
        {"mpeg4.mov", "-c:v mpeg4 mpeg4.mov"},
    };
    for (const Made& c : cases) {
        const std::string file = c.file;
        ASSERT_TRUE(box.Sh(source + c.make)) << c.make;
        ASSERT_TRUE(box.Sh("ffmpeg -v error -y -i " + file + " -f rawvideo -pix_fmt rgb24 all.rgb"));
        const std::string all = box.Read("all.rgb");
        ASSERT_EQ(all.size(), 10u * 576u);
        // Each frame is written at the same address: memory ends with the last one.
        struct Range {
            const char* options;
            int last;
        } ranges[] = {{"P=2 V=5", 6}, {"P=8 V=5", 4}, {"A=ON", 9}, {"", 0}};
        for (const Range& r : ranges) {
            const std::string load = "fload " + file + " MEM 0 * F=0 " + r.options;
            auto run = box.Vorn(load + "\nfdump got.ppm MEM 0 L240 W=16 H=12 F=0\n");
            EXPECT_TRUE(Contains(run.output, "AVI file: 16x12, 10 total frames found, codec=")) << run.output;
            ASSERT_TRUE(box.Sh("convert got.ppm -depth 8 rgb:got.rgb")) << run.output;
            EXPECT_EQ(box.Read("got.rgb"), all.substr(576u * r.last, 576)) << file << " " << r.options;
        }
    }
}

// A JPEG picture without its Huffman tables (the segments before the scan
// copied but for the tables), as Motion JPEG cameras write their frames.
std::string WithoutHuffmanTables(const std::string& jpeg) {
    std::string out = jpeg.substr(0, 2);
    std::size_t i = 2;
    while (i + 4 <= jpeg.size()) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(jpeg[i + 2])) << 8 |
                                   static_cast<unsigned char>(jpeg[i + 3]);
        if (marker == 0xDA) break;
        if (marker != 0xC4) out += jpeg.substr(i, 2 + length);
        i += 2 + length;
    }
    return out + jpeg.substr(i);
}

// Frames that rely on tables of the frames before them decode as ffmpeg
// decodes them in order, even where most frames are read and decoded on
// several threads at once: camera frames without Huffman tables (the
// standard ones apply), and frames that use the tables the first frame set.
TEST(LoadVideo, MjpegFramesWithoutTheirTablesMatchFfmpeg) {
    struct Case {
        const char* what;
        const char* make;  // 40 JPEG frames fNN.jpg of 16x12
        bool firstKeepsTables;
    };
    const Case cases[] = {
        {"camera frames", "testsrc=size=16x12:rate=10 -frames:v 40 -c:v mjpeg -huffman default", false},
        {"tables once", "color=c=0x3080C0:size=16x12:rate=10 -frames:v 40 -c:v mjpeg -huffman optimal", true},
    };
    for (const Case& c : cases) {
        Sandbox box;
        ASSERT_TRUE(box.Sh(std::string("ffmpeg -v error -y -f lavfi -i ") + c.make + " f%02d.jpg")) << c.what;
        for (int k = 1; k <= 40; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "f%02d.jpg", k);
            const std::string jpeg = box.Read(name);
            ASSERT_FALSE(jpeg.empty()) << name;
            box.Write(name, k == 1 && c.firstKeepsTables ? jpeg : WithoutHuffmanTables(jpeg));
        }
        ASSERT_TRUE(box.Sh("ffmpeg -v error -y -framerate 10 -i f%02d.jpg -c:v copy m.avi")) << c.what;
        ASSERT_TRUE(box.Sh("ffmpeg -v error -y -i m.avi -f rawvideo -pix_fmt rgb24 all.rgb")) << c.what;
        const std::string all = box.Read("all.rgb");
        ASSERT_EQ(all.size(), 40u * 576u) << c.what;
        // A whole run (longer than the read-ahead ring), and single frames.
        const struct {
            const char* options;
            int last;
        } loads[] = {{"A=ON", 39}, {"P=0 V=1", 0}, {"P=1 V=1", 1}, {"P=17 V=1", 17}, {"P=30 V=9", 38}};
        for (const auto& l : loads) {
            auto run = box.Vorn(std::string("fload m.avi MEM 0 * F=0 ") + l.options +
                                "\nfdump got.ppm MEM 0 L240 W=16 H=12 F=0\n");
            ASSERT_TRUE(box.Sh("convert got.ppm -depth 8 rgb:got.rgb")) << run.output;
            EXPECT_EQ(box.Read("got.rgb"), all.substr(576u * l.last, 576)) << c.what << " " << l.options;
        }
    }
}

// Frames taller than the bands of rows they are converted in (150 rows: two
// bands and part of a third), in the formats of FLOAD's F=, give the bytes
// of the same frame loaded from the picture ffmpeg decodes of it.
TEST(LoadVideo, TallFramesConvertInBandsAsTheirPicturesDo) {
    Sandbox box;
    const std::string source = "ffmpeg -v error -y -f lavfi -i testsrc=size=38x150:rate=10 -frames:v 3 ";
    const Made cases[] = {
        {"raw.avi", "-c:v rawvideo -pix_fmt bgr24 raw.avi"},
        {"mjpeg.avi", "-c:v mjpeg mjpeg.avi"},
        {"h264.mp4", "-c:v libx264 -pix_fmt yuv420p h264.mp4"},
        {"h444.mkv", "-c:v libx264 -pix_fmt yuv444p h444.mkv"},
        {"ffv1.mkv", "-c:v ffv1 ffv1.mkv"},
    };
    const struct {
        int format;
        const char* length;  // of a frame in it
    } formats[] = {{0, "42CC"}, {1, "2C88"}, {2, "1644"}};
    for (const Made& c : cases) {
        const std::string file = c.file;
        ASSERT_TRUE(box.Sh(source + c.make)) << c.make;
        ASSERT_TRUE(box.Sh("ffmpeg -v error -y -i " + file + " -vf 'select=eq(n\\,1)' -frames:v 1 f1.ppm")) << file;
        for (const auto& f : formats) {
            const std::string F = " F=" + std::to_string(f.format);
            auto run = box.Vorn("fload " + file + " MEM 0 *" + F + " P=1 V=1\nfdump v.bin MEM 0 L" + f.length +
                                "\nfload f1.ppm MEM 0 *" + F + "\nfdump p.bin MEM 0 L" + f.length + "\n");
            const std::string video = box.Read("v.bin");
            EXPECT_FALSE(video.empty()) << run.output;
            EXPECT_EQ(video, box.Read("p.bin")) << file << F;
        }
    }
}

TEST(LoadVideo, CodecAndFrameCountAreReported) {
    Sandbox box;
    ASSERT_TRUE(box.Sh("ffmpeg -v error -y -f lavfi -i testsrc=size=8x6:rate=5 -frames:v 3 -c:v mjpeg m.avi"));
    auto run = box.Vorn("fload m.avi MEM 0 * F=1 A=ON\n");
    const std::string out = OutputOf(run.output, "fload m.avi MEM 0 * F=1 A=ON");
    EXPECT_EQ(out,
              "AVI file: 8x6, 3 total frames found, codec=MJPG\n"
              "m.avi->Memory  Delay=0us Start=00000h Len=00060h Data=8-bits\n"
              "nTimes=1 Offset=0h Burst=On Frames=3 LoadAll=On\n\n");
}

// A damaged H.264 stream of 8x6 frames the fuzzer found: the colour
// conversion once wrote past the end of the frame bitmap's rows.
TEST(LoadVideo, DamagedSmallH264FramesLoadCleanly) {
    Sandbox box;
    ASSERT_TRUE(box.Sh(std::string("cp '") + VORN_SOURCE_DIR + "/tests/files/data/h264-row-overrun.avi' c.avi"));
    auto run = box.Vorn("fload c.avi MEM 0 * F=0 A=ON\nfload c.avi MEM 0 * F=1 P=1 V=2\n");
    EXPECT_TRUE(Contains(OutputOf(run.output, "fload c.avi MEM 0 * F=0 A=ON"), "Frames=3 LoadAll=On")) << run.output;
    EXPECT_TRUE(Contains(OutputOf(run.output, "fload c.avi MEM 0 * F=1 P=1 V=2"), "Frames=2 "));
    EXPECT_EQ(run.status, 0);
}

// An H.264 stream whose first key frame is missing: nothing decodes until
// the next one, 60 packets on (longer than frame 0 is looked for on a
// decoder of its own). Its first frame and frame count are ffmpeg's.
TEST(LoadVideo, AStreamWhoseFirstFramesDoNotDecodeStartsAtItsFirstPicture) {
    Sandbox box;
    ASSERT_TRUE(box.Sh(std::string("cp '") + VORN_SOURCE_DIR + "/tests/files/data/h264-late-first-frame.mkv' c.mkv"));
    ASSERT_TRUE(box.Sh("ffmpeg -v error -y -i c.mkv -frames:v 1 -pix_fmt bgr24 -f rawvideo f0.raw"));
    auto run = box.Vorn("fload c.mkv MEM 0 * F=0 V=1\nfdump v.bin MEM 0 L2400\nfload c.mkv MEM 0 * F=0 A=ON\n");
    EXPECT_EQ(box.Read("v.bin"), box.Read("f0.raw")) << run.output;
    EXPECT_TRUE(Contains(OutputOf(run.output, "fload c.mkv MEM 0 * F=0 A=ON"), "Frames=60 LoadAll=On")) << run.output;
}

TEST(LoadSequence, NumberedFilesLoadUntilTheFirstMissingOne) {
    Sandbox box;
    ASSERT_TRUE(box.Sh("convert -size 2x1 xc:red BMP3:pic0007.bmp && convert -size 2x1 xc:blue BMP3:pic0008.bmp"));
    auto run = box.Vorn("fload pic0007.bmp MEM 0 * F=0 V=3\nfdump out.bin MEM 0 L6\n");
    const std::string out = OutputOf(run.output, "fload pic0007.bmp MEM 0 * F=0 V=3");
    EXPECT_EQ(out,
              "loading pic0007.bmp\nloading pic0008.bmp\n"
              "pic0007.bmp->Memory  Delay=0us Start=00000h Len=00006h Data=8-bits\n"
              "nTimes=1 Offset=0h Burst=On Frames=2 LoadAll=Off\n\n");
    EXPECT_EQ(box.Read("out.bin"), std::string("\xFF\x00\x00\xFF\x00\x00", 6));  // the last frame, blue in B-G-R
}

TEST(LoadRaw, BlocksRepeatAtTheStartAndOffsetsPastTheEndAreRefused) {
    Sandbox box;
    std::string data;
    for (int i = 0; i < 0x40; ++i) data += static_cast<char>(i);
    box.Write("file.bin", data);
    box.Write("x.raw", "12345678");
    auto run = box.Vorn("fload file.bin MEM 1000 L10\nfdump a.bin MEM 1000 L10\n"
                        "fload x.raw MEM 0 * O=10\nfload16 file.bin MEM 2000 * O=3C\nfdump b.bin MEM 2000 L8\n"
                        "fload file.bin MEM 3000 L100\nfdump c.bin MEM 3000 L100\n");
    EXPECT_TRUE(Contains(OutputOf(run.output, "fload file.bin MEM 1000 L10"), "nTimes=4 ")) << run.output;
    EXPECT_EQ(box.Read("a.bin"), data.substr(0x30, 0x10));  // four blocks, all at 1000h: the last stays
    EXPECT_EQ(OutputOf(run.output, "fload x.raw MEM 0 * O=10"),
              "ERROR: Reached end of file before starting offset 10h reached.\n\n");
    EXPECT_EQ(box.Read("b.bin"), data.substr(0x3C, 4) + std::string(4, '\0'));
    // A length beyond the file writes only what the file holds.
    EXPECT_EQ(box.Read("c.bin"), data + std::string(0xC0, '\0'));
}

TEST(LoadRaw, UnitByUnitWritesAdvanceAndRegisterLoadsGoToOneRegister) {
    Sandbox box;
    box.Write("w.bin", std::string("\x11\x22\x33\x44\x55", 5));
    auto run = box.Vorn("fload16 w.bin MEM 40 L3 B=OFF\nfdump d.bin MEM 40 L8\n"
                        "fload w.bin MEM 0 * B=OFF A=ON\n"
                        "fload16 w.bin REG 2c L1\nx16 2c\n");
    // Three units from a five-byte file: the missing byte of the last is 0.
    EXPECT_EQ(box.Read("d.bin"), std::string("\x11\x22\x33\x44\x55\x00\x00\x00", 8)) << run.output;
    EXPECT_TRUE(Contains(OutputOf(run.output, "fload w.bin MEM 0 * B=OFF A=ON"),
                         "WARNING: Only 1 file is opened when B=OFF. 'A=ON' or 'V=1' are ignored.\n"));
    EXPECT_TRUE(Contains(OutputOf(run.output, "fload16 w.bin REG 2c L1"), "w.bin->Register  "));
}

TEST(LoadRaw, AnEndNearFourGigabytesKeepsItsWholeLength) {
    Sandbox box;
    box.Write("w.bin", "wxyz");
    // FFFFFFFF - 0 + 1 is 2^32 bytes: the load runs to the end of the file.
    auto run = box.Vorn("fload w.bin MEM 0 FFFFFFFF B=OFF\nfdump d.bin MEM 0 L4\n");
    EXPECT_TRUE(Contains(OutputOf(run.output, "fload w.bin MEM 0 FFFFFFFF B=OFF"), " Len=100000000h ")) << run.output;
    EXPECT_EQ(box.Read("d.bin"), "wxyz");
}

TEST(LoadRaw, LoopsUntilAKeyEndOnEndedInput) {
    Sandbox box;
    box.Write("f.bin", "abcd");
    // L=0 runs until a key; from a pipe the end of input is that key.
    auto run = box.Vorn("fload f.bin MEM 0 * L=0", 20000);
    EXPECT_EQ(run.status, 0) << run.output;
    auto unit = box.Vorn("fload f.bin MEM 0 * L=0 B=OFF", 20000);
    EXPECT_EQ(unit.status, 0) << unit.output;
}

TEST(LoadRaw, RatePacesAndMeasures) {
    Sandbox box;
    box.Write("f.bin", "ab");
    // Half a second per frame leaves the first write ample time, so
    // the pacing delay is positive and the set rate is what is reported.
    auto run = box.Vorn("fload f.bin MEM 0 * R=2\nfload f.bin MEM 0 * L=2 R=2\n");
    EXPECT_EQ(OutputOf(run.output, "fload f.bin MEM 0 * R=2"),
              "f.bin->Memory  Delay=0us Start=00000h Len=00002h Data=8-bits\n"
              "nTimes=1 Offset=0h Burst=On Frames=1 LoadAll=Off\nFrame rate: 2 fps\n\n")
        << run.output;
    EXPECT_TRUE(Contains(OutputOf(run.output, "fload f.bin MEM 0 * L=2 R=2"), "Frame rate: 2 fps\n"));
}

TEST(LoadRaw, TeFunctionIsRestoredOnEveryWayOut) {
    Sandbox box;
    box.Write("f.bin", "abcd");
    box.Write("bad.bmp", "BM short");
    // REG[22h] holds the TE function, REG[34h] the line count.
    auto run = box.Vorn("x16 22\nfload f.bin MEM 0 * T=1\nx16 22\nfload bad.bmp MAIN T=2 LC=100\n"
                        "x16 22\nx16 34\nfload f.bin MEM 0 * T=4\n");
    const std::string before = OutputOf(run.output, "x16 22", 0);
    EXPECT_TRUE(Contains(before, "[22] > ")) << run.output;
    EXPECT_EQ(OutputOf(run.output, "x16 22", 1), before) << run.output;
    EXPECT_EQ(OutputOf(run.output, "x16 22", 2), before);
    EXPECT_EQ(OutputOf(run.output, "fload bad.bmp MAIN T=2 LC=100"), "ERROR: Invalid header\n\n");
    EXPECT_TRUE(Contains(OutputOf(run.output, "x16 34"), "[34] > 0064"));
    EXPECT_EQ(OutputOf(run.output, "fload f.bin MEM 0 * T=4"), "ERROR: Invalid entry 'T=4'\n\n");
}

// Display memory ends at 5FFFFh (the look-up tables and the register window
// follow). Where FLOAD works out the length itself ("*", a layer's picture)
// the whole frame must fit, or nothing is written; an End|Len typed by the
// user is written as given.
TEST(LoadRaw, ComputedLengthsStayInsideDisplayMemory) {
    Sandbox box;
    ASSERT_TRUE(box.Sh("convert -size 320x240 xc:red -depth 8 big.ppm && convert -size 2x2 xc:blue -depth 8 small.ppm"));
    box.Write("k8.bin", std::string(0x2000, 'k'));
    const std::string dir = box.dir.path() + "/";
    simtest::LoggedRun run({"set pipsaddr 38400", "fload " + dir + "big.ppm PIP F=0",
                            "set saddr 5FFF8", "fload " + dir + "small.ppm MAIN F=0",
                            "fload " + dir + "k8.bin MEM 5F000 *", "fload " + dir + "k8.bin MEM 5F000 * B=OFF",
                            "fload16 " + dir + "k8.bin MEM 5F000 . N=1",
                            "fload " + dir + "k8.bin MEM 5E000 *", "fload " + dir + "k8.bin MEM 5F000 L2000"});
    const auto past = [](const std::string& what) {
        return "ERROR: " + what + " would go past the end of display memory (5FFFFh).\n\n";
    };
    EXPECT_EQ(OutputOf(run.output(), "fload " + dir + "big.ppm PIP F=0"), past("38400h bytes from 38400h"))
        << run.output();
    EXPECT_EQ(OutputOf(run.output(), "fload " + dir + "small.ppm MAIN F=0"), past("Ch bytes from 5FFF8h"));
    EXPECT_EQ(OutputOf(run.output(), "fload " + dir + "k8.bin MEM 5F000 *"), past("2000h bytes from 5F000h"));
    EXPECT_EQ(OutputOf(run.output(), "fload " + dir + "k8.bin MEM 5F000 * B=OFF"), past("2000h bytes from 5F000h"));
    EXPECT_EQ(OutputOf(run.output(), "fload16 " + dir + "k8.bin MEM 5F000 . N=1"), past("2000h bytes from 5F000h"));
    for (std::size_t i : {1u, 3u, 4u, 5u, 6u}) EXPECT_EQ(run.Writes(i), std::vector<std::string>{}) << i;
    // Exactly to the end is fine; a typed length is honoured past it.
    const auto fits = vorntest::MemoryWritesOf(run.Writes(7));
    ASSERT_EQ(fits.size(), 1u) << run.output();
    EXPECT_EQ(fits[0].start, 0x5E000u);
    EXPECT_EQ(fits[0].end, 0x60000u);
    const auto typed = vorntest::MemoryWritesOf(run.Writes(8));
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].end, 0x61000u);
}

// Registers are 16 bits wide: 32-bit units for REG are refused before
// anything is moved (or a file made), and the command fails.
TEST(LoadRaw, ThirtyTwoBitUnitsForRegistersAreRefused) {
    Sandbox box;
    box.Write("f.bin", "abcdefgh");
    const char* const kRefusal = "ERROR: 32-bit units are not supported for REG (registers are 16 bits wide).\n\n";
    simtest::LoggedRun run({"fload32 " + box.Path("f.bin") + " REG 2C L4", "fdump32 " + box.Path("d.bin") + " R 2C L4",
                            "fload32 " + box.Path("f.bin") + " R 2C L4 B=OFF"});
    EXPECT_EQ(OutputOf(run.output(), "fload32 " + box.Path("f.bin") + " REG 2C L4"), kRefusal) << run.output();
    EXPECT_EQ(OutputOf(run.output(), "fdump32 " + box.Path("d.bin") + " R 2C L4"), kRefusal);
    EXPECT_EQ(OutputOf(run.output(), "fload32 " + box.Path("f.bin") + " R 2C L4 B=OFF"), kRefusal);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(run.Writes(i), std::vector<std::string>{}) << i;
    EXPECT_FALSE(box.Sh("test -e d.bin"));
    // As the command of the command line, the exit status says it failed.
    vorntest::SessionOptions options;
    options.env["VORN_ADAPTER"] = "sim";
    options.workDir = box.dir.path();
    options.args = {"fload32", "f.bin", "REG", "2C", "L4"};
    EXPECT_EQ(vorntest::RunPiped(options, "").status, 1);
    options.args = {"fdump32", "d.bin", "REG", "2C", "L4"};
    EXPECT_EQ(vorntest::RunPiped(options, "").status, 1);
}

// Loads the HCL would stop VORN on (odd register indexes) are refused before
// anything is written; single bytes go to an odd register one at a time.
TEST(LoadRaw, OddRegisterIndexesAreRefusedUnlessByteByByte) {
    Sandbox box;
    box.Write("f.bin", "abcd");
    const std::string file = box.Path("f.bin");
    struct Case {
        std::string command;
        const char* error;  // "" when it loads
    } cases[] = {
        {"fload16 " + file + " REG 35 L2", "ERROR: Register index 35h is odd; 16-bit register writes need an even index.\n"},
        {"fload16 " + file + " REG 35 L2 B=OFF",
         "ERROR: Register index 35h is odd; 16-bit register writes need an even index.\n"},
        {"fload " + file + " REG 35 L1",
         "ERROR: Register index 35h is odd; register block writes (B=OFF writes single bytes) need an even index.\n"},
        {"fload " + file + " REG 35 L1 B=OFF", ""},
    };
    std::vector<std::string> commands;
    for (const Case& c : cases) commands.push_back(c.command);
    simtest::LoggedRun run(commands);
    EXPECT_EQ(run.status(), 0) << run.output();  // not ended by the HCL's assertion
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (*c.error) {
            EXPECT_EQ(OutputOf(run.output(), c.command), std::string(c.error) + "\n") << c.command;
            EXPECT_EQ(run.Writes(i), std::vector<std::string>{}) << c.command;
        } else {
            EXPECT_NE(run.Writes(i), std::vector<std::string>{}) << c.command;
        }
    }
}

// Unit by unit (B=OFF) nothing is held in memory, so a file of any size loads.
TEST(LoadRaw, UnitByUnitLoadsFilesAboveTheBufferCap) {
    Sandbox box;
    ASSERT_TRUE(box.Sh("printf WXYZ > big.raw && truncate -s 257M big.raw"));
    auto run = box.Vorn("fload big.raw MEM 100 L4 N=1 B=OFF\nfdump d.bin MEM 100 L4\nfload big.raw MEM 100 L4 N=1\n");
    EXPECT_TRUE(Contains(OutputOf(run.output, "fload big.raw MEM 100 L4 N=1 B=OFF"), "big.raw->Memory")) << run.output;
    EXPECT_EQ(box.Read("d.bin"), "WXYZ");
    EXPECT_EQ(OutputOf(run.output, "fload big.raw MEM 100 L4 N=1"), "ERROR: No memory\n\n");
}

TEST(LoadSys, HostMemoryRoundTripAndRefusal) {
    Sandbox box;
    box.Write("s.bin", "HOST");
    auto run = box.Vorn("fload s.bin SYS 100 *\nfdump back.bin SYS 100 L4\nfload s.bin SYS FFFFE *\n"
                        "fdump x.bin S FFFFF L2\n");
    EXPECT_EQ(box.Read("back.bin"), "HOST") << run.output;
    EXPECT_EQ(OutputOf(run.output, "fload s.bin SYS FFFFE *"),
              "ERROR: Host memory address is outside 0h to FFFFFh.\n\n");
    EXPECT_EQ(OutputOf(run.output, "fdump x.bin S FFFFF L2"), "ERROR: Host memory address is outside 0h to FFFFFh.\n\n");
}

TEST(LoadErrors, ArgumentsAreCheckedInOrder) {
    Sandbox box;
    box.Write("f.bin", "ab");
    struct Case {
        const char* command;
        const char* error;
    } cases[] = {
        {"fload f.bin MEM 0", "ERROR: FLOAD requires a minimum of four arguments.\n"},
        {"fload f.bin", "ERROR: FLOAD requires a minimum of four arguments.\n"},
        {"fload f.bin MEM zz *", "ERROR: 'zz' isn't a valid start address.\n"},
        {"fload f.bin MEM 10 5", "ERROR: '5' isn't a valid end address or length.\n"},
        {"fload f.bin WIN 0 *", "ERROR: Invalid entry 'WIN'\n"},
        {"fload f.bin MEM 0 * F=3", "ERROR: Invalid entry 'F=3'\n"},
        {"fload f.bin MEM 0 * V=0", "ERROR: Invalid entry 'V=0'\n"},
        {"fload f.bin MEM 0 * LC=1024", "ERROR: Invalid entry 'LC=1024'\n"},
        {"fload f.bin MEM 0 * Q=1", "ERROR: Invalid entry 'Q=1'\n"},
        {"fload missing.bin MEM 0 *", "ERROR: File open 'missing.bin': No such file or directory\n"},
    };
    std::string input;
    for (const Case& c : cases) input += std::string(c.command) + "\n";
    auto run = box.Vorn(input);
    for (const Case& c : cases) EXPECT_EQ(OutputOf(run.output, c.command), std::string(c.error) + "\n") << c.command;
    // F=4 and F=5 are layer codes FLOAD accepts.
    auto ok = box.Vorn("fload f.bin MEM 0 * F=4\nfload f.bin MEM 0 * F=5\n");
    EXPECT_FALSE(Contains(ok.output, "ERROR")) << ok.output;
}

}  // namespace

namespace {

// A decode of a second or more shows a progress line on a terminal, erased
// afterwards; a pipe never gets one. (640 x 480 grey frames fit into
// display memory.)
TEST(LoadProgress, OnlyOnATerminalAndErasedWhenDone) {
    Sandbox box;
    ASSERT_TRUE(box.Sh("ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30 -frames:v 400 -c:v libx264 "
                       "-preset ultrafast -pix_fmt yuv444p big.mp4"));
    vorntest::SessionOptions options;
    options.env["VORN_ADAPTER"] = "sim";
    options.workDir = box.dir.path();
    vorntest::PtySession session;
    ASSERT_TRUE(session.Start(options));
    ASSERT_TRUE(session.Expect("\n="));
    const auto start = std::chrono::steady_clock::now();
    session.Type("fload big.mp4 MEM 0 * F=2 A=ON\r");
    ASSERT_TRUE(session.Expect("LoadAll=On", 60000)) << session.Output();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string& out = session.Output();
    const std::size_t shown = out.find("\rDecoding frame ");
    // Only a run that took far longer than the one-second threshold must
    // show the line: typing, probing and allocating also take time.
    if (seconds > 4) {
        EXPECT_NE(shown, std::string::npos) << out;
    }
    if (shown != std::string::npos) {
        const std::size_t erased = out.find("\r                    ", shown);
        EXPECT_NE(erased, std::string::npos) << "the line is blanked out" << out.substr(shown);
        EXPECT_LT(erased, out.find("big.mp4->Memory"));
    }
    session.Type("q\r");
    session.WaitExit();

    auto piped = box.Vorn("fload big.mp4 MEM 0 * F=2 A=ON\n");
    EXPECT_FALSE(Contains(piped.output, "Decoding frame")) << piped.output;
    EXPECT_TRUE(Contains(piped.output, "Frames=400 LoadAll=On"));
}

}  // namespace
