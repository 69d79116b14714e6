// The debugging hooks the public HCL operations call: register breakpoints,
// the access log, and the register-write echo. Breakpoints (hcl/Breakpoints.h)
// and the access log (hcl/AccessLog.h) are armed by the start-up switches;
// unarmed, the hooks do nothing.
#pragma once
#include <cstdint>

namespace hcl {

enum class AccessKind { Read, Write, ReadModifyWrite };
enum class AccessPhase { Before, After };

// What the access log records.
enum class LogKind {
    RegRead8, RegRead16, RegWrite8, RegWrite16,
    SetBits8, SetBits16, ClearBits8, ClearBits16, Modify8, Modify16,
    RegBurstRead8, RegBurstRead16, RegBurstWrite8, RegBurstWrite16,
    MemRead8, MemRead16, MemRead32, MemWrite8, MemWrite16, MemWrite32,
    MemFill8, MemFill16, MemFill32,
    MemBurstRead8, MemBurstRead16, MemBurstRead32,
    MemBurstWrite8, MemBurstWrite16, MemBurstWrite32,
};

// True when a /break: list was given.
bool BreakpointsArmed();
// Called before and after every single register access (width 1, 2 or 4).
void BreakpointHook(uint32_t index, AccessKind kind, AccessPhase phase, uint32_t value, uint32_t width);

// True while the access log records.
bool AccessLogActive();
// `value` is the value or, for blocks, the unit count; `data` points at the
// block's data, or for fills at the fill count.
void LogAccess(LogKind kind, uint32_t address, uint32_t value, const void* data);

// The register-write echo ("TEST" and "RAW" lines).
bool WriteEchoOn();
void SetWriteEcho(bool on);

// An observer that sees every hook call as if breakpoints and the access log
// were armed (tests of the hook order use it). nullptr removes it.
struct DebugHookObserver {
    virtual ~DebugHookObserver() = default;
    virtual void Breakpoint(uint32_t index, AccessKind kind, AccessPhase phase, uint32_t value, uint32_t width) = 0;
    virtual void Log(LogKind kind, uint32_t address, uint32_t value, const void* data) = 0;
};
void SetDebugHookObserver(DebugHookObserver* observer);

}  // namespace hcl

// Stores a new state of the write echo and returns the previous one.
bool seSetDebugWrites(bool on);
