// The simulated GPIO pins: directions, pull-downs, outputs read back as
// driven, inputs from outside, open inputs; and the same through the bridge.
#include <gtest/gtest.h>

#include <cstdint>

#include "sim/Board.h"

namespace {

using sim::Chip;

TEST(SimGpio, PinsReadByDirectionDriveAndPullDown) {
    Chip chip;
    chip.WriteRegister(0xD0, 0x000F);  // GPIO0..3 outputs
    chip.WriteRegister(0xD2, 0x00F5);
    chip.SetGpioInputs(0x00A0, 0x00F0);  // GPIO4..7 driven from outside, the rest open
    chip.WriteRegister(0xD4, 0xFF00);    // pull-downs on GPIO8..15
    // Outputs as driven (0101b), driven inputs from outside (1010b), open
    // inputs with pull-down low, open inputs without pull-down high.
    EXPECT_EQ(chip.ReadRegister(0xD2), 0x00A5);
    chip.WriteRegister(0xD4, 0x0F00);
    EXPECT_EQ(chip.ReadRegister(0xD2), 0xF0A5);
    // A pull-down does nothing to an output or a driven input.
    chip.WriteRegister(0xD4, 0xFFFF);
    EXPECT_EQ(chip.ReadRegister(0xD2), 0x00A5);
    // The registers themselves keep what was written.
    EXPECT_EQ(chip.ReadRegister(0xD0), 0x000F);
    EXPECT_EQ(chip.ReadRegister(0xD4), 0xFFFF);
    EXPECT_EQ(chip.StoredRegister(0xD2), 0x00F5);
}

TEST(SimGpio, AnInputTurnedOutputDrivesWhatWasWritten) {
    Chip chip;
    chip.SetGpioInputs(0x0000, 0x0000);  // every pin open, no pull-downs: all high
    EXPECT_EQ(chip.ReadRegister(0xD2), 0xFFFF);
    chip.WriteRegister(0xD2, 0x0000);  // written while GPIO3 is still an input
    EXPECT_EQ(chip.ReadRegister(0xD2), 0xFFFF);
    chip.WriteRegister(0xD0, 0x0008);
    EXPECT_EQ(chip.ReadRegister(0xD2), 0xFFF7);
    chip.WriteRegister(0xD2, 0x0008, 0x00FF);  // low byte only
    EXPECT_EQ(chip.ReadRegister(0xD2), 0xFFFF);
    EXPECT_EQ(chip.GpioPins(), 0xFFFF);
    // Software reset: inputs again, pull-downs off.
    chip.WriteRegister(0x06, 0x0100);
    EXPECT_EQ(chip.ReadRegister(0xD0), 0x0000);
    EXPECT_EQ(chip.ReadRegister(0xD2), 0xFFFF);
}

TEST(SimGpio, ReachedThroughTheRegisterWindow) {
    sim::Board board;
    const uint8_t config[2] = {0x30, 0x00};  // GPIO4, GPIO5 outputs
    const uint8_t levels[2] = {0x10, 0x00};
    board.WriteBus(sim::kRegisterWindow + 0xD0, 4, config, 2);
    board.WriteBus(sim::kRegisterWindow + 0xD2, 4, levels, 2);
    uint8_t pins[2] = {};
    board.ReadBus(sim::kRegisterWindow + 0xD2, 4, pins, 2);
    EXPECT_EQ(pins[0] & 0x30, 0x10);
}

}  // namespace
