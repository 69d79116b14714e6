// VORN through libusb to the emulated adapter gives the same results as on
// the simulated board: the same transcript, the same access log, the same
// files.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "UsbTestbed.h"

namespace {

using vorntest::TempDir;

std::string Pattern(std::size_t size) { return usbtest::Pattern(size, 12345u); }

// A 320x240 RGB 8:8:8 picture.
std::string Picture() {
    return "P6\n320 240\n255\n" + Pattern(320 * 240 * 3);
}

// The access log without INIT's polls of the PLL lock bit (REG[10h]): how
// often the bit is read before it sets depends on how fast the reads are.
std::string WithoutPllPolls(const std::string& log) {
    std::istringstream in(log);
    std::string out;
    bool poll = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Last command repeated", 0) == 0 && poll) continue;
        poll = line.rfind("x16 0010 ' ", 0) == 0;
        if (!poll) out += line + "\n";
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* input;
    std::vector<std::string> files;  // written by the session, compared
};

class SameAsSim : public ::testing::TestWithParam<Case> {};

TEST_P(SameAsSim, TranscriptLogAndFiles) {
    SKIP_WITHOUT_USB_EMULATION();
    const Case& c = GetParam();
    TempDir simDir, usbDir;
    for (const TempDir* d : {&simDir, &usbDir}) {
        d->Write("blk.bin", Pattern(0x60000));
        d->Write("pic.ppm", Picture());
    }
    std::vector<std::string> args = c.args;
    args.push_back("/debug:w");
    vorntest::RunResult sim = vorntest::RunPiped(usbtest::OnSimIn(simDir, args), c.input);
    vorntest::RunResult usb = vorntest::RunPiped(usbtest::InTestbed(usbDir, {}, args), c.input);
    ASSERT_EQ(sim.status, 0) << sim.output;
    EXPECT_EQ(usb.status, 0) << usb.output;
    EXPECT_EQ(usbtest::WithoutSimNote(sim.output), usb.output);
    EXPECT_FALSE(vorntest::Has(usb.output, "ASSERT")) << usb.output;
    const std::string log = WithoutPllPolls(simDir.Read("debug.log"));
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log, WithoutPllPolls(usbDir.Read("debug.log")));
    for (const std::string& f : c.files) {
        SCOPED_TRACE(f);
        const std::string expected = simDir.Read(f);
        EXPECT_FALSE(expected.empty());
        EXPECT_TRUE(expected == usbDir.Read(f));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Usb, SameAsSim,
    ::testing::Values(
        // The README's first session, after INIT.
        Case{"FirstSession", {},
             "init\nx 02\nset hdp 320t\nx 24\nw16 100 1234 5678\nd 100 l10\nx16 10\nq\n", {}},
        // 384 KiB blocks both ways: display memory, one register, and INIT's clear.
        Case{"Blocks", {},
             "fload blk.bin mem 0 l60000\nfdump back.bin mem 0 l60000\n"
             "fload16 blk.bin reg 5c l60000\nx16 5c\nxrb16 5c 4\n"
             "init onlyvram\nfdump zero.bin mem 0 l60000\nd 5fff0 l10\nq\n",
             {"back.bin", "zero.bin"}},
        // A frame painted by SHOW and one loaded by FLOAD, read back.
        Case{"Frame", {},
             "init\nshow pat=uber\nfdump shown.bin mem 0 l38400\n"
             "fload pic.ppm main\nfdump loaded.bin mem 0 l38400\nq\n",
             {"shown.bin", "loaded.bin"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The blocks really arrive: what was loaded comes back byte for byte.
TEST(UsbBlocks, LoadedBlockComesBack) {
    SKIP_WITHOUT_USB_EMULATION();
    TempDir dir;
    const std::string data = Pattern(0x60000);
    dir.Write("blk.bin", data);
    vorntest::RunResult r = vorntest::RunPiped(usbtest::InTestbed(dir, {}),
                                               "fload blk.bin mem 0 l60000\nfdump back.bin mem 0 l60000\nq\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(dir.Read("back.bin") == data);
}

}  // namespace
