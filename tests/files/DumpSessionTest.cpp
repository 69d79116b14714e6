// FDUMP's pictures read back by outside tools, its raw dumps, argument
// rules and help; FSIZE; and hostile files that must end with their error
// and leave the chip untouched.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "FileSandbox.h"

namespace {

using filestest::Contains;
using filestest::OutputOf;
using filestest::Sandbox;

// 4 x 2 pixels of R565 words, written into memory through a raw file.
const std::string kR565 = std::string("\x00\xF8\xE0\x07\x1F\x00\xFF\xFF\x10\x84\x0F\x7B\x00\x00\x55\xAA", 16);

// The 8-bit channels VORN makes of a 5- or 6-bit one: shifted up, low bits
// filled with ones when the top bit is set.
uint8_t Widen(uint32_t v, int bits) {
    uint32_t out = v << (8 - bits);
    if (v >> (bits - 1)) out |= (1u << (8 - bits)) - 1;
    return static_cast<uint8_t>(out);
}

std::string R565ToRgb(const std::string& words) {
    std::string rgb;
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        const uint32_t w = static_cast<uint8_t>(words[i]) | (static_cast<uint8_t>(words[i + 1]) << 8);
        rgb += static_cast<char>(Widen(w >> 11, 5));
        rgb += static_cast<char>(Widen((w >> 5) & 0x3F, 6));
        rgb += static_cast<char>(Widen(w & 0x1F, 5));
    }
    return rgb;
}

TEST(DumpPictures, ToolsReadBackPpmPgmAndPng) {
    Sandbox box;
    box.Write("r565.bin", kR565);
    std::string grey;
    for (int i = 0; i < 8; ++i) grey += static_cast<char>(i * 33);
    box.Write("grey.bin", grey);
    auto run = box.Vorn("fload r565.bin MEM 0 *\nfload grey.bin MEM 100 *\n"
                        "fdump a.ppm MEM 0 L10 W=4 H=2 F=1\nfdump b.png MEM 0 L10 W=4 H=2 F=1\n"
                        "fdump c.pgm MEM 100 L8 W=4 H=2 F=2\nfdump d.png MEM 100 L8 W=4 H=2 F=2\n");
    const std::string rgb = R565ToRgb(kR565);
    ASSERT_TRUE(box.Sh("convert a.ppm -depth 8 rgb:a.rgb && convert b.png -depth 8 rgb:b.rgb")) << run.output;
    EXPECT_EQ(box.Read("a.rgb"), rgb);
    EXPECT_EQ(box.Read("b.rgb"), rgb);
    ASSERT_TRUE(box.Sh("pgmtopgm < c.pgm > c2.pgm && convert c.pgm -depth 8 gray:c.grey && "
                       "convert d.png -depth 8 gray:d.grey && pngtopnm d.png > d.pnm"));
    EXPECT_EQ(box.Read("c.grey"), grey);
    EXPECT_EQ(box.Read("d.grey"), grey);
    EXPECT_EQ(box.Read("d.pnm").substr(0, 2), "P5");  // a grey PNG
    EXPECT_EQ(box.Read("c.pgm"), "P5\n4 2\n255\n" + grey);
}

TEST(DumpPictures, FullPanelPpmHasTheExactSize) {
    Sandbox box;
    auto run = box.Vorn("fdump a.ppm MEM 0 L25800 W=320 H=240 F=1\n");
    const std::string ppm = box.Read("a.ppm");
    EXPECT_EQ(ppm.size(), 15u + 230400u) << run.output;
    EXPECT_EQ(ppm.substr(0, 3), "P6\n");
    ASSERT_TRUE(box.Sh("pnmfile a.ppm > info.txt"));
    EXPECT_TRUE(Contains(box.Read("info.txt"), "320 by 240"));
}

TEST(DumpRaw, UnitsRepetitionsAppendAndNul) {
    Sandbox box;
    box.Write("src.bin", "0123456789abcdef");
    auto run = box.Vorn("fload src.bin MEM 0 *\nfdump16 NUL MEM 0 L4\nfdump a.bin MEM 2 L4 N=2\n"
                        "fdump a.bin MEM 0 L2 A=ON\nfdump32 b.bin MEM 0 L1 B=OFF\nfdump16 c.bin MEM 0 5\n");
    EXPECT_EQ(OutputOf(run.output, "fdump16 NUL MEM 0 L4"),
              "Memory->NUL  Delay=0us Start=00000h Len=00004h Data=16 bits\nnTimes=1\n\n");
    EXPECT_FALSE(box.Sh("test -e NUL"));
    EXPECT_EQ(box.Read("a.bin"), "23452345" "01");
    EXPECT_EQ(box.Read("b.bin"), "0123");
    EXPECT_EQ(box.Read("c.bin"), "012345");  // end 5 is inclusive: three 16-bit units
}

TEST(DumpRaw, RegisterDumpsReadOneRegisterOrARange) {
    Sandbox box;
    auto run = box.Vorn("x16 34 1234\nfdump16 fifo.bin REG 34 L1 N=3\nfdump16 block.bin REG 32 L2 B=OFF\n");
    EXPECT_EQ(OutputOf(run.output, "fdump16 fifo.bin REG 34 L1 N=3"),
              "Register->fifo.bin  Start=00034h Len=00001h Data=16 bits\nnTimes=3\n\n");
    EXPECT_EQ(box.Read("fifo.bin"), std::string("\x34\x12\x34\x12\x34\x12", 6));
    EXPECT_EQ(box.Read("block.bin").substr(2), std::string("\x34\x12", 2)) << run.output;
}

// The accesses of each way of reading, in order, as the access log records
// them: one block per repetition, one register read as a block, unit by unit.
TEST(DumpRaw, EachSourceReadsInItsOrder) {
    Sandbox box;
    vorntest::SessionOptions options;
    options.args = {"/debug:r"};
    options.env["VORN_ADAPTER"] = "sim";
    options.workDir = box.dir.path();
    auto run = vorntest::RunPiped(options,
                                  "x16 20 1234\nfdump16 NUL MEM 0 L2 N=2\nfdump16 NUL REG 20 L1 N=3\n"
                                  "fdump16 NUL REG 20 L2 N=2\nfdump32 NUL MEM 10 L2 B=OFF\nfdump8 NUL REG 21 L1 B=OFF\nq\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(box.Read("debug.log"),
              "x16 0020 1234\n"
              "Read data 16 start addr: 0000, end addr: 0002, 2 units\n"
              "Last command repeated 1 more time.\n"
              "Burst read 16 reg 0020, 3 times\n"
              "x16 0020 ' 1234\nx16 0022 ' 00\nx16 0020 ' 1234\nx16 0022 ' 00\n"
              "r32 0010 ' 0000\nr32 0014 ' 0000\n"
              "x8  0021 ' 12\n");
}

TEST(DumpErrors, ArgumentsAreCheckedBeforeTheFileIsTouched) {
    Sandbox box;
    box.Write("keep.bin", "precious");
    struct Case {
        const char* command;
        const char* error;
    } cases[] = {
        {"fdump keep.bin MEM 0", "ERROR: FDUMP requires a minimum of four arguments.\n"},
        {"fdump keep.bin FOO 0 L10", "ERROR: Invalid entry 'FOO'\n"},
        {"fdump keep.bin MEM zz L10", "ERROR: 'zz' isn't a valid start address.\n"},
        {"fdump keep.bin MEM 10 5", "ERROR: '5' isn't a valid end address or length.\n"},
        {"fdump keep.bin MEM 0 L10 F=3", "ERROR: Invalid entry 'F=3'\n"},
        {"fdump keep.bin MEM 0 L10 F=4", "ERROR: Invalid entry 'F=4'\n"},
        {"fdump keep.bin MEM 0 L10 N=0", "ERROR: Invalid entry 'N=0'\n"},
        {"fdump keep.bin MEM 0 L10 A=MAYBE", "ERROR: Invalid entry 'A=MAYBE'\n"},
        {"fdump keep.bin SYS 0 L200000", "ERROR: Host memory address is outside 0h to FFFFFh.\n"},
        {"fdump keep.bin MEM 0 L20000000", "ERROR: No memory\n"},
        // An end just below 4 GiB is a length of 2^32 bytes, not of none.
        {"fdump keep.bin MEM 0 FFFFFFFF", "ERROR: No memory\n"},
        {"fdump a.ppm MEM 0 L100 W=4", "ERROR: Width, height and format must be specified for PPM/PGM file.\n"},
        {"fdump a.ppm MEM 0 L100 W=4 H=4 F=0 B=OFF", "ERROR: Burst mode must be enabled for PPM/PGM file.\n"},
        {"fdump a.png MEM 0 L10 W=4 H=4 F=0",
         "ERROR: 10h bytes are too few for a 4x4 picture in format R888.B-G-R (30h bytes).\n"},
    };
    std::string input;
    for (const Case& c : cases) input += std::string(c.command) + "\n";
    auto run = box.Vorn(input);
    for (const Case& c : cases) EXPECT_EQ(OutputOf(run.output, c.command), std::string(c.error) + "\n") << c.command;
    EXPECT_EQ(box.Read("keep.bin"), "precious");
    EXPECT_FALSE(box.Sh("test -e a.ppm || test -e a.png"));
}

// Dumps the HCL would stop VORN on (odd register indexes) or that hold no
// unit are refused with the other arguments: the file keeps its bytes.
TEST(DumpErrors, OddRegisterIndexesAndEmptyLengthsLeaveTheFileAlone) {
    struct Case {
        const char* command;
        const char* error;
    } cases[] = {
        {"fdump16 keep.bin reg 1 L2",
         "ERROR: Register index 1h is odd; 16-bit register reads need an even index.\n"},
        {"fdump16 keep.bin reg 3 L1 n=4",
         "ERROR: Register index 3h is odd; 16-bit register reads need an even index.\n"},
        {"fdump16 keep.bin reg 3 L1 b=off",
         "ERROR: Register index 3h is odd; 16-bit register reads need an even index.\n"},
        {"fdump8 keep.bin reg 3 L1 n=4",
         "ERROR: Register index 3h is odd; register block reads (B=OFF reads single bytes) need an even index.\n"},
        {"fdump keep.bin mem 0 L0", "ERROR: 'L0' isn't a valid end address or length.\n"},
        {"fdump16 keep.bin mem 0 L0", "ERROR: 'L0' isn't a valid end address or length.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Sandbox box;
        box.Write("keep.bin", "precious");
        auto run = box.Vorn(std::string(c.command) + "\n");
        EXPECT_EQ(run.status, 0) << run.output;  // not ended by the HCL's assertion
        EXPECT_EQ(OutputOf(run.output, c.command), std::string(c.error) + "\n");
        EXPECT_EQ(box.Read("keep.bin"), "precious");
    }
    // A single byte of an odd register is read one at a time without complaint.
    Sandbox box;
    auto run = box.Vorn("x16 34 1234\nfdump8 odd.bin reg 35 L1 n=2 b=off\n");
    EXPECT_EQ(box.Read("odd.bin"), "\x12\x12") << run.output;
}

// Pictures that cannot be written fail with the file's name and the reason;
// nothing is left behind, and the old file stays as it was.
TEST(DumpErrors, PicturesThatCannotBeWrittenFailWithNameAndReason) {
    Sandbox box;
    ASSERT_TRUE(box.Sh("mkdir folder.ppm && printf old > ro.pgm && chmod 444 ro.pgm"));
    auto run = box.Vorn("fdump folder.ppm MEM 0 L30 W=4 H=4 F=0\n"
                        "fdump missing/a.png MEM 0 L30 W=4 H=4 F=0\n"
                        "fdump ro.pgm MEM 0 L30 W=4 H=4 F=0\n");
    EXPECT_TRUE(Contains(OutputOf(run.output, "fdump folder.ppm MEM 0 L30 W=4 H=4 F=0"),
                         "ERROR: Could not write 'folder.ppm': Is a directory.\n"))
        << run.output;
    EXPECT_TRUE(Contains(OutputOf(run.output, "fdump missing/a.png MEM 0 L30 W=4 H=4 F=0"),
                         "ERROR: Could not write 'missing/a.png': No such file or directory.\n"))
        << run.output;
    if (geteuid() != 0) {  // root may write a read-only file
        EXPECT_TRUE(Contains(OutputOf(run.output, "fdump ro.pgm MEM 0 L30 W=4 H=4 F=0"),
                             "ERROR: Could not write 'ro.pgm': Permission denied.\n"))
            << run.output;
        EXPECT_EQ(box.Read("ro.pgm"), "old");
    }
    EXPECT_FALSE(box.Sh("ls -A | grep -q '^\\.'"));  // no hidden temporary file
    vorntest::SessionOptions options;
    options.env["VORN_ADAPTER"] = "sim";
    options.workDir = box.dir.path();
    options.args = {"fdump", "folder.ppm", "MEM", "0", "L30", "W=4", "H=4", "F=0"};
    EXPECT_EQ(vorntest::RunPiped(options, "").status, 1);  // the command failed
}

// A disk that fills part way (here a file size limit) costs neither the old
// file nor leaves a part of the new one: raw dumps and pictures alike.
TEST(DumpErrors, AFullDiskKeepsTheOldFile) {
    Sandbox box;
    const std::string old(3000, 'k');
    box.Write("keep.bin", old);
    box.Write("keep.ppm", old);
    box.Write("log.bin", old);
    vorntest::SessionOptions options;
    options.env["VORN_ADAPTER"] = "sim";
    options.workDir = box.dir.path();
    options.binary = "/bin/sh";
    // 8 blocks of 512 bytes; the write beyond gets EFBIG instead of a signal.
    options.args = {"-c", "ulimit -f 8 && trap '' XFSZ && exec \"$0\" /cpu:0", VORN_BINARY};
    auto run = vorntest::RunPiped(options,
                                  "fdump keep.bin MEM 0 L2000\nfdump keep.ppm MEM 0 L30000 W=256 H=40 F=0\n"
                                  "fdump log.bin MEM 0 L2000 A=ON\nfdump small.bin MEM 0 L10\nq\n");
    EXPECT_EQ(OutputOf(run.output, "fdump keep.bin MEM 0 L2000"),
              "Memory->keep.bin  Delay=0us Start=00000h Len=02000h Data=8 bits\nnTimes=1\n"
              "ERROR: File write 'keep.bin': File too large\n\n");
    EXPECT_TRUE(Contains(OutputOf(run.output, "fdump keep.ppm MEM 0 L30000 W=256 H=40 F=0"),
                         "ERROR: Could not write 'keep.ppm': File too large.\n"))
        << run.output;
    EXPECT_TRUE(Contains(OutputOf(run.output, "fdump log.bin MEM 0 L2000 A=ON"), "ERROR: File write 'log.bin'"))
        << run.output;
    EXPECT_EQ(box.Read("keep.bin"), old);
    EXPECT_EQ(box.Read("keep.ppm"), old);
    EXPECT_EQ(box.Read("log.bin"), old);  // the append is cut back
    EXPECT_EQ(box.Read("small.bin").size(), 16u);
    EXPECT_FALSE(box.Sh("ls -A | grep -q '^\\.'")) << "a temporary file was left";
}

TEST(FileSize, CountsUnitsAndNamesItsErrors) {
    Sandbox box;
    box.Write("five.bin", "12345");
    ::mkdir(box.Path("dir.bin").c_str(), 0755);
    auto run = box.Vorn("$a = fsize16 five.bin\ncalc $a\n$b = fsize five.bin\ncalc $b\n$c = fsize32 five.bin\n"
                        "calc $c\nfsize a b\nfsize\nfsize missing.bin\nfsize dir.bin\n");
    EXPECT_EQ(OutputOf(run.output, "calc $a"), "2h (2t)\n\n") << run.output;
    EXPECT_EQ(OutputOf(run.output, "calc $b"), "5h (5t)\n\n");
    EXPECT_EQ(OutputOf(run.output, "calc $c"), "1h (1t)\n\n");
    EXPECT_EQ(OutputOf(run.output, "fsize a b"), "ERROR: Too many arguments.\n\n");
    EXPECT_EQ(OutputOf(run.output, "fsize"), "ERROR: Not enough arguments.\n\n");
    EXPECT_EQ(OutputOf(run.output, "fsize missing.bin"),
              "ERROR: Could not open file 'missing.bin' to determine file size: No such file or directory.\n\n");
    EXPECT_EQ(OutputOf(run.output, "fsize dir.bin"),
              "ERROR: Could not open file 'dir.bin' to determine file size: Is a directory.\n\n");
}

TEST(FileHelp, PagesUseTheCommandWordAndTheMenuListsThemAsBuilt) {
    Sandbox box;
    auto run = box.Vorn("fdump16 ?\nfload ?\nfsize32 ?\n? fload\n?\n2\x1b");
    const std::string dump = OutputOf(run.output, "fdump16 ?");
    EXPECT_TRUE(Contains(dump, "\n fdump[8|16|32] Filename Area Start [End|Len] [Options..]\n"
                               " fdump8  memory.bin MEM 0 L10000             ' Dumps display memory\n"))
        << dump;
    EXPECT_TRUE(Contains(dump, "      PPM or 8bpp grayscale for PGM.\n"));
    EXPECT_TRUE(Contains(OutputOf(run.output, "fload ?"), " fload8   image.bmp WIN                      '"));
    EXPECT_TRUE(Contains(OutputOf(run.output, "fsize32 ?"), " $var = fsize file.bin\n"));
    EXPECT_TRUE(Contains(OutputOf(run.output, "? fload"), " Reads contents of file and writes to register/memory.\n"));
    const std::string menu = OutputOf(run.output, "?");  // the advanced page, after "2"
    for (const char* line : {" FDUMP[8|16|32] file", " FLOAD[8|16|32] file", " FSIZE[8|16|32] file"})
        EXPECT_TRUE(Contains(menu, std::string("\n") + line)) << line << "\n" << menu;
}

TEST(HostileFiles, EndWithTheirErrorAndWriteNothing) {
    Sandbox box;
    ::mkdir(box.Path("folder.bmp").c_str(), 0755);
    ::mkfifo(box.Path("pipe.ppm").c_str(), 0644);
    ::mkfifo(box.Path("pipe.bin").c_str(), 0644);
    ASSERT_TRUE(box.Sh("head -c 20000 /dev/urandom > noise.avi"));
    ASSERT_TRUE(box.Sh("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -frames:v 20 -c:v mjpeg whole.avi && "
                       "head -c 9000 whole.avi > cut.avi"));
    // The same stream under a four-character code no decoder knows.
    ASSERT_TRUE(box.Sh("perl -pe 's/MJPG/QQZZ/gi' whole.avi > nocodec.avi"));
    ASSERT_TRUE(box.Sh("printf 'BM' > tiny.bmp"));
    ASSERT_TRUE(box.Sh("printf 'P6\\n70000 70000\\n255\\n' > huge.ppm"));
    ASSERT_TRUE(box.Sh("printf 'P6\\n4 4\\n255\\nabc' > short.ppm"));
    ASSERT_TRUE(box.Sh("convert -size 4x4 xc:red -colors 8 -type Palette BMP3:four.bmp"));
    ASSERT_TRUE(box.Sh("printf 'not a png at all' > fake.png"));
    struct Case {
        const char* command;
        const char* error;
    } cases[] = {
        {"fload folder.bmp MEM 0 * F=0", "ERROR: File open 'folder.bmp': Is a directory\n"},
        {"fload pipe.ppm MEM 0 * F=0", "ERROR: File open 'pipe.ppm': not a regular file\n"},
        {"fload pipe.bin MEM 0 *", "ERROR: File open 'pipe.bin': not a regular file\n"},
        {"fload noise.avi MEM 0 * F=0", "ERROR: File open 'noise.avi'\n"},  // the reader's reason stands above
        {"fload cut.avi MEM 0 * F=0 A=ON", "ERROR: Frame read\n"},
        {"fload nocodec.avi MEM 0 * F=0", "ERROR: No codec\n"},
        {"fload tiny.bmp MEM 0 * F=0", "ERROR: Invalid header\n"},
        {"fload huge.ppm MEM 0 * F=0",
         "ERROR: File read: the file has 19 bytes, too few for the 70000x70000 picture its header claims\n"},
        {"fload short.ppm MEM 0 * F=0", "ERROR: File read: the file has 14 bytes, too few for the 4x4 picture its header claims\n"},
        {"fload four.bmp MEM 0 * F=0", "ERROR: Unsupported format\n"},
        {"fload fake.png MEM 0 * F=0", "ERROR: Invalid header\n"},
    };
    std::string input;
    for (const Case& c : cases) input += std::string(c.command) + "\n";
    auto run = box.Vorn(input + "fdump mem.bin MEM 0 L10000\n", 60000);
    ASSERT_NE(run.status, -1) << "vorn hung:\n" << run.output;
    for (const Case& c : cases)
        EXPECT_TRUE(Contains(OutputOf(run.output, c.command), c.error)) << c.command << "\n"
                                                                         << OutputOf(run.output, c.command);
    EXPECT_EQ(box.Read("mem.bin"), std::string(0x10000, '\0')) << "display memory was written";
    EXPECT_TRUE(Contains(run.output, "ERROR: VFW AVIFILE library returned error code 0x"));
}

// Runs `input` through vorn in a child process of its own and returns the
// largest resident size (kilobytes) of that child and what it runs; the
// transcript goes to `transcript`.
long PeakKilobytesOfVorn(const Sandbox& box, const std::string& input, std::string& transcript) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const auto run = box.Vorn(input, 60000);
        box.Write("transcript.txt", run.output);
        ::_exit(0);
    }
    rusage usage {};
    int status = 0;
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return -1;
    transcript = box.Read("transcript.txt");
    return usage.ru_maxrss;
}

// A small AVI whose headers claim 12000 x 12000 pixels: even in an 8-bit
// load format the frames' 24-bit bitmaps would pass the picture cap, so the
// load is refused before anything that size is allocated.
TEST(HostileFiles, AVideoHeaderClaimingAHugePictureAllocatesNothingOfThatSize) {
    Sandbox box;
    ASSERT_TRUE(box.Sh("ffmpeg -v error -y -f lavfi -i testsrc=size=16x8:rate=10 -frames:v 2 -c:v rawvideo "
                       "-pix_fmt bgr24 small.avi"));
    std::string avi = box.Read("small.avi");
    const auto put = [&](const char* chunk, std::size_t at) {
        const std::size_t found = avi.find(chunk);
        ASSERT_NE(found, std::string::npos) << chunk;
        const uint32_t side = 12000;
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 4; ++i) avi[found + 8 + at + 4 * k + i] = static_cast<char>((side >> (8 * i)) & 0xFF);
    };
    put("avih", 32);  // dwWidth, dwHeight
    put("strf", 4);   // biWidth, biHeight
    box.Write("huge.avi", avi);
    std::string out;
    // A typed length, so that the frame is not refused for not fitting into display memory first.
    const long peak = PeakKilobytesOfVorn(box, "fload huge.avi MEM 0 L10 F=2\n", out);
    EXPECT_TRUE(Contains(OutputOf(out, "fload huge.avi MEM 0 L10 F=2"), "ERROR: No memory\n")) << out;
    // 12000 x 12000 x 3 bytes would be 432 MB; the 144 MB frame buffer is allowed.
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 300L * 1024) << "kilobytes";
}

// Tiny PNG files that ask for gigabytes are refused without taking them:
// a 68-byte file of one row of 2^31 - 1 sixteen-bit RGBA pixels (the
// decoder's row buffers alone would take 32 GB, refused from its header,
// when probed as well as when loaded), and a 5x3 palette file whose broken
// chunk lengths claim a 1.9 GB chunk (libpng allocates what a chunk claims).
TEST(HostileFiles, TinyPngFilesAskingForGigabytesTakeNoMemory) {
    const struct {
        const char* file;
        const char* error;
    } cases[] = {{"wide-rows.png", "ERROR: No memory\n"}, {"huge-chunk.png", "ERROR: Invalid header\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Sandbox box;
        ASSERT_TRUE(box.Sh(std::string("cp '") + VORN_SOURCE_DIR + "/tests/files/data/" + c.file + "' p.png"));
        std::string out;
        const long peak = PeakKilobytesOfVorn(box, "fload p.png MEM 0 * F=2\n", out);
        EXPECT_TRUE(Contains(OutputOf(out, "fload p.png MEM 0 * F=2"), c.error)) << out;
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 300L * 1024) << "kilobytes";
    }
}

}  // namespace
