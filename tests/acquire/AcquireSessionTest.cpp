// Acquisition at start-up, INIT, RESET, VER, DELAY and SLEEP through the real
// program, and the configuration block patched inside a copy of the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "support/PtySession.h"
#include "support/SessionText.h"

namespace {

using vorntest::Count;
using vorntest::OnSim;
using vorntest::PtySession;
using vorntest::RunPiped;
using vorntest::SessionOptions;
using vorntest::TempDir;


// The heading INIT prints when it goes through; the configuration tests take it as the sign that
// INIT was not stopped.
const char* kEvents = "   List of HCL Initialization Events:\n";

TEST(Acquire, StartsOnTheSimulatedBoard) {
    auto run = RunPiped(OnSim(), "q\n");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    std::size_t banner = out.find("52640VORN - test utility - Build 69 [L:75 A:56]\n");
    std::size_t note = out.find("simulated board");
    // Engine 0 is matched with all its registers, engine 1 only up to where they begin. Engine 3
    // and the revision form one string below, so nothing may be printed between them.
    std::size_t engines = out.find("\nCSCL:MGE 0 Regs: 0x40 0x55 0x55 0xdf 0x00 0x00\nCSCL:MGE 1 Regs: ");
    std::size_t revision = out.find("\nCSCL:MGE 3 Regs: 0x00 0x00 0x00 0x00 0x00 0x00\nCSCL HW revision 2\n");
    // Presence is asserted before order is compared: npos is the largest size_t, so a missing note
    // would still count as coming after the banner.
    ASSERT_NE(banner, std::string::npos) << out;
    ASSERT_NE(note, std::string::npos) << out;
    ASSERT_NE(engines, std::string::npos) << out;
    ASSERT_NE(revision, std::string::npos) << out;
    EXPECT_LT(banner, note);
    EXPECT_LT(note, engines);
    // Searched from the revision on, because the note about VORN_ADAPTER=sim already contains an
    // equals sign that could pass for the prompt.
    EXPECT_NE(out.find("=", revision), std::string::npos);  // the prompt
}

TEST(Acquire, MissingUsbAdapterEndsWithStatus1AndAHint) {
    struct Case {
        const char* id;
        const char* named;  // how the hint names the adapter looked for
    };
    for (Case c : {Case{"fffe:fffd", "adapter fffe:fffd was found"},  // no such adapter anywhere
                   Case{"zz", "adapter was found"}}) {                 // not an id: nothing was looked for
        SCOPED_TRACE(c.id);
        SessionOptions options;
        options.env["VORN_ADAPTER"] = "usb";
        options.env["VORN_USB_ID"] = c.id;
        auto run = RunPiped(options, "q\n");
        EXPECT_EQ(run.status, 1);
        // The searches below start at this position, so the adapter text and the hint must come
        // after the error, not merely somewhere in the output.
        std::size_t error = run.output.find("ERROR: Unable to locate the USB adapter\n");
        ASSERT_NE(error, std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.named, error), std::string::npos) << run.output;
        std::size_t hint = run.output.find("VORN_ADAPTER=sim", error);
        EXPECT_NE(hint, std::string::npos) << run.output;
        // The first newline after the hint must be the very last character, so neither another
        // line nor a prompt may follow.
        EXPECT_EQ(run.output.find('\n', hint), run.output.size() - 1) << "the hint is the last line: " << run.output;
    }
}

// Runs on a terminal instead of a pipe, so typed lines end in a carriage return where the piped
// tests send a newline.
TEST(Acquire, InitAtThePrompt) {
    PtySession vorn;
    ASSERT_TRUE(vorn.Start(OnSim()));
    ASSERT_TRUE(vorn.Expect("CSCL HW revision 2"));
    ASSERT_TRUE(vorn.Expect("="));
    vorn.Type("init\r");
    for (const char* line : {"   List of HCL Initialization Events:", "   - Registers initialized as per configured settings.",
                             "   - LUT initialized.", "   - Video memory NOT cleared!"})
        EXPECT_TRUE(vorn.Expect(line)) << vorn.Output();
    vorn.Type("init onlyvram\r");
    EXPECT_TRUE(vorn.Expect("   - All video memory cleared to 00h.")) << vorn.Output();
    vorn.Type("init noregs onlylut\r");
    EXPECT_TRUE(vorn.Expect("ERROR: INIT cannot combine NOflags with ONLYflags.")) << vorn.Output();
    vorn.Type("q\r");
    EXPECT_EQ(vorn.WaitExit(), 0);
}

// Board 5 is accepted and 8 refused; the plain RESET that follows must still start from 5, which
// shows that a refused number leaves the current one alone.
TEST(Acquire, ResetToOtherBoards) {
    auto run = RunPiped(OnSim(), "reset usb 5\nreset usb 8\nreset\nq\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find(" USB Transport Layer, Current board number is 0\n Resetting the Transport layer..."),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("CSCL HW revision 2\n done. Current board number is 5\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(" failed. 8 is an invalid board number\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" USB Transport Layer, Current board number is 5\n"), std::string::npos);
    // The refused `reset usb 8` must add nothing here; a count of 4 would mean it had acquired the
    // chip again.
    EXPECT_EQ(Count(run.output, "CSCL HW revision 2\n"), 3);  // start, reset usb 5, reset
}

TEST(Acquire, VerDelayAndSleep) {
    auto run = RunPiped(OnSim(), "ver\ndelay 10\ndelay 1A\nsleep 5\ndelay\nsleep 1 2\nsleep xyz!\ndelay ?\nq\n");
    EXPECT_EQ(run.status, 0);
    // One banner comes from the start of the program, the other from `ver`.
    EXPECT_EQ(Count(run.output, "52640VORN - test utility - Build 69 [L:75 A:56]\n"), 2) << run.output;
    EXPECT_EQ(Count(run.output, "ERROR: Invalid/missing argument.\n"), 2) << run.output;
    EXPECT_NE(run.output.find("ERROR: 'xyz!' isn't a valid sleep time.\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\n DELAY time\n\n Delay for a given number of microseconds.\n"
                              " time - Delay time in microseconds (decimal).\n"),
              std::string::npos);
}

// A copy of the program whose configuration block can be patched.
class PatchedProgram {
public:
    PatchedProgram() {
        std::ifstream in(VORN_BINARY, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        // The text has 13 characters and the array pads it with three zeros. All 16 bytes are
        // compared, so the same words followed by other text do not match.
        const char id[16] = "52640 HAL EXE";
        // The bound keeps a whole block inside the file, so the size bytes tested below and
        // offsets up to 177Dh given to At are in range. A file shorter than a block, or one that
        // could not be read, leaves `block_` at npos.
        for (std::size_t at = 0; at + 0x177E <= bytes_.size(); ++at) {
            if (std::memcmp(bytes_.data() + at, id, sizeof id) != 0) continue;
            // The identification text is followed at 210h by the block's size, 6014.
            if (static_cast<uint8_t>(bytes_[at + 0x210]) == 0x7E && static_cast<uint8_t>(bytes_[at + 0x211]) == 0x17) {
                block_ = at;
                break;
            }
        }
    }
    bool Found() const { return block_ != std::string::npos; }
    // Call only after Found has returned true: with `block_` at npos the sum wraps, and offset
    // 214h would reach byte 213h of the file. The reference points into `bytes_`, so a change
    // through it goes into the next Write.
    char& At(std::size_t offset) { return bytes_[block_ + offset]; }
    std::string Write(const TempDir& dir) const {
        std::string path = dir.path() + "/vorn-patched";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is run.
        std::ofstream(path, std::ios::binary).write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
        // A file made by ofstream has no execute permission, and the tests start this copy as a
        // program.
        chmod(path.c_str(), 0755);
        return path;
    }

private:
    std::string bytes_;
    std::size_t block_ = std::string::npos;
};

TEST(ConfigurationBlock, APatchedByteFailsTheCrcUnlessNoCrc) {
    // The first byte the CRC covers (szChipId), one inside LCD1Regs, the block's last byte.
    for (std::size_t offset : {0x214, 0x300, 0x177D}) {
        SCOPED_TRACE(offset);
        PatchedProgram program;
        ASSERT_TRUE(program.Found());
        // Flipping one bit changes the byte whatever its value, which storing a fixed number would
        // not ensure.
        program.At(offset) ^= 0x01;
        TempDir dir;
        SessionOptions options = OnSim();
        options.binary = program.Write(dir);
        auto run = RunPiped(options, "init\ninit nocrc\nq\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.output.find("(error)\n"), std::string::npos) << run.output;
        std::size_t error = run.output.find("ERROR: Config CRC does not match configuration\n");
        ASSERT_NE(error, std::string::npos) << run.output;
        EXPECT_NE(run.output.find(kEvents, error), std::string::npos) << run.output;
        // INIT runs twice but only `init nocrc` may list its events; a count of 2 would mean the
        // plain INIT went on past the CRC error.
        EXPECT_EQ(Count(run.output, kEvents), 1);
    }
}

TEST(ConfigurationBlock, ADescriptionShowsInTheBanner) {
    PatchedProgram program;
    ASSERT_TRUE(program.Found());
    const char text[] = "Bench board 7";
    // The size includes the terminating zero, so 14 bytes go to 10h through 1Dh and the
    // description ends there, whatever the field held before.
    std::memcpy(&program.At(0x10), text, sizeof text);  // szConfigString: outside the CRC
    TempDir dir;
    SessionOptions options = OnSim();
    options.binary = program.Write(dir);
    auto run = RunPiped(options, "init onlycrc\nq\n");
    // "(OK)" shows that the CRC still matches although these bytes were changed.
    EXPECT_NE(run.output.find("(OK)\nBus Type            Direct 16-bit Mode1\n, Description:\nBench board 7\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(kEvents), std::string::npos) << run.output;
}

TEST(ConfigurationBlock, AZeroCrcMeansUnconfigured) {
    PatchedProgram program;
    ASSERT_TRUE(program.Found());
    // The stored CRC lies between the block's size at 210h and the first covered byte at 214h, so
    // clearing it alters none of the bytes it is computed over.
    program.At(0x212) = 0;
    program.At(0x213) = 0;
    TempDir dir;
    SessionOptions options = OnSim();
    options.binary = program.Write(dir);
    auto run = RunPiped(options, "init\ninit nocrc\nq\n");
    EXPECT_NE(run.output.find("Configuration CRC 0000h (unconfigured)\n"), std::string::npos) << run.output;
    std::size_t error = run.output.find("ERROR: This program has not been configured\n");
    ASSERT_NE(error, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(kEvents, error), std::string::npos);
}

}  // namespace
