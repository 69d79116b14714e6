#include "lang/HostMemory.h"

#include <cstring>
#include <vector>

namespace lang {

namespace {

// Allocated on first use, zero-filled.
std::vector<uint8_t>& Buffer() {
    static std::vector<uint8_t> buffer(kHostMemorySize, 0);
    return buffer;
}

}  // namespace

bool HostMemoryContains(uint32_t address, uint64_t bytes) {
    // Testing the address first keeps the subtraction from wrapping. At FFFFEh, 2 bytes fit
    // (100000h - FFFFEh = 2) and 4 do not.
    return address < kHostMemorySize && bytes <= kHostMemorySize - address;
}

bool HostMemoryRead(uint32_t address, int bytes, uint32_t& value) {
    if ((bytes != 1 && bytes != 2 && bytes != 4) || !HostMemoryContains(address, static_cast<uint64_t>(bytes)))
        return false;
    const uint8_t* p = Buffer().data() + address;
    uint32_t v = 0;
    // Runs from the highest byte down, so the stored bytes 34h 12h give 1234h.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    value = v;
    return true;
}

bool HostMemoryWrite(uint32_t address, int bytes, uint32_t value) {
    if ((bytes != 1 && bytes != 2 && bytes != 4) || !HostMemoryContains(address, static_cast<uint64_t>(bytes)))
        return false;
    uint8_t* p = Buffer().data() + address;
    // Bits beyond the width are dropped: 12345678h written as 2 bytes stores 78h 56h.
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
    return true;
}

bool HostMemoryReadBlock(uint32_t address, std::span<uint8_t> out) {
    if (!HostMemoryContains(address, out.size())) return false;
    // An empty span may hold a null pointer, which memcpy must not get even for 0 bytes.
    if (!out.empty()) std::memcpy(out.data(), Buffer().data() + address, out.size());
    return true;
}

bool HostMemoryWriteBlock(uint32_t address, std::span<const uint8_t> data) {
    if (!HostMemoryContains(address, data.size())) return false;
    if (!data.empty()) std::memcpy(Buffer().data() + address, data.data(), data.size());
    return true;
}

void HostMemoryClear() {
    std::vector<uint8_t>& b = Buffer();
    std::memset(b.data(), 0, b.size());
}

}  // namespace lang
