// Block transfers whose unit width is known only at run time.
#include <cstdint>
#include <cstring>
#include <vector>

#include "hcl/Hcl.h"

namespace {

template <typename Unit>
using ReadBlock = void (*)(uint32_t, Unit*, uint32_t);
template <typename Unit>
using WriteBlock = void (*)(uint32_t, const Unit*, uint32_t);

bool Aligned(const void* buffer, std::size_t unit) { return reinterpret_cast<std::uintptr_t>(buffer) % unit == 0; }

template <typename Unit>
void Read(ReadBlock<Unit> read, uint32_t where, void* buffer, uint32_t count) {
    if (Aligned(buffer, sizeof(Unit))) return read(where, static_cast<Unit*>(buffer), count);
    std::vector<Unit> scratch(count);
    read(where, scratch.data(), count);
    std::memcpy(buffer, scratch.data(), std::size_t{count} * sizeof(Unit));
}

template <typename Unit>
void Write(WriteBlock<Unit> write, uint32_t where, const void* buffer, uint32_t count) {
    if (Aligned(buffer, sizeof(Unit))) return write(where, static_cast<const Unit*>(buffer), count);
    std::vector<Unit> scratch(count);
    std::memcpy(scratch.data(), buffer, std::size_t{count} * sizeof(Unit));
    write(where, scratch.data(), count);
}

}  // namespace

void seBurstReadRegWidth(uint32_t index, uint32_t bits, void* buffer, uint32_t count) {
    if (count == 0) return;
    if (bits == 8) Read<uint8_t>(seBurstReadReg8, index, buffer, count);
    if (bits == 16) Read<uint16_t>(seBurstReadReg16, index, buffer, count);
    if (bits == 32) Read<uint32_t>(seBurstReadReg32, index, buffer, count);
}

void seBurstWriteRegWidth(uint32_t index, uint32_t bits, const void* buffer, uint32_t count) {
    if (count == 0) return;
    if (bits == 8) Write<uint8_t>(seBurstWriteReg8, index, buffer, count);
    if (bits == 16) Write<uint16_t>(seBurstWriteReg16, index, buffer, count);
    if (bits == 32) Write<uint32_t>(seBurstWriteReg32, index, buffer, count);
}

void seBurstReadMemoryWidth(uint32_t address, uint32_t bits, void* buffer, uint32_t count) {
    if (count == 0) return;
    if (bits == 8) Read<uint8_t>(seBurstReadMemory8, address, buffer, count);
    if (bits == 16) Read<uint16_t>(seBurstReadMemory16, address, buffer, count);
    if (bits == 32) Read<uint32_t>(seBurstReadMemory32, address, buffer, count);
}

void seBurstWriteMemoryWidth(uint32_t address, uint32_t bits, const void* buffer, uint32_t count) {
    if (count == 0) return;
    if (bits == 8) Write<uint8_t>(seBurstWriteMemory8, address, buffer, count);
    if (bits == 16) Write<uint16_t>(seBurstWriteMemory16, address, buffer, count);
    if (bits == 32) Write<uint32_t>(seBurstWriteMemory32, address, buffer, count);
}
