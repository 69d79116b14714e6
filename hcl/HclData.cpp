/*
 * Builds the default configuration block as a constant, checksum included, and recomputes that
 * checksum at run time over the block as it then stands. Both paths use one CRC routine with the
 * same start and seed, so an unpatched block yields its stored HclCRC. A separate lookup turns the
 * host interface bits of a USBConfig byte into text.
 */
#include "hcl/HclData.h"

#include <array>
#include <bit>

namespace {

// Feeds each byte in from the top bit. Passing a result back in as crc continues the sum over a
// further piece; a zero length returns crc unchanged.
constexpr uint16_t Crc16(const uint8_t* data, std::size_t length, uint16_t crc) {
    for (std::size_t i = 0; i < length; ++i) {
        crc = static_cast<uint16_t>(crc ^ (static_cast<uint16_t>(data[i]) << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

// The shipped register table, in order.
constexpr HclRegEntry kShippedRegs[] = {
    {0x06, 0x0100}, {0xFE, 0x2710}, {0x04, 0x0000}, {0x10, 0x0000}, {0x12, 0x0017}, {0x14, 0x0035},
    {0x10, 0x0001}, {0xFC, 0x09C4}, {0x16, 0x0007}, {0x04, 0x0002}, {0x20, 0x004D}, {0x22, 0x0001},
    {0x24, 0x0028}, {0x26, 0x0050}, {0x28, 0x00F0}, {0x2A, 0x0017}, {0x2C, 0x0090}, {0x2E, 0x0010},
    {0x30, 0x0082}, {0x32, 0x0011}, {0x40, 0x0000}, {0x42, 0x0000}, {0x44, 0x0000}, {0x50, 0x0000},
    {0x52, 0x8400}, {0x54, 0x0003}, {0x56, 0x0040}, {0x58, 0x0040}, {0x5A, 0x00A0}, {0x5C, 0x0000},
    {0x60, 0x0001}, {0x62, 0x0040}, {0x64, 0x0000}, {0x66, 0x0000}, {0x68, 0x0000}, {0xD0, 0x0001},
    {0xD2, 0x0001}, {0xD4, 0x0000}, {0xFF, 0x0000},
};

constexpr HclData ShippedBlock() {
    HclData b{};
    constexpr char id[] = "52640 HAL EXE";
    // sizeof counts the terminating zero, so 14 of the field's 16 bytes are written.
    for (std::size_t i = 0; i < sizeof(id); ++i) b.szIdString[i] = id[i];
    b.Size = static_cast<uint16_t>(kHclDataSize);
    constexpr char chip[] = "52640";
    for (std::size_t i = 0; i < sizeof(chip); ++i) b.szChipId[i] = chip[i];
    b.DetectEndian = 0x1234;
    b.ClkI = 24000000;
    constexpr uint8_t usb[6] = {0x40, 0x55, 0x55, 0xDF, 0x00, 0x00};
    for (std::size_t i = 0; i < 6; ++i) b.USBConfig[i] = usb[i];
    b.RegisterOffset = 0x60800;
    b.Flags = sefADAPTER_USB;
    // The last entry copied has index FFh, the end mark; the slots after it stay zero from b{}.
    for (std::size_t i = 0; i < std::size(kShippedRegs); ++i) b.Regs[i] = kShippedRegs[i];
    auto bytes = std::bit_cast<std::array<uint8_t, kHclDataSize>>(b);
    // Must follow every other assignment, since all fields from szChipId on are summed. HclCRC
    // lies at 212h, just below the start at 214h, so storing it does not change the sum.
    b.HclCRC = Crc16(bytes.data() + kHclCrcStart, kHclDataSize - kHclCrcStart, 0xFFFF);
    return b;
}

}  // namespace

// Initialised, writable and kept even though nothing in the program writes it:
// the configuration tool patches these bytes in the program file.
__attribute__((used)) HclData seHclData = ShippedBlock();

uint16_t seCrc16(const uint8_t* data, std::size_t length, uint16_t crc) { return Crc16(data, length, crc); }

uint16_t seComputeHclCrc(const HclData& block) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&block);
    return seCrc16(bytes + kHclCrcStart, kHclDataSize - kHclCrcStart);
}

uint16_t seComputeHclCrc() { return seComputeHclCrc(seHclData); }

const char* HclBusTypeName(uint8_t usbConfig0) {
    // Bits 2 to 4 pick the type; bit 1 matters only when they hold 7. The shipped 40h gives 0, and
    // 1Eh gives 7 with bit 1 set, SPI Mode3.
    switch ((usbConfig0 >> 2) & 7) {
        case 0: return "Direct 16-bit Mode1";
        case 1: return "Direct 16-bit Mode2";
        case 2: return "Indirect 16-bit Mode1";
        case 3: return "Indirect 16-bit Mode2";
        case 4: return "Direct 8-bit";
        case 5: return "Indirect 8-bit";
        case 6: return "";
        default: return (usbConfig0 & 2) ? "SPI Mode3" : "SPI Mode0";
    }
}
