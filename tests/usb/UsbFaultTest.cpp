// Faults a real cable and adapter produce, through libusb to the emulated
// adapter: each is reported at the assertion prompt (or not at all where the
// transport can carry on by itself), "n" carries on, and nothing after the
// fault is lost or out of step: the commands that follow read what the
// simulated board reads, and the access log is written at the end.
#include <gtest/gtest.h>

#include <fstream>

#include <string>
#include <vector>

#include "UsbTestbed.h"

namespace {

using vorntest::Count;
using vorntest::Has;
using vorntest::OutputOf;
using vorntest::TempDir;

std::string Pattern(std::size_t size) { return usbtest::Pattern(size, 777u); }

// Registers 10h and 12h differ after INIT, so an answer that arrives one
// request late shows.
constexpr const char* kSetup = "init\nfload blk.bin mem 0 l60000\n";

struct FaultCase {
    const char* name;
    const char* fault;       // --fault, armed by "x 0 1"
    const char* command;     // the command the fault strikes
    const char* answers;     // typed at the assertion prompt(s)
    const char* assertion;   // the assertion text expected, "" for none
    int assertions;          // how many prompts
};

class UsbFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(UsbFault, ReportedThenNothingLost) {
    SKIP_WITHOUT_USB_EMULATION();
    const FaultCase& c = GetParam();
    TempDir simDir, usbDir;
    simDir.Write("blk.bin", Pattern(0x60000));
    usbDir.Write("blk.bin", Pattern(0x60000));
    const std::string after = "x16 10\nx16 12\nfdump back.bin mem 0 l60000\nd 100 l10\n";
    const std::string simInput = std::string(kSetup) + "x 0 1\n" + c.command + "\n" + after + "q\n";
    const std::string usbInput = std::string(kSetup) + "x 0 1\n" + c.command + "\n" + c.answers + after + "q\n";
    vorntest::RunResult sim = vorntest::RunPiped(usbtest::OnSimIn(simDir, {"/debug:w"}), simInput);
    vorntest::RunResult usb =
        vorntest::RunPiped(usbtest::InTestbed(usbDir, {"--fault", c.fault}, {"/debug:w"}), usbInput);
    ASSERT_EQ(sim.status, 0) << sim.output;
    ASSERT_EQ(usb.status, 0) << usb.output;
    EXPECT_EQ(Count(usb.output, "ASSERT - "), c.assertions) << usb.output;
    if (*c.assertion) {
        EXPECT_TRUE(Has(usb.output, std::string("ASSERT - ") + c.assertion)) << usb.output;
    }
    if (c.assertions == 0) {
        EXPECT_EQ(OutputOf(usb.output, c.command), OutputOf(sim.output, c.command));
    }
    for (const char* command : {"x16 10", "x16 12", "fdump back.bin mem 0 l60000", "d 100 l10"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(OutputOf(usb.output, command), OutputOf(sim.output, command));
    }
    EXPECT_TRUE(usbDir.Read("back.bin") == Pattern(0x60000));
    EXPECT_TRUE(Has(usbDir.Read("debug.log"), "Read data 8 start addr: 0000, end addr: 60000")) << usb.output;
}

INSTANTIATE_TEST_SUITE_P(
    Usb, UsbFault,
    ::testing::Values(
        // The IN endpoint halts on a register read: reported once; the halt is cleared.
        FaultCase{"StalledOnRead", "1:stall-in", "x16 14", "n", "Usb Transport: USB T: Read IOCTL failed: NACK ",
                  1},
        // ... and in the middle of a 384 KiB block read: the block still arrives whole.
        FaultCase{"StalledInBlock", "1:stall-in@3", "fdump mid.bin mem 0 l60000", "n",
                  "Usb Transport: USB T: Read IOCTL failed: NACK ", 1},
        // The OUT endpoint halts on a register write: that write is reported lost.
        FaultCase{"StalledOnWrite", "1:stall-out", "x16 5c 1234", "n", "Usb Transport: Write IOCTL failed ", 1},
        // No answer within the time limit; it comes late, and must not be taken
        // for the answer to the next request.
        FaultCase{"TimeoutOnRead", "1:timeout", "x16 14", "n", "Usb Transport: USB T: Read IOCTL failed: NACK ", 1},
        FaultCase{"TimeoutInBlock", "1:timeout@2", "fdump mid.bin mem 0 l60000", "n",
                  "Usb Transport: USB T: Read IOCTL failed: NACK ", 1},
        // A transfer ended early by a short packet, and a zero-length one: no fault at all.
        FaultCase{"ShortAnswer", "1:short@2", "fdump mid.bin mem 0 l60000", "", "", 0},
        FaultCase{"ZeroLengthOnRead", "1:zlp", "x16 14", "", "", 0},
        FaultCase{"ZeroLengthInBlock", "1:zlp@3", "fdump mid.bin mem 0 l60000", "", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Unplugged in the middle of a 384 KiB block: the failure is reported once
// per command, the command ends, and VORN goes on without the adapter until
// RESET finds it again (here it stays gone); Q still writes the access log.
TEST(UsbUnplug, MidBlockReportedOnceThenGone) {
    SKIP_WITHOUT_USB_EMULATION();
    for (const char* command : {"fload blk.bin mem 0 l60000", "fdump back.bin mem 0 l60000"}) {
        SCOPED_TRACE(command);
        TempDir dir;
        dir.Write("blk.bin", Pattern(0x60000));
        const std::string input = std::string("x 0 1\n") + command + "\nn" + "sleep 200\nx16 10\nnreset\nq\n";
        vorntest::RunResult r =
            vorntest::RunPiped(usbtest::InTestbed(dir, {"--fault", "1:unplug@3"}, {"/debug:w"}), input);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(Count(OutputOf(r.output, command), "ASSERT - "), 1) << r.output;
        EXPECT_TRUE(Has(OutputOf(r.output, command), "IOCTL failed")) << r.output;
        EXPECT_EQ(Count(OutputOf(r.output, "x16 10"), "ASSERT - "), 1) << r.output;
        EXPECT_TRUE(Has(OutputOf(r.output, "reset"), " Resetting the Transport layer...\nDevice \\\\.\\ezusb-0 failed to open\n failed\n"))
            << r.output;
        EXPECT_TRUE(Has(dir.Read("debug.log"), "x16 0000 01")) << r.output;
    }
}

// Answering y at the prompt ends VORN with status 99 at once: the terminal is
// put back, and (as for every abort at the prompt) no access log is written.
TEST(UsbAbort, AbortEndsWith99AndWritesNoAccessLog) {
    SKIP_WITHOUT_USB_EMULATION();
    TempDir dir;
    vorntest::PtySession s;
    ASSERT_TRUE(s.Start(usbtest::InTestbed(dir, {"--fault", "1:stall-in"}, {"/debug:w"})));
    ASSERT_TRUE(s.Expect("\n="));
    s.Type("x16 5c 4321\rx 0 1\rx16 12\r");
    ASSERT_TRUE(s.Expect("Abort [Y]: ")) << s.Output();
    s.Type("y");
    EXPECT_EQ(s.WaitExit(), 99) << s.Output();
    EXPECT_FALSE(std::ifstream(dir.path() + "/debug.log").good()) << s.Output();
}

// Another program holds the adapter: VORN says it is busy, and not that
// there is none.
TEST(UsbOpen, ClaimedByAnotherProcessIsBusyNotMissing) {
    SKIP_WITHOUT_USB_EMULATION();
    TempDir dir;
    vorntest::RunResult r = vorntest::RunPiped(usbtest::InTestbed(dir, {"--adapter", "VORN-EMU-1,busy"}), "q\n");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(Has(r.output, "busy")) << r.output;
    EXPECT_TRUE(Has(r.output, "ERROR: Unable to locate the USB adapter")) << r.output;
    EXPECT_FALSE(Has(r.output, "was found")) << r.output;
    EXPECT_FALSE(Has(r.output, "No USB bridge adapter")) << r.output;
}

// The adapter is there but this user may not open it: the udev hint.
TEST(UsbOpen, PermissionDeniedGivesTheUdevHint) {
    SKIP_WITHOUT_USB_EMULATION();
    TempDir dir;
    vorntest::RunResult r = vorntest::RunPiped(usbtest::InTestbed(dir, {"--adapter", "VORN-EMU-1,denied"}), "q\n");
    if (r.status == 77) GTEST_SKIP() << r.output;
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(Has(r.output, "was found, but this user is not permitted to open it")) << r.output;
    EXPECT_TRUE(Has(r.output, "60-vorn.rules")) << r.output;
    EXPECT_FALSE(Has(r.output, "No USB bridge adapter")) << r.output;
}

// No adapter at all: the not-found error and the hint towards the simulated board.
TEST(UsbOpen, NoAdapterNamesTheSimulatedBoard) {
    SKIP_WITHOUT_USB_EMULATION();
    TempDir dir;
    vorntest::SessionOptions o = usbtest::InTestbed(dir, {});
    o.env["VORN_USB_ID"] = "1209:0001";
    vorntest::RunResult r = vorntest::RunPiped(o, "q\n");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(Has(r.output, "ERROR: Unable to locate the USB adapter")) << r.output;
    EXPECT_TRUE(Has(r.output, "VORN_ADAPTER=sim")) << r.output;
}

}  // namespace
