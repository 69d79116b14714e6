// seHclData: the configuration block carried inside the program file. An
// outside configuration tool finds it by its identification text and patches
// it in place, so its layout is fixed to the byte (packed, little-endian) and
// it lives in initialised, writable data. Read it through this header only;
// nothing writes it at run time.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kHclDataSize = 6014;       // 177Eh
inline constexpr std::size_t kHclCrcStart = 0x214;      // szChipId
inline constexpr std::size_t kHclLcdRegsCount = 768;
inline constexpr std::size_t kHclRegsCount = 593;

// Register table indexes with a special meaning.
enum : uint16_t {
    riDELAYPLL = 0xFC,  // wait for the PLL to lock
    riDELAYOFF = 0xFD,  // delay by the value in microseconds
    riDELAYON = 0xFE,   // delay by the value in microseconds
    riREGEND = 0xFF,    // end of the table
};

// Panel sequence word kinds (top byte); 0 ends the sequence.
enum : uint32_t {
    seHCL_LCD_ENDOFTABLE = 0,
    seHCL_LCD_COMMAND = 0x10000000,
    seHCL_LCD_PARAM = 0x20000000,
    seHCL_LCD_DELAY = 0x40000000,
};

// Flags bits.
enum : uint32_t {
    sefUSING_FPGA = 0x1,
    sefNO_RESET = 0x4,
    sefDEBUG_REG_WRITES = 0x8,
    sefADAPTER_USB = 0x10,
    sefNO_INIT_GPIO = 0x20,
    sefNO_INIT_I2C = 0x100,
    sefSOFTWARE_I2C = 0x200,
    sefNO_AUTOINCR_CAM1 = 0x10000,
    sefNO_REPSTART_CAM1 = 0x20000,
    sefNO_AUTOINCR_CAM2 = 0x40000,
    sefNO_REPSTART_CAM2 = 0x80000,
    sefSOFT_BYTESWAP = 0x100000,
    sefHOST_AUTO = 0x10000000,
    sefADAPTER_GENERIC = 0x20000000,
};

struct HclRegEntry {
    uint16_t index;
    uint16_t value;
} __attribute__((packed));

struct HclData {
    char szIdString[16];          // 000h "52640 HAL EXE"
    char szConfigString[256];     // 010h configuration description
    char sLCD1StringPool[256];    // 110h comments of the panel sequence
    uint16_t Size;                // 210h 6014
    uint16_t HclCRC;              // 212h CRC of szChipId..end; 0: not configured
    char szChipId[8];             // 214h "52640"
    uint16_t DetectEndian;        // 21Ch 1234h
    uint16_t Reserved1;           // 21Eh
    uint32_t ClkI;                // 220h CLKI in Hz
    uint8_t USBConfig[6];         // 224h bridge engine 0 configuration
    uint32_t BaseAddress;         // 22Ah
    uint32_t RegisterOffset;      // 22Eh
    uint32_t MemoryOffset;        // 232h
    uint32_t Flags;               // 236h
    uint32_t LCD1Regs[kHclLcdRegsCount];  // 23Ah panel init sequence
    HclRegEntry Regs[kHclRegsCount];      // E3Ah register init table
} __attribute__((packed));

static_assert(sizeof(HclData) == kHclDataSize);
static_assert(offsetof(HclData, HclCRC) == 0x212);
static_assert(offsetof(HclData, szChipId) == kHclCrcStart);
static_assert(offsetof(HclData, Flags) == 0x236);
static_assert(offsetof(HclData, LCD1Regs) == 0x23A);
static_assert(offsetof(HclData, Regs) == 0xE3A);

extern HclData seHclData;

// CRC-16/CCITT-FALSE: polynomial 1021h, initial FFFFh, not reflected, no final XOR.
uint16_t seCrc16(const uint8_t* data, std::size_t length, uint16_t crc = 0xFFFF);
// The CRC of a block as it is now, over szChipId to the end.
uint16_t seComputeHclCrc(const HclData& block);
uint16_t seComputeHclCrc();

// Reads of the block's fields that keep unaligned access safe.
inline uint16_t HclRegIndex(std::size_t i) { return seHclData.Regs[i].index; }
inline uint16_t HclRegValue(std::size_t i) { return seHclData.Regs[i].value; }

// Name of the host bus type selected by USBConfig byte 0.
const char* HclBusTypeName(uint8_t usbConfig0);
