/*
 * Checks the built-in configuration block, its checksum, its byte layout and the version banner
 * made from it. The first tests only read the global seHclData; the later ones change it in place,
 * because the banner and the checksum are computed from that global. Their fixture therefore saves
 * the block before each test and copies it back afterwards, which keeps the tests independent of
 * their order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hcl/HclData.h"
#include "hcl/Version.h"

namespace {

// 29B1h is the published check value of this CRC variant for the nine digits; the terminating zero
// is not counted.
TEST(HclCrc, MatchesTheCcittFalseCheckValue) {
    const char* check = "123456789";
    EXPECT_EQ(seCrc16(reinterpret_cast<const uint8_t*>(check), std::strlen(check)), 0x29B1);
}

TEST(HclData, ShippedBlockCarriesItsOwnCrc) {
    EXPECT_EQ(seHclData.HclCRC, seComputeHclCrc());
    EXPECT_NE(seHclData.HclCRC, 0);
    EXPECT_STREQ(seHclData.szIdString, "52640 HAL EXE");
    EXPECT_STREQ(seHclData.szChipId, "52640");
    EXPECT_EQ(seHclData.Size, kHclDataSize);
    EXPECT_EQ(seHclData.DetectEndian, 0x1234);
    EXPECT_EQ(seHclData.ClkI, 24000000u);
    EXPECT_EQ(seHclData.RegisterOffset, 0x60800u);
    EXPECT_EQ(seHclData.Flags, sefADAPTER_USB);
    // The list starts at entry 0, has its end marker at 38 and holds zeros behind it.
    EXPECT_EQ(HclRegIndex(0), 0x06);
    EXPECT_EQ(HclRegValue(0), 0x0100);
    EXPECT_EQ(HclRegIndex(38), riREGEND);
    EXPECT_EQ(HclRegIndex(39), 0);
}

// Fixes single byte offsets, so a moved or padded field fails here. The low byte comes first: Size
// 177Eh is 7Eh, then 17h.
TEST(HclData, LayoutIsLittleEndianAndPacked) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&seHclData);
    EXPECT_EQ(bytes[0x210], 0x7E);  // Size 177Eh
    EXPECT_EQ(bytes[0x211], 0x17);
    EXPECT_EQ(bytes[0x21C], 0x34);  // DetectEndian
    EXPECT_EQ(bytes[0x224], 0x40);  // USBConfig
    EXPECT_EQ(bytes[0x227], 0xDF);
    EXPECT_EQ(bytes[0x22F], 0x08);  // RegisterOffset 00060800h
    EXPECT_EQ(bytes[0xE3A], 0x06);  // Regs[0] index 0006h, value 0100h
    EXPECT_EQ(bytes[0xE3D], 0x01);
}

// Restores the block after a test changed it.
class PatchedBlock : public ::testing::Test {
protected:
    void SetUp() override { std::memcpy(&saved_, &seHclData, sizeof saved_); }
    // Runs after a failed test as well, so a changed block does not reach later tests.
    void TearDown() override { std::memcpy(&seHclData, &saved_, sizeof saved_); }
    std::string Banner() {
        // The buffer limits the banner to 255 characters; anything longer is cut, which the
        // truncation test uses.
        char text[256];
        seGetVersionText("VORN", "test utility", " $Revision: 69 $", text, sizeof text);
        return text;
    }
    HclData saved_;
};

TEST_F(PatchedBlock, BannerOfTheShippedBlock) {
    std::string banner = Banner();
    EXPECT_EQ(banner.substr(0, banner.find('\n')), "52640VORN - test utility - Build 69 [L:75 A:56]");
    char crcLine[64];
    std::snprintf(crcLine, sizeof crcLine, "\nConfiguration CRC %04Xh (OK)\n", seHclData.HclCRC);
    EXPECT_NE(banner.find(crcLine), std::string::npos) << banner;
    EXPECT_NE(banner.find("\nBus Type            Direct 16-bit Mode1\n"), std::string::npos) << banner;
    EXPECT_EQ(banner.find("Description"), std::string::npos);
}

TEST_F(PatchedBlock, CrcStateFollowsTheBlock) {
    // Flipping a bit changes the value whatever it was, so the stored CRC no longer matches.
    seHclData.Regs[5].value ^= 1;  // inside the checked range
    EXPECT_NE(Banner().find("(error)"), std::string::npos);
    // A stored CRC of 0 is reported as unconfigured, not as an error, even though the register is
    // still changed.
    seHclData.HclCRC = 0;
    EXPECT_NE(Banner().find("Configuration CRC 0000h (unconfigured)"), std::string::npos);
}

TEST_F(PatchedBlock, DescriptionIsOutsideTheCrcAndShown) {
    // The heading appears only when a description is set; the shipped block's banner has none.
    std::strcpy(seHclData.szConfigString, "Board 7");
    EXPECT_EQ(seHclData.HclCRC, seComputeHclCrc());
    std::string banner = Banner();
    EXPECT_NE(banner.find("(OK)"), std::string::npos);
    EXPECT_NE(banner.find(", Description:\nBoard 7\n"), std::string::npos) << banner;
}

TEST_F(PatchedBlock, BusTypeNames) {
    struct {
        uint8_t byte0;
        const char* name;
    } cases[] = {{0x00, "Direct 16-bit Mode1"}, {0x04, "Direct 16-bit Mode2"}, {0x08, "Indirect 16-bit Mode1"},
                 {0x0C, "Indirect 16-bit Mode2"}, {0x10, "Direct 8-bit"}, {0x14, "Indirect 8-bit"},
                 {0x18, ""}, {0x1C, "SPI Mode0"}, {0x1E, "SPI Mode3"}, {0xE3, "Direct 16-bit Mode1"}};
    // Bits 4:2 choose the name, and bit 1 counts only for SPI, where it separates Mode0 from
    // Mode3. So E3h, with those three bits clear, is still Direct 16-bit Mode1.
    for (const auto& c : cases) EXPECT_STREQ(HclBusTypeName(c.byte0), c.name) << int(c.byte0);
}

TEST_F(PatchedBlock, BannerIsTruncatedAndTerminated) {
    char small[10];
    seGetVersionText("VORN", "test utility", " $Revision: 69 $", small, sizeof small);
    // Ten bytes hold nine characters and the terminator.
    EXPECT_STREQ(small, "52640VORN");
    std::strcpy(seHclData.szConfigString, std::string(255, 'x').c_str());
    EXPECT_EQ(Banner().size(), 255u);
}

}  // namespace
