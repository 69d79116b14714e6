// PANEL through the emulated adapter: the picture it composes from what it
// reads back over USB is, byte for byte, the one it composes on the
// simulated board for the same commands, which is the board's own panel.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "UsbTestbed.h"
#include "support/PanelSequences.h"

namespace {

using vorntest::PanelSequence;
using vorntest::TempDir;

class UsbPanel : public ::testing::TestWithParam<PanelSequence> {};

TEST_P(UsbPanel, SavedPictureIsTheSimulatedBoardsAndComparesEqual) {
    SKIP_WITHOUT_USB_EMULATION();
    const PanelSequence& s = GetParam();
    const std::string commands = std::string("init\n") + s.commands + "panel save panel.png\n";
    TempDir simDir, usbDir;
    vorntest::SessionOptions onSim = usbtest::OnSimIn(simDir);
    onSim.env["VORN_PANEL"] = simDir.path() + "/board.png";
    vorntest::RunResult sim = vorntest::RunPiped(onSim, commands + "q\n");
    ASSERT_EQ(sim.status, 0) << sim.output;
    const std::string picture = simDir.Read("panel.png");
    ASSERT_FALSE(picture.empty()) << sim.output;
    ASSERT_TRUE(picture == simDir.Read("board.png")) << "PANEL SAVE and the board's panel differ";

    usbDir.Write("sim.png", picture);
    vorntest::RunResult usb =
        vorntest::RunPiped(usbtest::InTestbed(usbDir, {}), commands + "panel compare sim.png\nq\n");
    ASSERT_EQ(usb.status, 0) << usb.output;
    EXPECT_TRUE(vorntest::Has(usb.output, "Panel 320 x 240 saved to 'panel.png'.")) << usb.output;
    EXPECT_TRUE(usbDir.Read("panel.png") == picture) << "PANEL SAVE differs through the USB adapter";
    EXPECT_TRUE(vorntest::Has(usb.output, "Panel 320 x 240 matches 'sim.png' (largest difference 0, tolerance 0)."))
        << usb.output;
}

// "main RGB 5:6:5, PIP ..." becomes MainRGB565PIP...
std::string TestName(const ::testing::TestParamInfo<PanelSequence>& info) {
    std::string name;
    bool wordStart = true;
    for (const char* c = info.param.name; *c; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (std::isalnum(ch)) {
            name += wordStart ? static_cast<char>(std::toupper(ch)) : *c;
            wordStart = false;
        } else {
            wordStart = *c != ':';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Usb, UsbPanel, ::testing::ValuesIn(vorntest::kPanelSequences), TestName);

}  // namespace
