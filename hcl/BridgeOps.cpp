// The USB bridge implementation of the operations table: every operation
// becomes bridge packets under the bridge lock, held from before the first
// packet until after the last one.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "hcl/Acquire.h"
#include "hcl/Cscl.h"
#include "hcl/Hcl.h"
#include "hcl/HclAssert.h"
#include "hcl/HclData.h"
#include "hcl/HclOps.h"
#include "hcl/Timing.h"

// Block buffers of 16- and 32-bit units travel as the bridge's bytes, least
// significant first.
static_assert(std::endian::native == std::endian::little);

namespace hcl {

namespace {

// The PLL normally locks within a few milliseconds; a PLL that never locks
// must not hang initialisation.
constexpr uint32_t kPllLockLimitMs = 1000;
// The PLL control register and the two bits WaitForPllLock tests: bit 1 for bypass and bit 15 for
// lock.
constexpr uint32_t kPllControl = 0x10;
constexpr uint32_t kPllBypass = 0x0002;
constexpr uint32_t kPllLock = 0x8000;

// Small indexes are offsets into the register window; from kFirstAbsoluteIndex on, the index
// already is an address and the window is not added. The configured base applies to both.
uint32_t RegisterAddress(uint32_t index) {
    return (index < kFirstAbsoluteIndex ? kRegisterWindow + index : index) + Cscl().registerBase;
}
uint32_t MemoryAddress(uint32_t address) { return address + Cscl().memoryBase; }
uint8_t RegFlags() { return Cscl().registerFlags; }

// ---- registers -------------------------------------------------------------

uint32_t ReadReg8(uint32_t index) {
    BridgeLockGuard lock;
    // The mask drops anything the bridge delivers above the low byte, so callers can compare the
    // result directly.
    return seCsclRdMge(RegisterAddress(index), 1, RegFlags()) & 0xFF;
}

uint32_t ReadReg16(uint32_t index) {
    if (index & 1) hclAssert("seReadReg16() Index must be even.");
    BridgeLockGuard lock;
    return seCsclRdMge(RegisterAddress(index), 2, RegFlags()) & 0xFFFF;
}

void WriteReg8(uint32_t index, uint32_t value) {
    int ok;
    {
        // The inner block releases the lock before hclAssert runs, so the bridge is not held while
        // a failure is reported. The other checked writes follow the same pattern.
        BridgeLockGuard lock;
        ok = seCsclWrMge(RegisterAddress(index), 1, RegFlags(), value);
    }
    if (!ok) hclAssert("seWriteReg8() CSCL Error");
}

void WriteReg16(uint32_t index, uint32_t value) {
    if (index & 1) hclAssert("seWriteReg16() Index must be even.");
    int ok;
    {
        BridgeLockGuard lock;
        ok = seCsclWrMge(RegisterAddress(index), 2, RegFlags(), value);
    }
    if (!ok) hclAssert("seWriteReg16() CSCL Error");
}

// Read, combine, write back: both halves under one hold of the lock.
template <typename Combine>
uint32_t ReadModifyWrite(uint32_t index, uint32_t width, const char* failure, Combine combine) {
    // Takes the lock once around both transfers, so no other holder of the lock can change the
    // register between the read and the write. The result is the value that was sent, not a value
    // read back afterwards.
    uint32_t unitMask = width == 1 ? 0xFFu : 0xFFFFu;
    uint32_t result;
    int ok;
    {
        BridgeLockGuard lock;
        uint32_t address = RegisterAddress(index);
        uint32_t old = seCsclRdMge(address, width, RegFlags()) & unitMask;
        // The combine step may set bits above the unit, for example through ~mask or a wide value;
        // they are cut off before the write.
        result = combine(old) & unitMask;
        ok = seCsclWrMge(address, width, RegFlags(), result);
    }
    if (!ok) hclAssert("%s", failure);
    return result;
}

uint32_t ModifyReg8(uint32_t index, uint32_t mask, uint32_t value) {
    // Bits of value outside mask are set as well, since value is not masked. Example with 16 bits:
    // old 1234h, mask 00F0h and value 0050h give 1254h.
    return ReadModifyWrite(index, 1, "seModifyReg8() CSCL Error", [=](uint32_t old) { return (old & ~mask) | value; });
}
uint32_t ModifyReg16(uint32_t index, uint32_t mask, uint32_t value) {
    return ReadModifyWrite(index, 2, "seModifyReg16() CSCL Error", [=](uint32_t old) { return (old & ~mask) | value; });
}
uint32_t SetBitsReg8(uint32_t index, uint32_t bits) {
    return ReadModifyWrite(index, 1, "seSetBitsReg8() CSCL Error", [=](uint32_t old) { return old | bits; });
}
uint32_t SetBitsReg16(uint32_t index, uint32_t bits) {
    return ReadModifyWrite(index, 2, "seSetBitsReg16() CSCL Error", [=](uint32_t old) { return old | bits; });
}
uint32_t ClearBitsReg8(uint32_t index, uint32_t bits) {
    return ReadModifyWrite(index, 1, "seClearBitsReg8() CSCL Error", [=](uint32_t old) { return old & ~bits; });
}
uint32_t ClearBitsReg16(uint32_t index, uint32_t bits) {
    return ReadModifyWrite(index, 2, "seClearBitsReg16() CSCL Error", [=](uint32_t old) { return old & ~bits; });
}

// Register blocks address the same register unit after unit.
void BurstReadRegBytes(uint32_t index, uint8_t* buffer, std::size_t bytes) {
    if (index & 1) hclAssert("seBurstReadReg8() Index must be even.");
    if (!buffer || bytes == 0) return;
    std::size_t delivered;
    {
        BridgeLockGuard lock;
        delivered = seCsclBurstRdMge(RegisterAddress(index), bytes, RegFlags(), buffer);
    }
    if (delivered != bytes) hclAssert("seBurstReadReg8() CSCL Error: Bytes number != Count.");
}

void BurstWriteRegBytes(uint32_t index, const uint8_t* buffer, std::size_t bytes) {
    if (index & 1) hclAssert("seBurstWriteReg8() Index must be even.");
    if (!buffer || bytes == 0) return;
    int ok;
    {
        BridgeLockGuard lock;
        ok = seCsclBurstWrMge(RegisterAddress(index), bytes, RegFlags(), buffer);
    }
    if (!ok) hclAssert("seBurstWriteReg8() CSCL Error");
}

// A register block of 8-bit units acts on the byte a single 8-bit access
// reaches (the low byte of the even index), unit after unit. A block of the
// bridge's bytes would walk both bytes of the register instead, so the read
// fetches whole registers and keeps their low bytes, and the write sends one
// byte-wide register write per unit, all under one hold of the lock.
void BurstReadReg8(uint32_t index, uint8_t* buffer, uint32_t count) {
    if (index & 1) hclAssert("seBurstReadReg8() Index must be even.");
    // A null buffer or a count of 0 means there is nothing to transfer and is not reported as an
    // error.
    if (!buffer || count == 0) return;
    // Two bytes per unit, because each unit is fetched as a whole register. The count is widened
    // before doubling, and nothrow turns a failed allocation into a null pointer that is handled
    // below.
    std::unique_ptr<uint8_t[]> units(new (std::nothrow) uint8_t[std::size_t{count} * 2]);
    if (!units) {
        hclAssert("Unable to allocate a transfer buffer");
        return;
    }
    std::size_t delivered;
    {
        BridgeLockGuard lock;
        delivered = seCsclBurstRdMge(RegisterAddress(index), std::size_t{count} * 2, RegFlags(), units.get());
    }
    // Registers arrive low byte first, so the even positions hold the wanted bytes: a count of 3
    // fetches 6 bytes and keeps numbers 0, 2 and 4.
    for (uint32_t i = 0; i < count; ++i) buffer[i] = units[std::size_t{i} * 2];
    if (delivered != std::size_t{count} * 2) hclAssert("seBurstReadReg8() CSCL Error: Bytes number != Count.");
}

void BurstWriteReg8(uint32_t index, const uint8_t* buffer, uint32_t count) {
    if (index & 1) hclAssert("seBurstWriteReg8() Index must be even.");
    if (!buffer || count == 0) return;
    int ok = 1;
    {
        BridgeLockGuard lock;
        const uint32_t address = RegisterAddress(index);
        // Stops at the first failed write, so the units after it are not sent. The address stays
        // the same because the whole block goes to one register.
        for (uint32_t i = 0; i < count && ok; ++i) ok = seCsclWrMge(address, 1, RegFlags(), buffer[i]);
    }
    if (!ok) hclAssert("seBurstWriteReg8() CSCL Error");
}

void BurstReadReg16(uint32_t index, uint16_t* buffer, uint32_t count) {
    if (index & 1) hclAssert("seBurstReadReg16() Index must be even.");
    BurstReadRegBytes(RegisterAddress(index), reinterpret_cast<uint8_t*>(buffer), std::size_t{count} * 2);
}

void BurstWriteReg16(uint32_t index, const uint16_t* buffer, uint32_t count) {
    if (index & 1) hclAssert("seBurstWriteReg16() Index must be even.");
    BurstWriteRegBytes(RegisterAddress(index), reinterpret_cast<const uint8_t*>(buffer), std::size_t{count} * 2);
}

// ---- waits -----------------------------------------------------------------

template <typename Done>
int WaitReg(uint32_t index, uint32_t width, uint32_t intervalMs, uint32_t timeoutMs, Done done) {
    // With an interval, each read takes and releases the lock by itself, so others can use the
    // bridge during the sleep. Time is counted as the sum of the intervals, not measured: interval
    // 10 and timeout 25 give three reads and about 30 ms of sleep. The test follows the read, so
    // even a timeout of 0 reads once.
    if (intervalMs != 0) {
        uint32_t total = 0;
        do {
            if (done(width == 1 ? ReadReg8(index) : ReadReg16(index))) return 1;
            seSleepMs(intervalMs);
            total += std::min(intervalMs, ~total);  // no wrap on huge intervals
        } while (total < timeoutMs);
        return 0;
    }
    // Interval 0: back-to-back reads under one hold of the lock.
    BridgeLockGuard lock;
    // The address is worked out once for all reads. The lock is held until the condition is met or
    // the time is up, so a long timeout keeps every other bridge user waiting.
    uint32_t address = RegisterAddress(index);
    uint32_t start = seGetTickMs();
    do {
        // Unsigned subtraction stays right when the tick counter wraps: from FFFFFFF0h to 10h it
        // gives 32 ms.
        if (done(seCsclRdMge(address, width, RegFlags()))) return 1;
    } while (seGetTickMs() - start < timeoutMs);
    return 0;
}

int WaitRegClear8(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs) {
    // Succeeds when all masked bits are 0; with a mask of 0 the first read is enough.
    return WaitReg(index, 1, intervalMs, timeoutMs, [=](uint32_t v) { return (v & mask) == 0; });
}
int WaitRegClear16(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs) {
    return WaitReg(index, 2, intervalMs, timeoutMs, [=](uint32_t v) { return (v & mask) == 0; });
}
int WaitRegSet8(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs) {
    // One masked bit being 1 is enough, so this does not wait for the whole mask. With a mask of 0
    // it can only time out.
    return WaitReg(index, 1, intervalMs, timeoutMs, [=](uint32_t v) { return (v & mask) != 0; });
}
int WaitRegSet16(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs) {
    return WaitReg(index, 2, intervalMs, timeoutMs, [=](uint32_t v) { return (v & mask) != 0; });
}

// ---- memory ----------------------------------------------------------------

uint32_t ReadMemory(uint32_t address, uint32_t width) {
    BridgeLockGuard lock;
    // Memory goes through its own base and the fixed single-access flags; the register window and
    // the configured register flags play no part.
    return seCsclRdMge(MemoryAddress(address), width, kSingleAccessFlags);
}

void WriteMemory(uint32_t address, uint32_t width, uint32_t value, const char* failure) {
    int ok;
    {
        BridgeLockGuard lock;
        ok = seCsclWrMge(MemoryAddress(address), width, kSingleAccessFlags, value);
    }
    if (!ok) hclAssert("%s", failure);
}

uint32_t ReadMemory8(uint32_t a) { return ReadMemory(a, 1); }
uint32_t ReadMemory16(uint32_t a) { return ReadMemory(a, 2); }
uint32_t ReadMemory32(uint32_t a) { return ReadMemory(a, 4); }
// Each wrapper passes the name of the public call, so a failure is reported under the name the
// caller used.
void WriteMemory8(uint32_t a, uint32_t v) { WriteMemory(a, 1, v, "seWriteMemory8() CSCL Error"); }
void WriteMemory16(uint32_t a, uint32_t v) { WriteMemory(a, 2, v, "seWriteMemory16() CSCL Error"); }
void WriteMemory32(uint32_t a, uint32_t v) { WriteMemory(a, 4, v, "seWriteMemory32() CSCL Error"); }

void BurstReadMemoryBytes(uint32_t address, uint8_t* buffer, std::size_t bytes) {
    // Empty requests return before the lock is taken and send no packet.
    if (!buffer || bytes == 0) return;
    BridgeLockGuard lock;
    seCsclBurstRdMge(MemoryAddress(address), bytes, kBlockAccessFlags, buffer);
}

void BurstWriteMemoryBytes(uint32_t address, const uint8_t* buffer, std::size_t bytes) {
    if (!buffer || bytes == 0) return;
    BridgeLockGuard lock;
    seCsclBurstWrMge(MemoryAddress(address), bytes, kBlockAccessFlags, buffer);
}

void BurstReadMemory8(uint32_t a, uint8_t* b, uint32_t n) { BurstReadMemoryBytes(a, b, n); }
void BurstReadMemory16(uint32_t a, uint16_t* b, uint32_t n) {
    // The buffer is handed over as plain bytes, which gives the right units only because the host
    // is little-endian, as asserted at the top. The count is widened before the multiplication so
    // that it does not wrap in 32 bits.
    BurstReadMemoryBytes(a, reinterpret_cast<uint8_t*>(b), std::size_t{n} * 2);
}
void BurstReadMemory32(uint32_t a, uint32_t* b, uint32_t n) {
    BurstReadMemoryBytes(a, reinterpret_cast<uint8_t*>(b), std::size_t{n} * 4);
}
void BurstWriteMemory8(uint32_t a, const uint8_t* b, uint32_t n) { BurstWriteMemoryBytes(a, b, n); }
void BurstWriteMemory16(uint32_t a, const uint16_t* b, uint32_t n) {
    BurstWriteMemoryBytes(a, reinterpret_cast<const uint8_t*>(b), std::size_t{n} * 2);
}
void BurstWriteMemory32(uint32_t a, const uint32_t* b, uint32_t n) {
    BurstWriteMemoryBytes(a, reinterpret_cast<const uint8_t*>(b), std::size_t{n} * 4);
}

// A fill is one block write of count units of the value. The data repeats,
// so one chunk's worth of it is built and sent for every chunk.
void FillMemory(uint32_t address, uint32_t value, uint32_t count, uint32_t width) {
    if (count == 0) return;
    // Computed in 64 bits, since a 32-bit count times 4 can exceed 32 bits. Clearing display
    // memory, 18000h units of 4 bytes, gives 60000h.
    uint64_t bytes = uint64_t{count} * width;
    // A short fill needs only its own length; a long one is limited to a single chunk, however
    // large the fill is.
    std::size_t patternSize = static_cast<std::size_t>(std::min<uint64_t>(bytes, kChunkLimit));
    std::unique_ptr<uint8_t[]> pattern(new (std::nothrow) uint8_t[patternSize]);
    if (!pattern) return;
    // Lays the value out least significant byte first: 12345678h with width 4 repeats 78h 56h 34h
    // 12h. Each chunk restarts the pattern, so kChunkLimit has to be a multiple of the width or
    // the units would shift at a chunk border.
    for (std::size_t i = 0; i < patternSize; ++i) pattern[i] = static_cast<uint8_t>(value >> (8 * (i % width)));
    // Taken only now, so the bridge is not held while the pattern is built.
    BridgeLockGuard lock;
    CsclFillMge(MemoryAddress(address), bytes, kBlockAccessFlags, pattern.get());
}

void FillMemory8(uint32_t a, uint32_t v, uint32_t n) { FillMemory(a, v, n, 1); }
void FillMemory16(uint32_t a, uint32_t v, uint32_t n) { FillMemory(a, v, n, 2); }
void FillMemory32(uint32_t a, uint32_t v, uint32_t n) { FillMemory(a, v, n, 4); }

// ---- raw windows -----------------------------------------------------------

bool ValidWidth(uint32_t width) { return width == 1 || width == 2 || width == 4; }

uint32_t ReadRaw(uint32_t baseIndex, uint32_t offset, uint32_t width) {
    // The bridge offers one window only, number 0. Refused requests return 0, which a caller
    // cannot tell from a register or memory cell that holds 0.
    if (baseIndex != 0) {
        hclAssert("seReadRaw() BaseIndex must be zero for USB interface.");
        return 0;
    }
    if (!ValidWidth(width)) {
        hclAssert("seReadRaw() Width must be 1, 2 or 4.");
        return 0;
    }
    BridgeLockGuard lock;
    // The same base and flags as ReadMemory, so a raw offset reaches the same place as the memory
    // address of equal value.
    return seCsclRdMge(MemoryAddress(offset), width, kSingleAccessFlags);
}

void WriteRaw(uint32_t baseIndex, uint32_t offset, uint32_t width, uint32_t value) {
    if (baseIndex != 0) {
        hclAssert("seWriteRaw() BaseIndex must be zero for USB interface.");
        return;
    }
    // Checked before the lock is taken, so a refused width sends nothing to the bridge.
    if (!ValidWidth(width)) {
        hclAssert("seWriteRaw() Width must be 1, 2 or 4.");
        return;
    }
    int ok;
    {
        BridgeLockGuard lock;
        ok = seCsclWrMge(MemoryAddress(offset), width, kSingleAccessFlags, value);
    }
    if (!ok) hclAssert("seWriteRaw() CSCL Error");
}

// ---- adapter ---------------------------------------------------------------

int OpenAdapter() {
    uint8_t config[6];
    std::memcpy(config, seHclData.USBConfig, sizeof config);
    int ok;
    {
        BridgeLockGuard lock;
        ok = seCsclOpen(0, 4, config);
    }
    SetAdapterOpened(ok != 0);
    return ok ? 1 : 0;
}

void WaitForPllLock() {
    // With the PLL bypassed there is no lock to wait for, and the loop below would run into its
    // limit.
    if (seReadReg16(kPllControl) & kPllBypass) return;
    uint32_t start = seGetTickMs();
    while (!(seReadReg16(kPllControl) & kPllLock)) {
        // The elapsed time is an unsigned difference and so survives a wrap of the tick counter.
        // Running out of time ends only the wait: the function returns nothing, and
        // InitializeController goes on with the next table entry.
        if (seGetTickMs() - start >= kPllLockLimitMs) {
            hclAssert("seInitializeController() PLL did not lock within %u ms.", kPllLockLimitMs);
            return;
        }
    }
}

int InitializeController() {
    if (seGetAcquiredWord() == 0) {
        hclAssert("seInitializeController() called but controller not acquired.");
        return 0;
    }
    for (std::size_t i = 0; i < kHclRegsCount; ++i) {
        uint16_t index = HclRegIndex(i);
        uint16_t value = HclRegValue(i);
        if (index == riREGEND) break;
        if (index < riDELAYPLL) {
            seWriteReg16(index, value);
        } else if (index == riDELAYPLL) {
            WaitForPllLock();
        } else {
            seDelayMicroseconds(value);
        }
    }
    return 1;
}

}  // namespace

}  // namespace hcl

// The table seAcquireController installs. Entries are matched to the fields of HclOps by position
// only, and many share one signature, so two swapped neighbours such as ReadReg8 and ReadReg16
// would still compile. A new operation has to be added at the same place in both lists.
const HclOps g_UsbBridgeOps = {
    hcl::OpenAdapter,       hcl::InitializeController, hcl::ReadReg8,           hcl::ReadReg16,
    hcl::WriteReg8,         hcl::WriteReg16,           hcl::ModifyReg8,         hcl::ModifyReg16,
    hcl::ClearBitsReg8,     hcl::ClearBitsReg16,       hcl::SetBitsReg8,        hcl::SetBitsReg16,
    hcl::BurstReadReg8,     hcl::BurstWriteReg8,       hcl::BurstReadReg16,     hcl::BurstWriteReg16,
    hcl::WaitRegClear8,     hcl::WaitRegClear16,       hcl::WaitRegSet8,        hcl::WaitRegSet16,
    hcl::ReadMemory8,       hcl::ReadMemory16,         hcl::ReadMemory32,       hcl::WriteMemory8,
    hcl::WriteMemory16,     hcl::WriteMemory32,        hcl::FillMemory8,        hcl::FillMemory16,
    hcl::FillMemory32,      hcl::BurstReadMemory8,     hcl::BurstReadMemory16,  hcl::BurstReadMemory32,
    hcl::BurstWriteMemory8, hcl::BurstWriteMemory16,   hcl::BurstWriteMemory32, hcl::ReadRaw,
    hcl::WriteRaw,
};
