// Register breakpoints: the table filled from the /break: list, the check run
// before and after every single register access, and the stop prompt with its
// step mode.
#pragma once
#include <cstdint>
#include <functional>

#include "hcl/DebugHooks.h"

namespace hcl {

inline constexpr int kBreakpointSlots = 32;

// One breakpoint. Slots are filled in order and never freed; `used` false
// marks the first free slot.
struct BreakpointSlot {
    bool used = false;
    AccessPhase timing = AccessPhase::Before;
    AccessKind access = AccessKind::Read;  // Read or Write
    uint32_t index = 0;                    // lane index (plain and bit forms) or first index (range)
    bool isRange = false;
    uint32_t rangeEnd = 0;                 // last byte of the range
    uint32_t mask = 0;                     // lane bits watched
    uint32_t lowBit = 0;                   // where a match value starts in the lane
    bool hasMatch = false;
    uint32_t matchValue = 0;               // as given after "=="
};

// Empties all slots, disarms the table and leaves step mode.
void ResetBreakpoints();

// Parses a breakpoint list (already lower case: "bw:reg16[20];ar:reg[30]==5").
// On success the entries are stored and the table is armed. On failure the
// HCL's last error is set to one of the breakpoint codes 9..16 and the table
// is left as it was.
bool ParseBreakpointList(const char* text);

// True once a list has been accepted.
bool BreakpointTableArmed();
// Slot i (0..31), for display and tests.
const BreakpointSlot& Breakpoint(int i);

bool StepMode();
void SetStepMode(bool on);

// The check of one single register access; prompts when a slot matches or
// step mode is on.
void CheckBreakpoints(uint32_t index, AccessKind kind, AccessPhase phase, uint32_t value, uint32_t width);

// Where the stop prompt reads its keys (platform::ConsoleReadKey unless
// replaced; nullptr restores it). A source that returns platform::kKeyEnd
// makes the prompt take its default answer, R.
void SetBreakpointKeySource(std::function<int()> readKey);

}  // namespace hcl
