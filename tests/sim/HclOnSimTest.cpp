// The whole host stack against the simulated board: the HCL operations, the
// bridge protocol and the simulated transport.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "hcl/Hcl.h"
#include "hcl/HclAssert.h"
#include "hcl/Cscl.h"
#include "hcl/HclOps.h"
#include "hcl/usbibridge.h"
#include "simdriver/SimDriver.h"
#include "sim/Board.h"
#include "tests/sim/HostOnSim.h"

namespace {

// Runs the host's register, memory, wait and configuration calls through the bridge protocol to
// the simulated board, then checks the result on the board itself or by reading it back. The base
// fixture opens the adapter and resets the chip before each test, so tests may rely on reset
// values such as 0040h in register 62h. Looking at the board directly bypasses the host stack,
// which keeps a mistake made alike in reading and writing from cancelling itself out.
class HclOnSim : public simtest::HostOnSim {
protected:
    void SetUp() override {
        HostOnSim::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before the board is used.
        if (HasFatalFailure()) return;
        board().SetAnswerPacketSize(512);
    }
    sim::Board& board() { return simdriver::SimBoard(); }
};

TEST_F(HclOnSim, OpenConfiguresTheBridgeAndReadsItsRevision) {
    EXPECT_NE(out.find("\nCSCL:MGE 0 Regs: 0x40 0x55 0x55 0xdf 0x00 0x00\nCSCL:MGE 1 Regs:"), std::string::npos);
    EXPECT_NE(out.find("\nCSCL HW revision 2\n"), std::string::npos);
    EXPECT_EQ(board().ConfigBytes()[3], 0xDF);
    EXPECT_TRUE(hcl::UsingSimulatedBoard());
}

TEST_F(HclOnSim, RegistersThroughTheWholeStack) {
    EXPECT_EQ(seReadReg16(0x02), 0x0050u);
    EXPECT_EQ(seReadReg8(0x02), 0x50u);
    EXPECT_EQ(seReadReg8(0x15), 0x00u);
    seWriteReg16(0x24, 0x0028);
    seWriteReg16(0x28, 0x00F0);
    EXPECT_EQ(seReadReg16(0x46), 320u);  // MAIN_WIDTH
    // An odd index reaches the high byte of the 16-bit register below it. The low byte keeps its
    // reset value 40h, which gives 1240h.
    seWriteReg8(0x63, 0x12);               // high byte of ALPHA
    EXPECT_EQ(seReadReg16(0x62), 0x1240u);
    // The first mask is cleared, then the second is set: 1240h without 00F0h is 1200h, and with
    // 0F00h it becomes 1F00h, which is also the return value.
    EXPECT_EQ(seModifyReg16(0x62, 0x00F0, 0x0F00), 0x1F00u);
    EXPECT_EQ(board().chip().ReadRegister(0x62), 0x1F00);
    EXPECT_EQ(seSetBitsReg16(0x20, 0x0008), 0x0008u);
    EXPECT_EQ(seClearBitsReg8(0x20, 0x08), 0x00u);
    uint16_t values[4] = {0x0011, 0x0022, 0x0033, 0x0044};
    // The index does not advance during a register burst, so the last value remains in 56h and the
    // neighbour 58h stays 0.
    seBurstWriteReg16(0x56, values, 4);  // the same register four times
    EXPECT_EQ(board().chip().ReadRegister(0x56), 0x0044);
    EXPECT_EQ(board().chip().ReadRegister(0x58), 0x0000);
    uint16_t readBack[3] = {};
    seBurstReadReg16(0x02, readBack, 3);
    EXPECT_EQ(readBack[2], 0x0050);
}

TEST_F(HclOnSim, DisplayMemoryBlocksRoundTripInEveryPacketSize) {
    std::vector<uint32_t> data(0x60000 / 4);
    std::mt19937 random(7);
    for (auto& w : data) w = random();
    for (std::size_t packet : {64u, 512u, 4096u, 70000u}) {
        SCOPED_TRACE(packet);
        board().SetAnswerPacketSize(packet);
        // Cleared for each packet size, because data left by the previous pass would otherwise
        // hide a write that never arrived.
        std::memset(board().chip().memory(), 0, sim::kDisplayMemorySize);
        seBurstWriteMemory32(0, data.data(), static_cast<uint32_t>(data.size()));
        EXPECT_EQ(std::memcmp(board().chip().memory(), data.data(), sim::kDisplayMemorySize), 0);
        std::vector<uint32_t> back(data.size());
        seBurstReadMemory32(0, back.data(), static_cast<uint32_t>(back.size()));
        EXPECT_EQ(back, data);
    }
    uint16_t odd[3] = {};
    seBurstReadMemory16(0x101, odd, 3);  // unaligned start
    EXPECT_EQ(odd[0], static_cast<uint16_t>(board().chip().memory()[0x101] | board().chip().memory()[0x102] << 8));
}

TEST_F(HclOnSim, SingleMemoryAccessesAndFills) {
    seWriteMemory32(0x1000, 0x12345678);
    EXPECT_EQ(seReadMemory32(0x1000), 0x12345678u);
    // Memory is little-endian: 12345678h is stored as 78 56 34 12, so the word at offset 2 is
    // 1234h and the byte at offset 1 is 56h.
    EXPECT_EQ(seReadMemory16(0x1002), 0x1234u);
    EXPECT_EQ(seReadMemory8(0x1001), 0x56u);
    // The count is in 16-bit units: five of them fill 2000h..2009h, and 200Ah must stay untouched.
    seFillMemory16(0x2000, 0xA55A, 5);
    EXPECT_EQ(board().chip().memory()[0x2009], 0xA5);
    EXPECT_EQ(board().chip().memory()[0x200A], 0x00);
    seFillMemory32(0, 0xFFFFFFFF, 0x40000);  // 1 MiB: the display memory, the LUTs, then nothing
    EXPECT_EQ(board().chip().memory()[0x5FFFF], 0xFF);
    EXPECT_EQ(board().chip().LutEntry(1, 255), 0xFFFFFFu);
    // The filled range runs across the register window at 60800h, yet 62h still holds its reset
    // value.
    EXPECT_EQ(board().chip().ReadRegister(0x62), 0x0040);  // memory blocks leave the registers alone
    seFillMemory32(0, 0, 0x40000);
    EXPECT_EQ(board().chip().memory()[0x12345], 0x00);
}

TEST_F(HclOnSim, RawAccessesReachTheRegisterWindowUntranslated) {
    // The register window starts at 60800h, so 60862h is register 62h.
    seWriteRaw(0, 0x60862, 2, 0x0033);
    EXPECT_EQ(board().chip().ReadRegister(0x62), 0x0033);
    EXPECT_EQ(seReadRaw(0, 0x60802, 2), 0x0050u);
    EXPECT_EQ(seReadReg16(0x60802), 0x0050u);  // an index at or above FCh is a bridge address
}

TEST_F(HclOnSim, WaitForTheTearingEffect) {
    seWriteReg16(0x22, 0x0020 | 0x0001);  // panel output on; TE function 1 (vertical non-display period)
    // Waiting for set and then for clear shows that the bit really toggles with the frames instead
    // of being stuck at one level.
    EXPECT_EQ(seWaitRegSet16(0x22, 0x80, 0, 3000), 1);
    EXPECT_EQ(seWaitRegClear16(0x22, 0x80, 0, 3000), 1);
    seWriteReg16(0x22, 0x0060 | 0x0001);  // TE function 3: BitBLT busy, never
    EXPECT_EQ(seWaitRegSet16(0x22, 0x80, 1, 5), 0);
    seWriteReg16(0x22, 0x0001);  // TE function 0: disabled, never
    EXPECT_EQ(seWaitRegSet16(0x22, 0x80, 1, 5), 0);
}

TEST_F(HclOnSim, ConfigurationBytesThroughTheCache) {
    EXPECT_EQ(seCsclGetConfigByte(0), 0x40u);
    EXPECT_EQ(seCsclGetConfigByte(5), 2u);  // the bridge's revision
    seCsclSetConfigByte(4, 0x12);
    EXPECT_EQ(board().ConfigBytes()[4], 0x12);
    uint8_t value = 0;
    EXPECT_TRUE(seReadUsbConfigByte(4, &value));
    EXPECT_EQ(value, 0x12);
    EXPECT_TRUE(seWriteUsbConfigByte(23, 0x77));
    // The write reports success although the byte does not change. Each engine has six bytes, so
    // byte 23 is 3 * 6 + 5.
    EXPECT_EQ(board().ConfigBytes()[23], 2);  // byte 5 of engine 3 is the revision
    // Four engines of six bytes make 0..23 the valid range; 24 is the first index refused.
    EXPECT_FALSE(seReadUsbConfigByte(24, &value));
    // Without installed operations the call must fail and not crash. TearDown installs nullptr as
    // well, so nothing needs restoring here.
    hcl::InstallOps(nullptr);
    EXPECT_FALSE(seReadUsbConfigByte(0, &value));
}

TEST_F(HclOnSim, EightBitRegisterBlocksReachTheByteASingleAccessReaches) {
    // The block and the single 8-bit access, side by side on the same board.
    struct Case {
        const char* what;
        uint16_t before;
        std::vector<uint8_t> data;
    };
    // The second case has an odd number of bytes, so the block does not divide into whole 16-bit
    // words.
    for (const Case& c : {Case{"two units", 0x1234, {0x55, 0x55}}, Case{"three units", 0xABCD, {0x01, 0x02, 0x03}}}) {
        SCOPED_TRACE(c.what);
        board().chip().WriteRegister(0x20, c.before);
        for (uint8_t v : c.data) seWriteReg8(0x20, v);
        const uint16_t singles = board().chip().ReadRegister(0x20);

        // Back to the starting value; otherwise the register would already hold the expected
        // result and a block write that did nothing would pass.
        board().chip().WriteRegister(0x20, c.before);
        seBurstWriteReg8(0x20, c.data.data(), static_cast<uint32_t>(c.data.size()));
        EXPECT_EQ(board().chip().ReadRegister(0x20), singles);

        // EEh differs from the last byte written in either case, so an element the block read
        // leaves unfilled shows up in the comparison.
        std::vector<uint8_t> block(c.data.size(), 0xEE);
        seBurstReadReg8(0x20, block.data(), static_cast<uint32_t>(block.size()));
        for (uint8_t b : block) EXPECT_EQ(b, seReadReg8(0x20));
    }
}

}  // namespace
