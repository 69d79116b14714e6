// The 52640's register indexes, named as in its register map: one list for
// whoever reads a chip's register file by index, the simulated board and
// the panel composition alike (this library sits below both). The host
// reaches registers through the chip definition's feature names instead.
#pragma once
#include <cstdint>

namespace chipreg {

enum : uint8_t {
    REV_CODE = 0x00, PROD_CODE = 0x02, POWER_SAVE = 0x04, RESET = 0x06,
    PLL_0 = 0x10, PLL_1 = 0x12, PLL_2 = 0x14, INTCLK = 0x16, PLL_3 = 0x18, PLL_4 = 0x1A, PLL_5 = 0x1C,
    PANEL_SET = 0x20, DISP_SET = 0x22, HDISP = 0x24, HNDP = 0x26, VDISP = 0x28, VNDP = 0x2A,
    HSW = 0x2C, HPS = 0x2E, VSW = 0x30, VPS = 0x32, LINE_COUNT = 0x34,
    MAIN_SET = 0x40, MAIN_SADDR_0 = 0x42, MAIN_SADDR_1 = 0x44, MAIN_WIDTH = 0x46, MAIN_HEIGHT = 0x48,
    PIP_SET = 0x50, PIP_SADDR_0 = 0x52, PIP_SADDR_1 = 0x54, PIP_WIDTH = 0x56, PIP_HEIGHT = 0x58,
    PIP_XSTART = 0x5A, PIP_YSTART = 0x5C, PIP_EN = 0x60, ALPHA = 0x62, TRANS = 0x64, KEY_0 = 0x66, KEY_1 = 0x68,
    BLT_CTRL_0 = 0x80, BLT_CTRL_1 = 0x82, BLT_STATUS = 0x84, BLT_CMD = 0x86,
    GPIO_CONFIG = 0xD0, GPIO_STATUS = 0xD2, GPIO_PULLDOWN = 0xD4,
};

// DISP_SET bit 0: the panel output is on (and with it the frame timeline).
inline constexpr uint16_t kPanelOutputEnable = 0x0001;

}  // namespace chipreg
