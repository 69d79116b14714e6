/*
 * Forwards hook calls to an optional observer and to the breakpoint table or access log. Either
 * listener makes the armed queries true, so callers can skip the hooks when nobody listens.
 */
#include "hcl/DebugHooks.h"

#include "hcl/AccessLog.h"
#include "hcl/Breakpoints.h"

namespace hcl {

namespace {
bool g_writeEcho = false;
// Borrowed, not owned: the observer must outlive its registration.
DebugHookObserver* g_observer = nullptr;
}  // namespace

void SetDebugHookObserver(DebugHookObserver* observer) { g_observer = observer; }

bool BreakpointsArmed() { return g_observer != nullptr || BreakpointTableArmed(); }
void BreakpointHook(uint32_t index, AccessKind kind, AccessPhase phase, uint32_t value, uint32_t width) {
    if (g_observer) g_observer->Breakpoint(index, kind, phase, value, width);
    // Tested again because an observer alone also makes BreakpointsArmed() true.
    if (BreakpointTableArmed()) CheckBreakpoints(index, kind, phase, value, width);
}

bool AccessLogActive() { return g_observer != nullptr || AccessLogRecording(); }
void LogAccess(LogKind kind, uint32_t address, uint32_t value, const void* data) {
    if (g_observer) g_observer->Log(kind, address, value, data);
    RecordAccess(kind, address, value, data);
}

bool WriteEchoOn() { return g_writeEcho; }
void SetWriteEcho(bool on) { g_writeEcho = on; }

}  // namespace hcl

bool seSetDebugWrites(bool on) {
    bool was = hcl::WriteEchoOn();
    hcl::SetWriteEcho(on);
    return was;
}
