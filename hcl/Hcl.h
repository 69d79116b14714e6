// The public register and memory operations: the only road to the chip.
// Indexes and addresses are unsigned 32-bit; values are passed and returned
// zero-extended in 32 bits; counts of block operations are in units of the
// operation's width.
#pragma once
#include <cstdint>

uint32_t seReadReg8(uint32_t index);
uint32_t seReadReg16(uint32_t index);
uint32_t seReadReg32(uint32_t index);  // not supported: 0, no access
void seWriteReg8(uint32_t index, uint32_t value);
void seWriteReg16(uint32_t index, uint32_t value);
void seWriteReg32(uint32_t index, uint32_t value);  // not supported: dropped
uint32_t seModifyReg8(uint32_t index, uint32_t mask, uint32_t value);
uint32_t seModifyReg16(uint32_t index, uint32_t mask, uint32_t value);
uint32_t seClearBitsReg8(uint32_t index, uint32_t bits);
uint32_t seClearBitsReg16(uint32_t index, uint32_t bits);
uint32_t seSetBitsReg8(uint32_t index, uint32_t bits);
uint32_t seSetBitsReg16(uint32_t index, uint32_t bits);
void seBurstReadReg8(uint32_t index, uint8_t* buffer, uint32_t count);
void seBurstWriteReg8(uint32_t index, const uint8_t* buffer, uint32_t count);
void seBurstReadReg16(uint32_t index, uint16_t* buffer, uint32_t count);
void seBurstWriteReg16(uint32_t index, const uint16_t* buffer, uint32_t count);
void seBurstReadReg32(uint32_t index, uint32_t* buffer, uint32_t count);         // not supported
void seBurstWriteReg32(uint32_t index, const uint32_t* buffer, uint32_t count);  // not supported
int seWaitRegClear8(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs);
int seWaitRegClear16(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs);
int seWaitRegSet8(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs);
int seWaitRegSet16(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs);

uint32_t seReadMemory8(uint32_t address);
uint32_t seReadMemory16(uint32_t address);
uint32_t seReadMemory32(uint32_t address);
void seWriteMemory8(uint32_t address, uint32_t value);
void seWriteMemory16(uint32_t address, uint32_t value);
void seWriteMemory32(uint32_t address, uint32_t value);
void seFillMemory8(uint32_t address, uint32_t value, uint32_t count);
void seFillMemory16(uint32_t address, uint32_t value, uint32_t count);
void seFillMemory32(uint32_t address, uint32_t value, uint32_t count);
void seBurstReadMemory8(uint32_t address, uint8_t* buffer, uint32_t count);
void seBurstReadMemory16(uint32_t address, uint16_t* buffer, uint32_t count);
void seBurstReadMemory32(uint32_t address, uint32_t* buffer, uint32_t count);
void seBurstWriteMemory8(uint32_t address, const uint8_t* buffer, uint32_t count);
void seBurstWriteMemory16(uint32_t address, const uint16_t* buffer, uint32_t count);
void seBurstWriteMemory32(uint32_t address, const uint32_t* buffer, uint32_t count);

// The single accesses above with the width chosen at run time: `bits` 8, 16
// or 32 picks the operation of that width. Any other width reads 0 and
// writes nothing, without an access.
uint32_t seReadRegWidth(uint32_t index, uint32_t bits);
void seWriteRegWidth(uint32_t index, uint32_t bits, uint32_t value);
uint32_t seReadMemoryWidth(uint32_t address, uint32_t bits);
void seWriteMemoryWidth(uint32_t address, uint32_t bits, uint32_t value);

// The block accesses above with the width chosen at run time: `count` units
// of `bits` 8, 16 or 32 each. The buffer needs no alignment (a misaligned
// one is copied to an aligned one first). Any other width moves nothing.
void seBurstReadRegWidth(uint32_t index, uint32_t bits, void* buffer, uint32_t count);
void seBurstWriteRegWidth(uint32_t index, uint32_t bits, const void* buffer, uint32_t count);
void seBurstReadMemoryWidth(uint32_t address, uint32_t bits, void* buffer, uint32_t count);
void seBurstWriteMemoryWidth(uint32_t address, uint32_t bits, const void* buffer, uint32_t count);

uint32_t seReadRaw(uint32_t baseIndex, uint32_t offset, uint32_t width);
void seWriteRaw(uint32_t baseIndex, uint32_t offset, uint32_t width, uint32_t value);

// True while an operations table is installed (the controller was acquired).
bool seIsAcquired();
