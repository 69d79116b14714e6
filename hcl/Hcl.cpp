// The public HCL operations: debugging hooks around the installed operations
// table. Every register, memory and raw access of VORN passes here.
#include "hcl/Hcl.h"

#include <optional>

#include "hcl/DebugHooks.h"
#include "hcl/HclAssert.h"
#include "hcl/HclOps.h"

namespace hcl {

namespace {

// Empty means that no controller is acquired. Pointers returned by Ops() and InstalledOps() lead
// into this object, so they must not be used after InstallOps(nullptr).
std::optional<HclOps> g_ops;

// A hardware operation reached while no table is installed (running without
// the controller) is refused and says so.
const HclOps* Ops(const char* operation) {
    // The caller passes its own public name, so the refusal printed below names the operation that
    // was tried.
    if (g_ops) return &*g_ops;
    ConsolePrintf("\nERROR: %s() refused: the controller has not been acquired.\n", operation);
    return nullptr;
}

bool Armed() { return BreakpointsArmed(); }
bool Logging() { return AccessLogActive(); }

// Before and After test for listeners first, so an unarmed access costs only that query.
void Before(uint32_t index, AccessKind kind, uint32_t value, uint32_t width) {
    if (Armed()) BreakpointHook(index, kind, AccessPhase::Before, value, width);
}
void After(uint32_t index, AccessKind kind, uint32_t value, uint32_t width) {
    if (Armed()) BreakpointHook(index, kind, AccessPhase::After, value, width);
}
void Log(LogKind kind, uint32_t address, uint32_t value, const void* data = nullptr) {
    if (Logging()) LogAccess(kind, address, value, data);
}

// The register is read between the two breakpoint hooks. The first hook gets 0 because the value
// is not known yet; the log and the second hook get the value read. The member pointer `op` lets
// one body serve both widths.
template <typename Op>
uint32_t ReadRegister(uint32_t index, uint32_t width, LogKind kind, const char* name, Op op) {
    const HclOps* ops = Ops(name);
    if (!ops) return 0;
    Before(index, AccessKind::Read, 0, width);
    uint32_t value = (ops->*op)(index);
    Log(kind, index, value);
    After(index, AccessKind::Read, value, width);
    return value;
}

// Order matters here: first hook, log, hardware write, echo, second hook. Logging ahead of the
// write means the entry is made before the hardware is touched, unlike a read, which has no value
// to log until afterwards.
template <typename Op>
void WriteRegister(uint32_t index, uint32_t value, uint32_t width, LogKind kind, const char* name, Op op) {
    const HclOps* ops = Ops(name);
    if (!ops) return;
    // Narrowed once at the start, so hooks, log, hardware and echo agree on the value: 0x1234 at
    // width 1 is 0x34 for all of them.
    value &= width == 1 ? 0xFFu : 0xFFFFu;
    Before(index, AccessKind::Write, value, width);
    Log(kind, index, value);
    (ops->*op)(index, value);
    // The echo pads to two or four hex digits according to the width, and follows the write it
    // reports.
    if (WriteEchoOn()) ConsolePrintf(width == 1 ? "   TEST [%04lX] W:%02X\n" : "   TEST [%04lX] W:%04X\n",
                                     static_cast<unsigned long>(index), value);
    After(index, AccessKind::Write, value, width);
}

// Modify, set bits and clear bits: read-modify-write accesses.
template <typename Call>
uint32_t ReadModifyWrite(uint32_t index, uint32_t width, LogKind kind, Call call) {
    Before(index, AccessKind::ReadModifyWrite, 0, width);
    uint32_t value = call();
    Log(kind, index, value);
    After(index, AccessKind::ReadModifyWrite, value, width);
    return value;
}

}  // namespace

// Keeps a copy of the table, so later changes to the caller's object have no effect here. Passing
// null removes the table, and from then on operations that need it are refused.
void InstallOps(const HclOps* ops) {
    if (ops) {
        g_ops = *ops;
    } else {
        g_ops.reset();
    }
}

// Null when nothing is installed; unlike Ops() it prints no refusal, so it suits callers that only
// want to ask.
const HclOps* InstalledOps() { return g_ops ? &*g_ops : nullptr; }

}  // namespace hcl

using namespace hcl;

bool seIsAcquired() { return g_ops.has_value(); }

int seOpenAdapter() {
    const HclOps* ops = Ops("seOpenAdapter");
    return ops ? ops->OpenAdapter() : 0;
}

int seInitializeController() {
    // Reports through the assertion instead of the console refusal in Ops(), and returns 0 as the
    // failure result.
    if (!g_ops) {
        hclAssert("seInitializeController() called but controller not acquired.");
        return 0;
    }
    return g_ops->InitializeController();
}

// ---- registers ---------------------------------------------------------------

uint32_t seReadReg8(uint32_t index) { return ReadRegister(index, 1, LogKind::RegRead8, "seReadReg8", &HclOps::ReadReg8); }
uint32_t seReadReg16(uint32_t index) {
    return ReadRegister(index, 2, LogKind::RegRead16, "seReadReg16", &HclOps::ReadReg16);
}
// Touches neither the table nor the hooks, so a 32-bit register read gives 0 even without a
// controller and leaves no log entry.
uint32_t seReadReg32(uint32_t) { return 0; }

void seWriteReg8(uint32_t index, uint32_t value) {
    WriteRegister(index, value, 1, LogKind::RegWrite8, "seWriteReg8", &HclOps::WriteReg8);
}
void seWriteReg16(uint32_t index, uint32_t value) {
    WriteRegister(index, value, 2, LogKind::RegWrite16, "seWriteReg16", &HclOps::WriteReg16);
}
// The counterpart of seReadReg32: the value is dropped without hardware access, log entry or echo.
void seWriteReg32(uint32_t, uint32_t) {}

uint32_t seModifyReg8(uint32_t index, uint32_t mask, uint32_t value) {
    // The table is fetched before ReadModifyWrite runs, so a refused operation triggers no hook
    // and no log entry. The other modify, set and clear operations follow the same order.
    const HclOps* ops = Ops("seModifyReg8");
    if (!ops) return 0;
    // The lambda captures by reference, which holds because ReadModifyWrite calls it before this
    // function returns.
    return ReadModifyWrite(index, 1, LogKind::Modify8, [&] { return ops->ModifyReg8(index, mask, value); });
}
uint32_t seModifyReg16(uint32_t index, uint32_t mask, uint32_t value) {
    const HclOps* ops = Ops("seModifyReg16");
    if (!ops) return 0;
    return ReadModifyWrite(index, 2, LogKind::Modify16, [&] { return ops->ModifyReg16(index, mask, value); });
}
uint32_t seClearBitsReg8(uint32_t index, uint32_t bits) {
    const HclOps* ops = Ops("seClearBitsReg8");
    if (!ops) return 0;
    return ReadModifyWrite(index, 1, LogKind::ClearBits8, [&] { return ops->ClearBitsReg8(index, bits); });
}
uint32_t seClearBitsReg16(uint32_t index, uint32_t bits) {
    const HclOps* ops = Ops("seClearBitsReg16");
    if (!ops) return 0;
    return ReadModifyWrite(index, 2, LogKind::ClearBits16, [&] { return ops->ClearBitsReg16(index, bits); });
}
uint32_t seSetBitsReg8(uint32_t index, uint32_t bits) {
    const HclOps* ops = Ops("seSetBitsReg8");
    if (!ops) return 0;
    return ReadModifyWrite(index, 1, LogKind::SetBits8, [&] { return ops->SetBitsReg8(index, bits); });
}
uint32_t seSetBitsReg16(uint32_t index, uint32_t bits) {
    const HclOps* ops = Ops("seSetBitsReg16");
    if (!ops) return 0;
    return ReadModifyWrite(index, 2, LogKind::SetBits16, [&] { return ops->SetBitsReg16(index, bits); });
}

void seBurstReadReg8(uint32_t index, uint8_t* buffer, uint32_t count) {
    // Tested before the table lookup, so an empty request returns silently even when no controller
    // is acquired.
    if (!buffer || count == 0) return;
    const HclOps* ops = Ops("seBurstReadReg8");
    if (!ops) return;
    ops->BurstReadReg8(index, buffer, count);
    // Logged after the transfer, since the log gets a pointer to the data and the buffer is filled
    // only then. Register bursts call no breakpoint hooks.
    Log(LogKind::RegBurstRead8, index, count, buffer);
}
void seBurstWriteReg8(uint32_t index, const uint8_t* buffer, uint32_t count) {
    if (!buffer || count == 0) return;
    const HclOps* ops = Ops("seBurstWriteReg8");
    if (!ops) return;
    // For writes the data is there from the start, so the entry is made before the transfer, as
    // with single writes.
    Log(LogKind::RegBurstWrite8, index, count, buffer);
    ops->BurstWriteReg8(index, buffer, count);
}
void seBurstReadReg16(uint32_t index, uint16_t* buffer, uint32_t count) {
    if (!buffer || count == 0) return;
    const HclOps* ops = Ops("seBurstReadReg16");
    if (!ops) return;
    ops->BurstReadReg16(index, buffer, count);
    Log(LogKind::RegBurstRead16, index, count, buffer);
}
void seBurstWriteReg16(uint32_t index, const uint16_t* buffer, uint32_t count) {
    if (!buffer || count == 0) return;
    const HclOps* ops = Ops("seBurstWriteReg16");
    if (!ops) return;
    Log(LogKind::RegBurstWrite16, index, count, buffer);
    ops->BurstWriteReg16(index, buffer, count);
}
void seBurstReadReg32(uint32_t, uint32_t*, uint32_t) {
    // Only prints the message: the caller's buffer stays as it was and nothing is logged.
    ConsoleText("\nError: 32 bit register burst reads not supported");
}
void seBurstWriteReg32(uint32_t, const uint32_t*, uint32_t) {
    ConsoleText("\nError: 32 bit register burst writes not supported");
}

int seWaitRegClear8(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs) {
    // The four wait operations pass mask, interval and timeout straight to the table. Their
    // polling calls no hook here, and without a table they return 0.
    const HclOps* ops = Ops("seWaitRegClear8");
    return ops ? ops->WaitRegClear8(index, mask, intervalMs, timeoutMs) : 0;
}
int seWaitRegClear16(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs) {
    const HclOps* ops = Ops("seWaitRegClear16");
    return ops ? ops->WaitRegClear16(index, mask, intervalMs, timeoutMs) : 0;
}
int seWaitRegSet8(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs) {
    const HclOps* ops = Ops("seWaitRegSet8");
    return ops ? ops->WaitRegSet8(index, mask, intervalMs, timeoutMs) : 0;
}
int seWaitRegSet16(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs) {
    const HclOps* ops = Ops("seWaitRegSet16");
    return ops ? ops->WaitRegSet16(index, mask, intervalMs, timeoutMs) : 0;
}

// ---- memory ------------------------------------------------------------------

namespace {

// Memory accesses are logged but, unlike single register accesses, pass no breakpoint hooks.
template <typename Op>
uint32_t ReadMemory(uint32_t address, LogKind kind, const char* name, Op op) {
    const HclOps* ops = Ops(name);
    if (!ops) return 0;
    uint32_t value = (ops->*op)(address);
    Log(kind, address, value);
    return value;
}

// Does no masking itself; the 8-bit and 16-bit wrappers must narrow the value first so that log
// and hardware see the same one.
template <typename Op>
void WriteMemory(uint32_t address, uint32_t value, LogKind kind, const char* name, Op op) {
    const HclOps* ops = Ops(name);
    if (!ops) return;
    Log(kind, address, value);
    (ops->*op)(address, value);
}

template <typename Op>
void FillMemory(uint32_t address, uint32_t value, uint32_t count, LogKind kind, const char* name, Op op) {
    if (count == 0) return;
    const HclOps* ops = Ops(name);
    if (!ops) return;
    // The value slot holds the fill value, so the count travels through the data pointer. It
    // points at this function's parameter and is valid only during the call.
    Log(kind, address, value, &count);
    (ops->*op)(address, value, count);
}

// T comes from the caller's buffer, so `count` is in units of T: a count of 3 through a uint32_t
// buffer covers 12 bytes. The log entry has to follow the read, when the buffer holds the data.
template <typename T, typename Op>
void BurstRead(uint32_t address, T* buffer, uint32_t count, LogKind kind, const char* name, Op op) {
    if (!buffer || count == 0) return;
    const HclOps* ops = Ops(name);
    if (!ops) return;
    (ops->*op)(address, buffer, count);
    Log(kind, address, count, buffer);
}

// Same checks as BurstRead, but logged before the transfer because the data is already in the
// buffer.
template <typename T, typename Op>
void BurstWrite(uint32_t address, const T* buffer, uint32_t count, LogKind kind, const char* name, Op op) {
    if (!buffer || count == 0) return;
    const HclOps* ops = Ops(name);
    if (!ops) return;
    Log(kind, address, count, buffer);
    (ops->*op)(address, buffer, count);
}

}  // namespace

uint32_t seReadMemory8(uint32_t a) { return ReadMemory(a, LogKind::MemRead8, "seReadMemory8", &HclOps::ReadMemory8); }
uint32_t seReadMemory16(uint32_t a) {
    return ReadMemory(a, LogKind::MemRead16, "seReadMemory16", &HclOps::ReadMemory16);
}
uint32_t seReadMemory32(uint32_t a) {
    return ReadMemory(a, LogKind::MemRead32, "seReadMemory32", &HclOps::ReadMemory32);
}
void seWriteMemory8(uint32_t a, uint32_t v) {
    // Cut to the unit before logging: 0x1234 is logged and written as 0x34.
    WriteMemory(a, v & 0xFFu, LogKind::MemWrite8, "seWriteMemory8", &HclOps::WriteMemory8);
}
void seWriteMemory16(uint32_t a, uint32_t v) {
    WriteMemory(a, v & 0xFFFFu, LogKind::MemWrite16, "seWriteMemory16", &HclOps::WriteMemory16);
}
void seWriteMemory32(uint32_t a, uint32_t v) {
    WriteMemory(a, v, LogKind::MemWrite32, "seWriteMemory32", &HclOps::WriteMemory32);
}
void seFillMemory8(uint32_t a, uint32_t v, uint32_t n) {
    // A count of zero ends in FillMemory without a log entry or a refusal message.
    FillMemory(a, v & 0xFFu, n, LogKind::MemFill8, "seFillMemory8", &HclOps::FillMemory8);
}
void seFillMemory16(uint32_t a, uint32_t v, uint32_t n) {
    FillMemory(a, v & 0xFFFFu, n, LogKind::MemFill16, "seFillMemory16", &HclOps::FillMemory16);
}
void seFillMemory32(uint32_t a, uint32_t v, uint32_t n) {
    FillMemory(a, v, n, LogKind::MemFill32, "seFillMemory32", &HclOps::FillMemory32);
}
void seBurstReadMemory8(uint32_t a, uint8_t* b, uint32_t n) {
    BurstRead(a, b, n, LogKind::MemBurstRead8, "seBurstReadMemory8", &HclOps::BurstReadMemory8);
}
void seBurstReadMemory16(uint32_t a, uint16_t* b, uint32_t n) {
    BurstRead(a, b, n, LogKind::MemBurstRead16, "seBurstReadMemory16", &HclOps::BurstReadMemory16);
}
void seBurstReadMemory32(uint32_t a, uint32_t* b, uint32_t n) {
    BurstRead(a, b, n, LogKind::MemBurstRead32, "seBurstReadMemory32", &HclOps::BurstReadMemory32);
}
void seBurstWriteMemory8(uint32_t a, const uint8_t* b, uint32_t n) {
    BurstWrite(a, b, n, LogKind::MemBurstWrite8, "seBurstWriteMemory8", &HclOps::BurstWriteMemory8);
}
void seBurstWriteMemory16(uint32_t a, const uint16_t* b, uint32_t n) {
    BurstWrite(a, b, n, LogKind::MemBurstWrite16, "seBurstWriteMemory16", &HclOps::BurstWriteMemory16);
}
void seBurstWriteMemory32(uint32_t a, const uint32_t* b, uint32_t n) {
    BurstWrite(a, b, n, LogKind::MemBurstWrite32, "seBurstWriteMemory32", &HclOps::BurstWriteMemory32);
}

// ---- raw windows ---------------------------------------------------------------

uint32_t seReadRaw(uint32_t baseIndex, uint32_t offset, uint32_t width) {
    // Raw accesses go to the table without breakpoint hooks or log entries; a refused read returns
    // 0.
    const HclOps* ops = Ops("seReadRaw");
    return ops ? ops->ReadRaw(baseIndex, offset, width) : 0;
}

void seWriteRaw(uint32_t baseIndex, uint32_t offset, uint32_t width, uint32_t value) {
    const HclOps* ops = Ops("seWriteRaw");
    if (!ops) return;
    ops->WriteRaw(baseIndex, offset, width, value);
    if (WriteEchoOn()) {
        // Width counts bytes here: 1 pads to two hex digits, 2 to four, and every other width to
        // eight.
        const char* format = width == 1 ? "   RAW%u [%04lX] W:%02X\n"
                             : width == 2 ? "   RAW%u [%04lX] W:%04X\n"
                                          : "   RAW%u [%04lX] W:%08X\n";
        ConsolePrintf(format, baseIndex, static_cast<unsigned long>(offset), value);
    }
}

// Takes the width in bits, not in bytes like the raw accesses: 16 selects the 16-bit read, while 2
// matches no case and returns 0 without an access. A width of 32 also gives 0, through
// seReadReg32.
uint32_t seReadRegWidth(uint32_t index, uint32_t bits) {
    switch (bits) {
        case 8: return seReadReg8(index);
        case 16: return seReadReg16(index);
        case 32: return seReadReg32(index);
        default: return 0;
    }
}

// Goes through the public writes, so hooks, log and echo apply as for a direct call. Widths other
// than 8 and 16 write nothing.
void seWriteRegWidth(uint32_t index, uint32_t bits, uint32_t value) {
    switch (bits) {
        case 8: seWriteReg8(index, value); break;
        case 16: seWriteReg16(index, value); break;
        case 32: seWriteReg32(index, value); break;
        default: break;
    }
}

// Unlike the register version, 32 performs a real access here. An unknown width returns 0, which a
// caller cannot tell from a memory value of 0.
uint32_t seReadMemoryWidth(uint32_t address, uint32_t bits) {
    switch (bits) {
        case 8: return seReadMemory8(address);
        case 16: return seReadMemory16(address);
        case 32: return seReadMemory32(address);
        default: return 0;
    }
}

// The chosen write narrows the value, so callers need not mask it: 0x1FF with 8 bits stores 0xFF.
// An unknown width is ignored without a message.
void seWriteMemoryWidth(uint32_t address, uint32_t bits, uint32_t value) {
    switch (bits) {
        case 8: seWriteMemory8(address, value); break;
        case 16: seWriteMemory16(address, value); break;
        case 32: seWriteMemory32(address, value); break;
        default: break;
    }
}
