#include "sim/ChipResetValues.h"

namespace sim {

namespace {

constexpr bool RO = true;
constexpr bool WO = true;
constexpr bool no = false;

constexpr RegisterDefault kDefaults[] = {
    {0x00, 0x0000, RO, no},  // REV_CODE
    {0x02, 0x0050, RO, no},  // PROD_CODE
    {0x04, 0x0000, no, no},  // POWER_SAVE
    {0x06, 0x0000, no, no},  // RESET
    {0x10, 0x0000, no, no},  // PLL_0
    {0x12, 0x0000, no, no},  // PLL_1
    {0x14, 0x0029, no, no},  // PLL_2
    {0x16, 0x0005, no, no},  // INTCLK
    {0x18, 0x0408, no, no},  // PLL_3 (hidden)
    {0x1A, 0x0400, no, no},  // PLL_4 (hidden)
    {0x1C, 0x1000, no, no},  // PLL_5 (hidden)
    {0x20, 0x0000, no, no},  // PANEL_SET
    {0x22, 0x0000, no, no},  // DISP_SET
    {0x24, 0x0000, no, no},  // HDISP
    {0x26, 0x0003, no, no},  // HNDP
    {0x28, 0x0001, no, no},  // VDISP
    {0x2A, 0x0002, no, no},  // VNDP
    {0x2C, 0x0000, no, no},  // HSW
    {0x2E, 0x0000, no, no},  // HPS
    {0x30, 0x0000, no, no},  // VSW
    {0x32, 0x0000, no, no},  // VPS
    {0x34, 0x0000, no, no},  // LINE_COUNT
    {0x40, 0x0000, no, no},  // MAIN_SET
    {0x42, 0x0000, no, no},  // MAIN_SADDR_0
    {0x44, 0x0000, no, no},  // MAIN_SADDR_1
    {0x46, 0x0000, RO, no},  // MAIN_WIDTH
    {0x48, 0x0001, RO, no},  // MAIN_HEIGHT
    {0x50, 0x0000, no, no},  // PIP_SET
    {0x52, 0x0000, no, no},  // PIP_SADDR_0
    {0x54, 0x0000, no, no},  // PIP_SADDR_1
    {0x56, 0x0000, no, no},  // PIP_WIDTH
    {0x58, 0x0000, no, no},  // PIP_HEIGHT
    {0x5A, 0x0000, no, no},  // PIP_XSTART
    {0x5C, 0x0000, no, no},  // PIP_YSTART
    {0x60, 0x0000, no, no},  // PIP_EN
    {0x62, 0x0040, no, no},  // ALPHA
    {0x64, 0x0000, no, no},  // TRANS
    {0x66, 0x0000, no, no},  // KEY_0
    {0x68, 0x0000, no, no},  // KEY_1
    {0x80, 0x0000, no, WO},  // BLT_CTRL_0
    {0x82, 0x0000, no, no},  // BLT_CTRL_1
    {0x84, 0x0000, RO, no},  // BLT_STATUS
    {0x86, 0x0000, no, no},  // BLT_CMD
    {0x88, 0x0000, no, no},  // BLT_SSADDR_0
    {0x8A, 0x0000, no, no},  // BLT_SSADDR_1
    {0x8C, 0x0000, no, no},  // BLT_DSADDR_0
    {0x8E, 0x0000, no, no},  // BLT_DSADDR_1
    {0x90, 0x0000, no, no},  // BLT_RECTOFFSET
    {0x92, 0x0000, no, no},  // BLT_WIDTH
    {0x94, 0x0000, no, no},  // BLT_HEIGHT
    {0x96, 0x0000, no, no},  // BLT_BGCOLOR_0
    {0x98, 0x0000, no, no},  // BLT_BGCOLOR_1
    {0x9A, 0x0000, no, no},  // BLT_FGCOLOR_0
    {0x9C, 0x0000, no, no},  // BLT_FGCOLOR_1
    {0xD0, 0x0000, no, no},  // GPIO_CONFIG
    {0xD2, 0x0000, no, no},  // GPIO_STATUS
    {0xD4, 0x0000, no, no},  // GPIO_PULLDOWN
    {0xFC, 0x0000, no, no},  // DELAY (pseudo)
    {0xFD, 0x0000, no, no},  // OFF_DELAY (pseudo)
    {0xFE, 0x0000, no, no},  // ON_DELAY (pseudo)
    {0xFF, 0x0000, no, no},  // END_OF_TABLE (pseudo)
};

static_assert(sizeof kDefaults / sizeof kDefaults[0] == 61);

}  // namespace

std::span<const RegisterDefault> ChipRegisterDefaults() { return kDefaults; }

}  // namespace sim
