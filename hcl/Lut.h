// The two colour look-up tables: 256 entries 00RRGGBBh each, LUT1 (table 0,
// main layer) at 60000h and LUT2 (table 1, PIP layer) at 60400h, reached
// through the HCL memory operations. Indexes beyond the table are asserted;
// when the user carries on, only the entries inside the table are touched.
#pragma once
#include <cstdint>

inline constexpr uint32_t kLutEntryCount = 256;
inline constexpr uint32_t kLut1Address = 0x60000;
inline constexpr uint32_t kLut2Address = 0x60400;

uint32_t seLcdGetLutEntry(uint32_t index, uint32_t table);
// Without an entry nothing is written.
void seLcdSetLutEntry(uint32_t index, const uint32_t* entry, uint32_t table);
// One block read of `count` entries from `start`; without a buffer nothing is read.
void seLcdGetLut(uint32_t start, uint32_t* buffer, uint32_t count, uint32_t table);
// One block write; without entries nothing is written.
void seLcdSetLut(uint32_t start, const uint32_t* entries, uint32_t count, uint32_t table);
// The default contents for the colour format of the layer that uses the table.
void seLcdInitLut(uint32_t table);
