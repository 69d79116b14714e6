// The host scratch buffer: the program's own memory as the sys tokens and the
// SYS area of the file commands see it. Address 0 is the buffer's first byte;
// every access is checked against the buffer, so no address a user types is
// ever used as a pointer. Values of 2 and 4 bytes are stored least
// significant byte first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace lang {

// Bytes in the buffer (addresses 0 to kHostMemorySize - 1).
inline constexpr uint32_t kHostMemorySize = 0x100000;

// The refusal of an address outside the buffer, as shown to the user.
inline constexpr const char* kHostMemoryRangeMessage = "Host memory address is outside 0h to FFFFFh.";

// True when `bytes` bytes from `address` lie inside the buffer.
bool HostMemoryContains(uint32_t address, uint64_t bytes);

// One unit of 1, 2 or 4 bytes. False (nothing read or written) when the unit
// does not lie inside the buffer or the width is not 1, 2 or 4.
bool HostMemoryRead(uint32_t address, int bytes, uint32_t& value);
bool HostMemoryWrite(uint32_t address, int bytes, uint32_t value);

// Blocks. False (nothing copied) when the block does not lie inside the buffer.
bool HostMemoryReadBlock(uint32_t address, std::span<uint8_t> out);
bool HostMemoryWriteBlock(uint32_t address, std::span<const uint8_t> data);

// Sets every byte to 0 (tests).
void HostMemoryClear();

}  // namespace lang
