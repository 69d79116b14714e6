// The panel read back through the whole host stack on the simulated board
// and composed on the host is the board's own picture, byte for byte, and
// only the registers, LUT entries and memory the picture needs cross the
// bridge.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "display/PanelReadback.h"
#include "panel/PanelCompose.h"
#include "sim/Board.h"
#include "sim/PanelFeed.h"
#include "simdriver/SimDriver.h"
#include "tests/sim/HostOnSim.h"

namespace {

// Composes the same simulated panel twice and compares the pictures: once straight from the chip's
// state, once from a snapshot that ReadPanelBack fetches through the host stack. The fixture
// supplies both routes, and the tests program registers with seWriteReg16 before either runs. The
// first test also records the bridge traffic during the readback and checks its addresses and byte
// counts, while the second checks that a dark panel costs register reads alone.
class PanelReadbackOnSim : public simtest::HostOnSim {
protected:
    sim::Chip& chip() { return simdriver::SimBoard().chip(); }
    compose::PanelImage BoardPicture() {
        compose::PanelImage image;
        sim::ComposePanel(chip().state(), chip().Timing(), chip().Now(), &image);
        return image;
    }
    compose::PanelImage HostPicture(display::PanelReadback* readback) {
        ReadPanelBack(readback);
        compose::PanelImage image;
        compose::ComposePanel(readback->snapshot.View(), compose::kReadBackFrame, &image);
        return image;
    }
};

// One row of register values for both layers. The start addresses are 32 bits wide and go out as
// two 16-bit halves: 0x38400 becomes 0x8400 in register 0x52 and 0x0003 in 0x54.
struct Layers {
    const char* name;
    uint16_t mainSet, pipSet;
    uint32_t mainStart, pipStart;
    uint16_t x, y, w, h;
    uint16_t alpha, trans, panelSet;
};

TEST_F(PanelReadbackOnSim, TheHostComposesTheBoardsPictureFromWhatItReadsBack) {
    // Some PIP windows overrun the 320x240 panel on purpose: the one at 300, 220 with 64x64 pixels
    // leaves just 20x20 of them on the panel.
    const Layers cases[] = {
        {"RGB 8:8:8 both", 0x00, 0x00, 0, 0x38400, 160, 0, 64, 64, 64, 0, 0x09},
        {"5:6:5 + LUT under 8:8:8 + LUT turned, alpha, key", 0x05, 0x0C, 0, 0x30000, 100, 50, 160, 120, 40, 1, 0x09},
        {"3:3:2 + LUT turned 270, grey PIP at 180, cut", 0x1E, 0x12, 0x1000, 0x40000, 250, 200, 100, 80, 64, 1, 0x09},
        {"5:6:5 turned 90, 5:6:5 + LUT cut at the corner", 0x09, 0x05, 0x100, 0x50000, 300, 220, 64, 64, 20, 0, 0x09},
        {"main past the end of memory, 8:8:8 + LUT PIP", 0x04, 0x04, 0x40000, 0x5F000, 10, 10, 50, 40, 64, 1, 0x09},
        {"monochrome panel, 3:3:2 + LUT main, grey PIP", 0x06, 0x02, 0, 0x20000, 0, 0, 320, 240, 32, 1, 0x01},
        {"unassigned formats", 0x03, 0x07, 0, 0x20000, 5, 5, 20, 20, 64, 0, 0x09},
    };
    // The fixed seed makes a failing picture repeatable.
    std::mt19937 random(5);
    // About a quarter of the bytes are forced to 0, far more than an even spread would give.
    for (uint32_t i = 0; i < sim::kDisplayMemorySize; ++i)
        chip().memory()[i] = static_cast<uint8_t>(random() % 4 == 0 ? 0x00 : random());
    for (int t = 0; t < 2; ++t)
        for (uint32_t i = 0; i < sim::kLutBytes; ++i) chip().WriteLutByte(t, i, static_cast<uint8_t>(random()));
    // These registers stay the same for every case. Register 0x24 takes the width in units of 8
    // pixels, so 320 is written as 40.
    const std::pair<uint8_t, uint16_t> panel[] = {
        {0x04, 0x0002}, {0x22, 0x0001}, {0x24, 320 / 8}, {0x28, 240}, {0x60, 0x0001}, {0x66, 0x0000}, {0x68, 0x0000},
    };
    for (auto [index, value] : panel) seWriteReg16(index, value);
    for (const Layers& c : cases) {
        SCOPED_TRACE(c.name);
        const std::pair<uint8_t, uint16_t> layers[] = {
            {0x20, c.panelSet},
            {0x40, c.mainSet}, {0x42, static_cast<uint16_t>(c.mainStart)}, {0x44, static_cast<uint16_t>(c.mainStart >> 16)},
            {0x50, c.pipSet}, {0x52, static_cast<uint16_t>(c.pipStart)}, {0x54, static_cast<uint16_t>(c.pipStart >> 16)},
            {0x56, c.w}, {0x58, c.h}, {0x5A, c.x}, {0x5C, c.y}, {0x62, c.alpha}, {0x64, c.trans},
        };
        for (auto [index, value] : layers) seWriteReg16(index, value);

        // The recording starts after the register writes and stops before the checks, so the
        // transactions counted below belong to the readback.
        simdriver::SimBoard().StartRecording();
        display::PanelReadback readback;
        const compose::PanelImage host = HostPicture(&readback);
        simdriver::SimBoard().StopRecording();
        EXPECT_EQ(host.width, 320u);
        EXPECT_TRUE(host == BoardPicture());

        // Every read stays in display memory or in the LUT entries needed.
        uint32_t memory = 0, lut = 0, registers = 0;
        // Sorts each read by address from the top down: register window, then the LUTs, then
        // display memory.
        for (const sim::Transaction& t : simdriver::SimBoard().TakeTransactions()) {
            if (t.command != 0) continue;  // reads only
            if (t.address >= sim::kRegisterWindow) {
                registers += t.length;
            } else if (t.address >= sim::kLut1Base) {
                lut += t.length;
                const uint32_t table = t.address >= sim::kLut2Base ? 1 : 0;
                // An entry takes 4 bytes, so 16 needed entries allow reads up to 64 bytes past the
                // table's base. With none needed, any read of that table fails here.
                EXPECT_LE(t.address + t.length, (table ? sim::kLut2Base : sim::kLut1Base) +
                                                    compose::LutEntriesRead(readback.layout, table) * 4);
            } else {
                memory += t.length;
                EXPECT_LE(t.address + t.length, sim::kDisplayMemorySize);
            }
        }
        // The readback's own counters must agree with the bytes seen on the bridge.
        EXPECT_EQ(memory, readback.memoryBytes);
        EXPECT_EQ(lut, readback.lutBytes);
        EXPECT_EQ(registers, readback.registerBytes);
        EXPECT_LT(readback.memoryBytes, sim::kDisplayMemorySize);
    }
}

TEST_F(PanelReadbackOnSim, ADarkPanelReadsNoMemoryNorLut) {
    seWriteReg16(0x24, 320 / 8);
    seWriteReg16(0x28, 240);
    seWriteReg16(0x40, 0x0004);  // 8:8:8 + LUT
    // Power 0x0000 is paired with 0x0001 in register 0x22, and 0x0002 with 0x0011, so each pass
    // has a single cause of darkness.
    for (uint16_t power : {0x0000, 0x0002}) {
        seWriteReg16(0x04, power);
        seWriteReg16(0x22, power ? 0x0011 : 0x0001);  // power save, or blank
        display::PanelReadback readback;
        const compose::PanelImage host = HostPicture(&readback);
        EXPECT_TRUE(host == BoardPicture());
        EXPECT_EQ(readback.memoryBytes + readback.lutBytes, 0u);
        // The registers are still read in full, at two bytes for each byte of the table, since
        // they are what tells the host that the panel is dark.
        EXPECT_EQ(readback.registerBytes, sizeof compose::kComposedRegisters * 2);
    }
}

}  // namespace
