// SHOW through the program on the simulated board: the layers, memory
// blocks, show.raw, pacing, TE polling, frame-step and the errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "regmem/SessionHelpers.h"
#include "support/MemoryWrites.h"
#include "support/PtySession.h"
#include "support/SessionText.h"

namespace {

using regmemtest::OutputOf;
using regmemtest::RunOnSim;
using vorntest::LinesAfter;
using vorntest::MemoryWritesOf;
using vorntest::OnSim;
using vorntest::PtySession;
using vorntest::RunPiped;
using vorntest::SessionOptions;
using vorntest::TempDir;


// BARS at 16 pixels: bars of two pixels, then two black, as R565 words.
const char* const kBarsLine1 = "FFFF FFFF FFE0 FFE0  07FF 07FF 07E0 07E0";
const char* const kBarsLine2 = "F81F F81F F800 F800  001F 001F 0000 0000";

void StartOnSim(PtySession& vorn) {
    ASSERT_TRUE(vorn.Start(OnSim()));
    ASSERT_TRUE(vorn.Expect("CSCL HW revision 2"));
    ASSERT_TRUE(vorn.Expect("="));
    vorn.Type("init\r");
    ASSERT_TRUE(vorn.Expect("Video memory NOT cleared!"));
}

TEST(ShowSession, MainAndPipWindowsGetThePicture) {
    auto run = RunOnSim(
        "init\n"
        "show w=16 h=2 f=1 pat=bars\nd16 0 l20\n"
        "sh pip w=16 h=2 f=101 pat=bars\nd8 38400 l10\n"
        "show mem:2000 w=8 h=2 f=125 d=1 pat=bars\nd32 2000 l8\n"
        "show\nshow pip\n");
    const std::string& out = run.output;
    EXPECT_EQ(OutputOf(out, "show w=16 h=2 f=1 pat=bars"), "Main window, 16x2, Stride=960, RGB 5:6:5 [suborder:RGB]\n\n");
    EXPECT_EQ(OutputOf(out, "d16 0 l20"),
              std::string("00000000:  ") + kBarsLine1 + "  '................'\n" +  //
                  "00000010:  " + kBarsLine2 + "  '................'\n" +      //
                  "00000020:  " + kBarsLine1 + "  '................'\n" +      //
                  "00000030:  " + kBarsLine2 + "  '................'\n\n");
    // F=101 is "R444.GB-R": 12-bit pixels packed back to back, 24 bytes for 16 pixels.
    EXPECT_EQ(OutputOf(out, "sh pip w=16 h=2 f=101 pat=bars"), "PIP window, 16x2, Stride=192, RGB 4:4:4 [suborder:GB-R]\n\n");
    EXPECT_EQ(OutputOf(out, "d8 38400 l10"),
              "00038400:  FF FF FF F0 0F FF FF F0  0F F0 00 0F 0F FF F0 00  '................'\n\n");
    // D= writes unit by unit (32-bit units here) with the same result.
    EXPECT_EQ(OutputOf(out, "show mem:2000 w=8 h=2 f=125 d=1 pat=bars"), "Memory, 8x2, Stride=32, aRGB 8:8:8:8 [suborder:ARGB]\n\n");
    EXPECT_EQ(OutputOf(out, "d32 2000 l8"),
              "00002000:  FFFFFFFF FFFFFF00  FF00FFFF FF00FF00  '................'\n"
              "00002010:  FFFF00FF FFFF0000  FF0000FF FF000000  '................'\n\n");
    // Without W, H and F the layer's own registers decide.
    EXPECT_EQ(OutputOf(out, "show"), "Main window, 320x240, Stride=960, RGB 8:8:8 [suborder:B-G-R]\n\n");
    EXPECT_EQ(OutputOf(out, "show pip"), "PIP window, 64x64, Stride=192, RGB 8:8:8 [suborder:B-G-R]\n\n");
}

TEST(ShowSession, MemoryFramesGoToSuccessiveBlocks) {
    PtySession vorn;
    StartOnSim(vorn);
    vorn.Type("show mem:1000 w=8 h=2 f=1 pat=bars n=3 g=3\r");
    ASSERT_TRUE(vorn.Expect("Memory, 8x2, Stride=16, RGB 5:6:5 [suborder:RGB]")) << vorn.Output();
    ASSERT_TRUE(vorn.Expect("\n=")) << vorn.Output();  // a key typed while it runs would stop it
    vorn.Type("d16 1000 l40\r");
    // 32 bytes a frame; each frame is the one before scrolled left by G = 3 pixels.
    for (const char* line : {"00001000:  FFFF FFE0 07FF 07E0  F81F F800 001F 0000",
                             "00001010:  FFFF FFE0 07FF 07E0  F81F F800 001F 0000",
                             "00001020:  07E0 F81F F800 001F  0000 FFFF FFE0 07FF",
                             "00001030:  07E0 F81F F800 001F  0000 FFFF FFE0 07FF",
                             "00001040:  001F 0000 FFFF FFE0  07FF 07E0 F81F F800",
                             "00001050:  001F 0000 FFFF FFE0  07FF 07E0 F81F F800",
                             "00001060:  0000 0000 0000 0000  0000 0000 0000 0000"})
        EXPECT_TRUE(vorn.Expect(line)) << line << "\n" << vorn.Output();
    vorn.Type("q\r");
    EXPECT_EQ(vorn.WaitExit(), 0);
}

// Display memory ends at 5FFFFh; the look-up tables and the register window
// follow. A picture that does not fit is refused before anything is written,
// and the frames of MEM: go back to the first block when the next would not fit.
TEST(ShowSession, NoFrameGoesPastTheEndOfDisplayMemory) {
    TempDir dir;
    SessionOptions options = OnSim();
    options.args = {"/debug:w"};
    options.workDir = dir.path();
    options.env["TMPDIR"] = dir.path();
    PtySession vorn;
    ASSERT_TRUE(vorn.Start(options));
    ASSERT_TRUE(vorn.Expect("\n="));
    vorn.Type("x 0 1\r");  // marks where the log of these commands begins
    ASSERT_TRUE(vorn.Expect("\n="));
    const char* const refused[][2] = {
        {"show w=400 h=400 pat=bars", "ERROR: 75300h bytes from 00000h would go past the end of display memory (5FFFFh)."},
        {"show pip w=320 h=240 f=0", "ERROR: 38400h bytes from 38400h would go past the end of display memory (5FFFFh)."},
        {"show mem:5FFC1 w=8 h=2 f=125", "ERROR: 40h bytes from 5FFC1h would go past the end of display memory (5FFFFh)."},
        {"show mem:60000 w=2 h=2 f=0", "ERROR: Ch bytes from 60000h would go past the end of display memory (5FFFFh)."},
    };
    vorn.Type("set pipsaddr 38400\r");
    ASSERT_TRUE(vorn.Expect("\n="));
    for (const auto& r : refused) {
        vorn.Type(std::string(r[0]) + "\r");
        EXPECT_TRUE(vorn.Expect(r[1])) << r[0] << "\n" << vorn.Output();
        ASSERT_TRUE(vorn.Expect("\n="));
    }
    // Four 40h-byte frames fit from 5FF00h: the fifth and sixth go to the first two blocks again.
    vorn.Type("show mem:5FF00 w=8 h=2 f=125 pat=bars n=6\r");
    ASSERT_TRUE(vorn.Expect("Memory, 8x2")) << vorn.Output();
    ASSERT_TRUE(vorn.Expect("\n=")) << vorn.Output();
    vorn.Type("x 0 2\r");
    ASSERT_TRUE(vorn.Expect("\n="));
    vorn.Type("show mem:5FFC0 w=8 h=2 f=125 pat=bars ani st=300 r=0\r");
    ASSERT_TRUE(vorn.Expect("Frame rate: ", 20000)) << vorn.Output();
    ASSERT_TRUE(vorn.Expect("\n="));
    vorn.Type("q\r");
    ASSERT_EQ(vorn.WaitExit(), 0);

    const std::string log = dir.Read("debug.log");
    const auto frames = MemoryWritesOf(LinesAfter(log, "x16 0000 01"));
    ASSERT_GE(frames.size(), 7u) << log;
    const uint64_t bases[] = {0x5FF00, 0x5FF40, 0x5FF80, 0x5FFC0, 0x5FF00, 0x5FF40};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(frames[i].start, bases[i]) << "frame " << i;
    for (const auto& w : frames) {
        EXPECT_LE(w.end, 0x60000u) << std::hex << w.start << ".." << w.end;
        EXPECT_GE(w.start, 0x5FF00u) << std::hex << w.start;  // the refused commands wrote nothing
    }
    // The animation stays on its one block.
    const auto animation = MemoryWritesOf(LinesAfter(log, "x16 0000 02"));
    ASSERT_GE(animation.size(), 2u);
    for (const auto& w : animation) EXPECT_EQ(w.start, 0x5FFC0u);
}

// PAT=OLD paints nothing at 4 pixels or less: what goes out is black, not
// whatever an earlier picture of the same size left in the heap.
TEST(ShowSession, AnUnpaintedCanvasIsBlack) {
    TempDir dir;
    SessionOptions options = OnSim();
    options.workDir = dir.path();
    auto run = RunPiped(options, "show fdump w=4 h=4 f=125 pat=fill\nshow fdump w=4 h=4 f=125\nq\n");
    EXPECT_EQ(dir.Read("show.raw"), std::string(64, '\0')) << run.output;
    run = RunPiped(options, "show fdump w=3 h=9 f=125 pat=wheel\nshow fdump w=9 h=3 f=125 pat=old\nq\n");
    EXPECT_EQ(dir.Read("show.raw"), std::string(108, '\0')) << run.output;
}

// The scroll position counts past 32 bits: with G = 2^31 the third frame is
// scrolled by 2^32 mod W, not by 0.
TEST(ShowSession, ScrollPositionDoesNotWrapAt32Bits) {
    PtySession vorn;
    StartOnSim(vorn);
    vorn.Type("show mem:1000 w=10 h=2 f=1 pat=bars n=3 g=2147483648\r");
    ASSERT_TRUE(vorn.Expect("Memory, 10x2")) << vorn.Output();
    ASSERT_TRUE(vorn.Expect("\n=")) << vorn.Output();
    // Bars one pixel wide, then three black; 28h bytes a frame.
    vorn.Type("d16 1000 l10\rd16 1050 l10\r");
    EXPECT_TRUE(vorn.Expect("00001000:  FFFF FFE0 07FF 07E0  F81F F800 001F 0000")) << vorn.Output();
    EXPECT_TRUE(vorn.Expect("00001050:  001F 0000 0000 0000  FFFF FFE0 07FF 07E0")) << vorn.Output();  // 2^32 mod 10 = 6
    vorn.Type("q\r");
    EXPECT_EQ(vorn.WaitExit(), 0);
}

TEST(ShowSession, FdumpWritesOneFrameToShowRawInsteadOfMemory) {
    TempDir dir;
    SessionOptions options = OnSim();
    options.workDir = dir.path();
    auto run = RunPiped(options, "init\nshow fdump w=16 h=2 f=120 pat=bars\nd 0 l10\nq\n");
    EXPECT_EQ(OutputOf(run.output, "d 0 l10"),
              "00000000:  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  '................'\n\n")
        << run.output;
    // "R888.B-G-R": white, yellow, cyan, green, magenta, red, blue, black, two pixels each.
    std::string want;
    for (const char* bgr : {"\xFF\xFF\xFF", "\x00\xFF\xFF", "\xFF\xFF\x00", "\x00\xFF\x00", "\xFF\x00\xFF",
                            "\x00\x00\xFF", "\xFF\x00\x00", "\x00\x00\x00"})
        for (int twice = 0; twice < 2; ++twice) want.append(bgr, 3);
    EXPECT_EQ(dir.Read("show.raw"), want + want);
    // The file is replaced, not appended to; a 32-bit format is written in its units.
    run = RunPiped(options, "show fdump w=4 h=2 f=125 pat=bars\nq\n");
    std::string black;
    for (int pixel = 0; pixel < 8; ++pixel) black.append("\x00\x00\x00\xFF", 4);  // too narrow for bars: opaque black
    EXPECT_EQ(dir.Read("show.raw"), black);
    // A device in place of the file (here one that takes no data) is refused
    // before anything is written.
    TempDir full;
    std::filesystem::create_symlink("/dev/full", full.path() + "/show.raw");
    options.workDir = full.path();
    run = RunPiped(options, "show fdump w=8 h=2\nq\n");
    EXPECT_EQ(OutputOf(run.output, "show fdump w=8 h=2"),
              "Main window, 8x2, Stride=0, RGB 8:8:8 [suborder:B-G-R]\nERROR: File open 'show.raw': not a regular file\n\n");
}

// "R444.GB-R" at an odd width ends every line in half a byte of padding,
// which the converter leaves as it finds it: the picture must start cleared,
// not with what an earlier picture of the same size left in the heap.
TEST(ShowSession, PaddingOfPackedPixelsIsZeroWhateverCameBefore) {
    TempDir dir;
    SessionOptions options = OnSim();
    options.workDir = dir.path();
    // A bright 44-byte picture first, then 7x4 "R444.GB-R": 11 bytes a line, 44 in all.
    auto run = RunPiped(options, "show fdump w=11 h=4 f=100 pat=fill\nshow fdump w=7 h=4 f=101 pat=bars\nq\n");
    const std::string raw = dir.Read("show.raw");
    ASSERT_EQ(raw.size(), 44u) << run.output;
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(static_cast<uint8_t>(raw[static_cast<std::size_t>(line * 11 + 10)]) >> 4, 0) << "line " << line;
}

TEST(ShowSession, RateIsMeasuredOrPaced) {
    PtySession vorn;
    StartOnSim(vorn);
    vorn.Type("show n=100 r=0\r");
    ASSERT_TRUE(vorn.Expect("Frame rate: ", 20000)) << vorn.Output();
    ASSERT_TRUE(vorn.Expect(" fps")) << vorn.Output();
    const std::string out = vorn.Output();
    const std::size_t at = out.find("Frame rate: ") + std::strlen("Frame rate: ");
    EXPECT_GT(std::atoi(out.c_str() + at), 0) << out.substr(at);
    // Paced at 5 per second, a fast enough transport reports the rate asked for
    // (the first frame has 200 ms to be sent, so a loaded machine still paces).
    vorn.Type("show n=3 r=5 w=16 h=2\r");
    EXPECT_TRUE(vorn.Expect("Frame rate: 5 fps", 10000)) << vorn.Output();
    vorn.Type("q\r");
    EXPECT_EQ(vorn.WaitExit(), 0);
}

TEST(ShowSession, TeFunctionIsRestoredOnEveryWayOut) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() + "/show.raw");  // show.raw cannot be created
    SessionOptions options = OnSim();
    options.workDir = dir.path();
    // The TE wait holds the bridge lock for its whole 3 s time-out; a board
    // number of its own keeps other sessions on this machine from waiting.
    options.env["KQ9BOARD"] = "6";
    auto run = RunPiped(options,
                        "init\nset tefunc 2\nshow t=1 w=8 h=2\nset tefunc\n"
                        "show t=2 lc=100 w=8 h=2\nset telinecount\nset tefunc\n"
                        "show t=0 lc=200 w=8 h=2\nset tefunc\n"
                        "show t=3 w=8 h=2\nset tefunc\n"
                        "show t=1 fdump w=8 h=2\nset tefunc\nq\n");
    const std::string& out = run.output;
    EXPECT_EQ(OutputOf(out, "show t=1 w=8 h=2"), "Main window, 8x2, Stride=960, RGB 8:8:8 [suborder:B-G-R]\n\n");
    EXPECT_EQ(OutputOf(out, "set tefunc", 0), "tefunc (REG[22h-b6:5]) = 2h (2)\n\n") << out;
    EXPECT_EQ(OutputOf(out, "set telinecount"), "telinecount (REG[34h-b9:0]) = 64h (100 lines)\n\n");
    EXPECT_EQ(OutputOf(out, "set tefunc", 1), "tefunc (REG[22h-b6:5]) = 2h (2)\n\n");
    EXPECT_EQ(OutputOf(out, "set tefunc", 2), "tefunc (REG[22h-b6:5]) = 2h (2)\n\n");
    // BitBLT busy never comes on the idle board: the wait times out after 3 s, and still restores.
    EXPECT_EQ(OutputOf(out, "show t=3 w=8 h=2"),
              "Main window, 8x2, Stride=960, RGB 8:8:8 [suborder:B-G-R]\n"
              "ERROR: Polling for TE status bit has reached timeout.\n\n");
    EXPECT_EQ(OutputOf(out, "set tefunc", 3), "tefunc (REG[22h-b6:5]) = 2h (2)\n\n");
    EXPECT_EQ(OutputOf(out, "show t=1 fdump w=8 h=2"),
              "Main window, 8x2, Stride=960, RGB 8:8:8 [suborder:B-G-R]\nERROR: File open 'show.raw': Is a directory\n\n");
    EXPECT_EQ(OutputOf(out, "set tefunc", 4), "tefunc (REG[22h-b6:5]) = 2h (2)\n\n");
}

// The board numbers the TE functions as the chip definition does (1 VNDP,
// 2 line count): every frame meets its signal, none waits for the time-out.
// (3, BitBLT busy, never comes on the idle board: see above.)
TEST(ShowSession, TeFunctionsMeetTheirSignalOnTheSimulatedBoard) {
    SessionOptions options = OnSim();
    options.env["KQ9BOARD"] = "5";
    auto run = RunPiped(options, "init\nshow t=1 w=8 h=2 n=2\nshow t=2 lc=100 w=8 h=2 n=2\n"
                                 "show t=2 lc=0 w=8 h=2 n=2\nq\n");
    for (const char* show : {"show t=1 w=8 h=2 n=2", "show t=2 lc=100 w=8 h=2 n=2", "show t=2 lc=0 w=8 h=2 n=2"})
        EXPECT_EQ(OutputOf(run.output, show), "Main window, 8x2, Stride=960, RGB 8:8:8 [suborder:B-G-R]\n\n") << show;
}

TEST(ShowSession, SpaceStepsFramesAndAnotherKeyResumes) {
    PtySession vorn;
    StartOnSim(vorn);
    // The SPACE typed with the command waits before the first frame: frame-step
    // mode from the start, and each key draws exactly one frame, at the next block.
    vorn.Type("show ani mem:1000 w=8 h=2 f=1 pat=bars g=3\r ");
    ASSERT_TRUE(vorn.Expect("Memory, 8x2")) << vorn.Output();
    vorn.Settle(300);
    EXPECT_TRUE(vorn.Running());
    vorn.Type(" ");
    vorn.Settle(100);
    vorn.Type(" ");
    vorn.Settle(300);
    EXPECT_EQ(vorn.Pending().find("\n="), std::string::npos) << "SHOW ended early:\n" << vorn.Output();
    // x leaves frame-step mode (drawing one more frame); y, waiting already, ends the animation.
    vorn.Type("xy");
    ASSERT_TRUE(vorn.Expect("\n=")) << vorn.Output();
    vorn.Type("d16 1000 l50\r");
    for (const char* line : {"00001000:  FFFF FFE0 07FF 07E0  F81F F800 001F 0000",   // offset 0
                             "00001020:  07E0 F81F F800 001F  0000 FFFF FFE0 07FF",   // 3
                             "00001040:  001F 0000 FFFF FFE0  07FF 07E0 F81F F800",   // 6
                             "00001060:  FFE0 07FF 07E0 F81F  F800 001F 0000 FFFF",   // 9
                             "00001080:  0000 0000 0000 0000  0000 0000 0000 0000"})  // no fifth frame
        EXPECT_TRUE(vorn.Expect(line)) << line << "\n" << vorn.Output();
    vorn.Type("q\r");
    EXPECT_EQ(vorn.WaitExit(), 0);
}

// One frame never looks at the keyboard: what is typed ahead is the next
// command, whole. With two frames the first typed key is the one that stops it.
TEST(ShowSession, SingleFrameLeavesTypedAheadKeysAlone) {
    PtySession vorn;
    StartOnSim(vorn);
    vorn.Type("show w=8 h=2 f=1 pat=bars\rd16 0 l8\r");
    EXPECT_TRUE(vorn.Expect("00000000:  FFFF FFE0 07FF 07E0  F81F F800 001F 0000")) << vorn.Output();
    vorn.Type("show w=8 h=2 f=1 pat=bars n=2\rd16 0 l8\r");
    EXPECT_TRUE(vorn.Expect("'16.txt' is not a valid command")) << vorn.Output();
    vorn.Type("q\r");
    EXPECT_EQ(vorn.WaitExit(), 0);
}

TEST(ShowSession, AnimationStopsWhenPipedInputHasEnded) {
    auto run = RunPiped(OnSim(), "init\nshow ani w=16 h=2\n", 20000);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Main window, 16x2"), std::string::npos);
    // With ST, ended input does not cut the animation short; a finite N runs its frames.
    run = RunPiped(OnSim(), "init\nshow n=0 st=300 r=0 w=16 h=2\n", 20000);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("Frame rate: "), std::string::npos) << run.output;
}

TEST(ShowSession, ErrorsNameTheirArgumentAndChangeNothing) {
    struct Case { const char* command; const char* output; } cases[] = {
        {"show w=1", "ERROR: Width or height is too small.\n\n"},
        {"show h=1 w=100", "ERROR: Width or height is too small.\n\n"},
        {"show f=3", "ERROR: Invalid entry 'f=3'\n\n"},
        {"show f=154", "ERROR: Invalid entry 'f=154'\n\n"},
        {"show d=0", "ERROR: Invalid entry 'd=0'\n\n"},
        {"show LC=1024", "ERROR: Invalid entry 'LC=1024'\n\n"},
        {"show t=4", "ERROR: Invalid entry 't=4'\n\n"},
        {"show g=0", "ERROR: Invalid entry 'g=0'\n\n"},
        {"show w=0", "ERROR: Invalid entry 'w=0'\n\n"},
        {"show h=", "ERROR: Invalid entry 'h='\n\n"},
        {"show lw=0", "ERROR: Invalid entry 'lw=0'\n\n"},
        {"show gw=0", "ERROR: Invalid entry 'gw=0'\n\n"},
        {"show gh=0", "ERROR: Invalid entry 'gh=0'\n\n"},
        {"show st=0", "ERROR: Invalid entry 'st=0'\n\n"},
        {"show n=zz", "ERROR: Invalid entry 'n=zz'\n\n"},
        {"show fg=xyz", "ERROR: Invalid entry 'fg=xyz'\n\n"},
        {"show mem:zz", "ERROR: Invalid entry 'mem:zz'\n\n"},
        {"show main nonsense", "ERROR: Invalid entry 'nonsense'\n\n"},
        {"show pat=grid gw=1", "ERROR: Invalid entry 'gw=1'\n\n"},
        {"show gh=1 pat=grid", "ERROR: Invalid entry 'gh=1'\n\n"},
        {"show pat=grid n=2 lw=240", "ERROR: Invalid entry 'lw=240'\n\n"},
        {"show t=1 d=0", "ERROR: Invalid entry 'd=0'\n\n"},
        {"show w=100000 h=100000", "Main window, 100000x100000, Stride=960, RGB 8:8:8 [suborder:B-G-R]\nERROR: No memory\n\n"},
        {"show f=2 w=20000 h=20000", "Main window, 20000x20000, Stride=960, MONO 8BPP [suborder:n0]\nERROR: No memory\n\n"},
    };
    std::string input = "init\nset tefunc 3\n";
    for (const Case& c : cases) input += std::string(c.command) + "\n";
    input += "set tefunc\nd 0 l10\nx16 40 3\nshow\nshow f=153 w=4 h=2\nshow pat=nosuch w=8 h=8 f=1\nd16 0 l8\n";
    auto run = RunOnSim(input);
    for (const Case& c : cases) EXPECT_EQ(OutputOf(run.output, c.command), c.output) << c.command;
    // Nothing reached the chip: TE function and memory as they were.
    EXPECT_EQ(OutputOf(run.output, "set tefunc"), "tefunc (REG[22h-b6:5]) = 3h (3)\n\n");
    EXPECT_EQ(OutputOf(run.output, "d 0 l10"),
              "00000000:  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  '................'\n\n");
    // A layer format without a row; F=153 is the last row; an unknown pattern is OLD.
    EXPECT_EQ(OutputOf(run.output, "show"), "ERROR: Unspecified/unsupported color format\n\n");
    EXPECT_EQ(OutputOf(run.output, "show f=153 w=4 h=2"), "Main window, 4x2, Stride=0, YUV 4:2:0 [suborder:U01-Y-Y+V01-Y-Y]\n\n");
    EXPECT_EQ(OutputOf(run.output, "d16 0 l8"),
              "00000000:  FFFF FFFF FFFF FFFF  FFFF FFFF FFFF FFFF  '................'\n\n");
}

TEST(ShowSession, WithoutControllerOnlyFdumpSucceeds) {
    TempDir dir;
    SessionOptions options = OnSim();
    options.args = {"/nocard"};
    options.workDir = dir.path();
    auto run = RunPiped(options, "show fdump w=8 h=2 f=1\nshow w=8 h=2 n=3\n");  // input ends: N=3 runs on
    const std::string out = OutputOf(run.output, "show w=8 h=2 n=3");
    // One refused write, no more frames, and no success.
    EXPECT_NE(out.find("ERROR: seBurstWriteMemory8() refused: the controller has not been acquired.\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(out.find("refused", out.find("refused") + 1), std::string::npos) << out;
    // Unit by unit, the first refused unit ends it just the same.
    run = RunPiped(options, "show w=8 h=2 d=1\n");
    const std::string units = OutputOf(run.output, "show w=8 h=2 d=1");
    EXPECT_NE(units.find("refused"), std::string::npos) << run.output;
    EXPECT_EQ(units.find("refused", units.find("refused") + 1), std::string::npos) << units;
    EXPECT_EQ(dir.Read("show.raw").size(), 32u);
    // As the command of the command line: its exit status tells.
    options.args = {"/nocard", "show", "w=8", "h=2"};
    EXPECT_EQ(RunPiped(options, "").status, 1);
    options.args = {"/nocard", "show", "fdump", "w=8", "h=2"};
    EXPECT_EQ(RunPiped(options, "").status, 0);
}

TEST(ShowSession, HelpPageAndFormatCatalogue) {
    auto run = RunOnSim("? show\nshow ??\n?\n");
    const std::string page = OutputOf(run.output, "? show");
    EXPECT_NE(page.find("\n SHOW [MAIN|PIP|MEM:addr] [PAT=pattern] [N=n] [W=n H=n] [D=n] [..]\n\n"
                        " Draw an image into display memory location specified by window registers.\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("                  [2] 8-bit Mono                    [6] RGB 332 + LUT\n"
                        " ??            - Extended help message. Show all possible color formats for F=.\n\n Examples:\n"),
              std::string::npos);
    EXPECT_NE(page.find("      to set the given value, and second, to restore the original value.\n"), std::string::npos);
    const std::string extended = OutputOf(run.output, "show ??");
    const std::size_t catalogue = extended.find("                 List of all possible formats for SHOW\n");
    ASSERT_NE(catalogue, std::string::npos) << extended;
    EXPECT_LT(extended.find("[6] RGB 332 + LUT\n"), catalogue);
    EXPECT_GT(extended.find(" Examples:\n"), catalogue);
    EXPECT_EQ(extended.find(" ??            - Extended"), std::string::npos);
    // The help menu lists SHOW as a working command.
    const std::string menu = OutputOf(run.output, "?");
    EXPECT_NE(menu.find("\n SHOW [..]"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("*SHOW"), std::string::npos) << menu;
}

}  // namespace
