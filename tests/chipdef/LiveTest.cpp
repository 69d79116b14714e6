// The model live on the simulated board: feature reads come from the chip,
// feature writes are read-modify-writes that keep the register's other bits.
#include <gtest/gtest.h>

#include "ChipDefTestSupport.h"
#include "hcl/Hcl.h"
#include "hcl/HclOps.h"
#include "hcl/usbibridge.h"
#include "simdriver/SimDriver.h"
#include "sim/Board.h"

using chipdef_test::CheckCapture;
using chipdef_test::MakeChipDef;

namespace {

// Puts the simulated USB driver under the hcl layer, opens the adapter and switches a new model to
// live, so register access in the tests reaches the simulated board. TearDown undoes the global
// settings.
class Live : public ::testing::Test {
protected:
    void SetUp() override {
        hcl::SetUsbDriver(simdriver::MakeSimDriver());
        hcl::InstallOps(&g_UsbBridgeOps);
        // The driver and the bridge operations are in place before the adapter is opened. A fatal
        // failure here keeps the test body from running, but TearDown still runs.
        ASSERT_EQ(seOpenAdapter(), 1);
        // The board is not owned by the fixture, so register values from an earlier test have to
        // be reset here.
        simdriver::SimBoard().chip().ResetRegisters();
        chip = MakeChipDef();
        chip->SetLive(true);
    }
    void TearDown() override {
        hcl::InstallOps(nullptr);
        // Drops the acquired state as well, since a later test outside this fixture expects to
        // find no controller.
        hcl::ClearBridgeAcquired();
        hcl::SetUsbDriver(nullptr);
    }
    // Reads the simulator's stored value directly, past the model and the hcl layer, so a write is
    // not checked with the code that made it.
    static uint16_t Board(uint8_t index) { return simdriver::SimBoard().chip().StoredRegister(index); }
    std::unique_ptr<ChipDef> chip;
};

// Each case seeds bits outside the field that must survive. For alpha, 0340 without the mask 007F
// leaves 0300, and 10 is 0A, giving 030A. For lcounter the raw value is one less than the text: 42
// is stored as 29h, giving FC29.
TEST_F(Live, FeatureWritesKeepTheOtherBits) {
    struct {
        uint8_t reg;
        uint16_t before;
        const char* feature;
        const char* text;
        uint16_t after;
    } cases[] = {
        {0x40, 0x0118, "format", "RGB 5:6:5", 0x0119},
        {0x40, 0x0107, "rot", "180", 0x0117},
        {0x20, 0x3FFE, "tft", "TFT", 0x3FFF},
        {0x22, 0x0060, "lcdout", "on", 0x0061},
        {0x62, 0x0340, "alpha", "10", 0x030A},
        {0x66, 0x12AB, "keyg", "255", 0xFFAB},
        {0xD0, 0x8001, "gpio7c", "Output", 0x8081},
        {0x14, 0xFC00, "lcounter", "42", 0xFC29},
    };
    for (const auto& c : cases) {
        seWriteReg16(c.reg, c.before);
        // Makes sure the seed arrived in full; otherwise a kept bit could not be told from one
        // that was never set.
        ASSERT_EQ(Board(c.reg), c.before);
        EXPECT_TRUE(chip->SetValueText(c.feature, c.text)) << c.feature;
        EXPECT_EQ(Board(c.reg), c.after) << c.feature;
    }
}

TEST_F(Live, FeatureReadsComeFromTheChip) {
    seWriteReg16(0x24, 0x0028);
    seWriteReg16(0x28, 0x00F0);
    // The hdp field counts in units of 8 pixels, so 28h is 40 and reads as 320. The vdp field
    // holds the lines as they are: F0h is 240.
    EXPECT_EQ(chip->GetValue("hdp"), 320u);
    EXPECT_EQ(chip->GetValue("vdp"), 240u);
    EXPECT_EQ(chip->ReadRegister(0x02, false), 0x0050u);
    seWriteReg16(0x24, 0x0050);
    EXPECT_STREQ(chip->GetValueText("hdp", true), "640 pixels");  // nothing cached
    EXPECT_EQ(chip->GetRawValue("baseaddr"), 0xFFu);
    // Registers the configuration list lacks can be written on the chip.
    EXPECT_TRUE(chip->WriteRegister(0x90, false, 0x0123));
    EXPECT_EQ(Board(0x90), 0x0123u);
}

TEST_F(Live, SpanWritesReachEveryPart) {
    // The upper 13 bits of register 44 are seeded to 1 and must outlive the span write. Of 12345
    // the low 16 bits go to register 42 and bit 16 to bit 0 of register 44, turning FFF8 into
    // FFF9.
    seWriteReg16(0x44, 0xFFF8);
    EXPECT_TRUE(chip->SetValue("saddr", 0x12345));
    EXPECT_EQ(Board(0x42), 0x2345u);
    EXPECT_EQ(Board(0x44), 0xFFF9u);
    EXPECT_EQ(chip->GetRawValue("saddr"), 0x12345u);
    EXPECT_TRUE(chip->SetValue("bltssaddr", 0x7FFFF));  // not in the configuration list, but live
    EXPECT_EQ(Board(0x88), 0xFFFFu);
    EXPECT_EQ(Board(0x8A), 0x0007u);
}

TEST_F(Live, ResetDuringInitWritesTheResetBitAtOnce) {
    // A nonzero value is needed first: only a reset that really ran brings it back to 0000.
    seWriteReg16(0x24, 0x0028);
    EXPECT_TRUE(chip->SetRawValue("resetduringinit", 1));
    // The software reset brought the chip back to its defaults.
    EXPECT_EQ(Board(0x24), 0x0000u);
    // The configuration flag has the opposite sense, so it is clear when the feature is 1.
    EXPECT_EQ(chip->GetConfig().Flags & sefNO_RESET, 0u);
}

TEST_F(Live, ReadOnlyBitsAndClocks) {
    seWriteReg16(0x12, 0x0017);
    seWriteReg16(0x14, 0x0035);
    seWriteReg16(0x16, 0x0007);
    seWriteReg16(0x10, 0x0001);
    EXPECT_EQ(chip->GetValue("plloutclk"), 54000000u);
    // The raw divider 7 means a division by 8: 54 MHz becomes 6.75 MHz.
    EXPECT_EQ(chip->GetValue("pclk"), 6750000u);
    seWriteReg16(0x24, 0x0028);
    seWriteReg16(0x28, 0x00F0);
    seWriteReg16(0x40, 0x0008);  // 90 degrees
    // Turned by 90 degrees, the width is the panel's 240 lines instead of its 320 pixels. The
    // chip's read-only register and the computed swwidth must agree on it.
    EXPECT_EQ(chip->GetValue("width"), 240u);
    EXPECT_EQ(chip->GetValue("width"), chip->GetValue("swwidth"));
    EXPECT_EQ(chip->GetValue("height"), chip->GetValue("swheight"));
    chip->SetRawValue("width", 5);  // a read-only register: the chip ignores the write
    EXPECT_EQ(chip->GetValue("width"), 240u);
}

TEST_F(Live, UnknownRegisterIsACallerError) {
    CheckCapture capture;
    // The captured conditions are static and may hold entries from earlier tests. After this, the
    // failing read and the failing write add one each.
    CheckCapture::Clear();
    EXPECT_EQ(chip->ReadChipRegister(0x07), 0u);
    EXPECT_FALSE(chip->WriteChipRegister(0x07, 1));
    EXPECT_EQ(CheckCapture::Conditions().size(), 2u);
}

}  // namespace

namespace {

TEST_F(Live, InitializeChipAppliesTheRegisterTable) {
    // A copy of the global configuration block is kept and put back at the end, so later tests
    // start from the same contents.
    HclData saved = seHclData;
    const char* errorText = nullptr;
    EXPECT_TRUE(chip->InitializeChip(0, errorText));
    EXPECT_STREQ(errorText, "");
    EXPECT_EQ(Board(0x24), 0x0028u);
    EXPECT_EQ(Board(0x10), 0x0001u);
    EXPECT_EQ(seHclData.HclCRC, saved.HclCRC);  // the same contents seal to the same CRC
    seHclData = saved;
}

// Uses no fixture, so no controller is acquired. The failed call also switches the model out of
// live mode.
TEST(InitializeChip, FailsWithoutTheController) {
    HclData saved = seHclData;
    auto chip = MakeChipDef();
    chip->SetLive(true);
    const char* errorText = nullptr;
    EXPECT_FALSE(chip->InitializeChip(0, errorText));
    EXPECT_STREQ(errorText, "Cannot Initialize: The controller has not been acquired.\n");
    EXPECT_FALSE(chip->IsLive());
    seHclData = saved;
}

}  // namespace
