/*
 * Turns the breakpoint list into a table of 32 slots and stops the program at a key prompt when a
 * register access fits one of them. Parsing brings plain and bit entries into the 32-bit lane that
 * holds the register, and CheckBreakpoints brings each access into the same form, so that 8-, 16-
 * and 32-bit accesses can be compared with slots of another width. Ranges are compared by byte
 * address instead. Step mode, switched by the answer at the prompt, stops at every checked access
 * without looking at the table.
 */
#include "hcl/Breakpoints.h"

#include <array>
#include <cstring>
#include <string_view>

#include "hcl/Acquire.h"
#include "hcl/HclAssert.h"
#include "platform/Console.h"
#include "platform/Text.h"

namespace hcl {

namespace {

// Used slots stand at the front without gaps; the search for a free slot and the check both stop
// at the first unused one.
std::array<BreakpointSlot, kBreakpointSlots> g_slots;
bool g_armed = false;
bool g_stepMode = false;
std::function<int()> g_readKey;

int ReadKey() { return g_readKey ? g_readKey() : platform::ConsoleReadKey(); }
// The first half of an extended key; from a pipe 0 and 224 are characters.
bool IsPrefix(int key) { return (key == 0 || key == 224) && (g_readKey || platform::ConsoleScanPending()); }

bool IsHex(char c) { return platform::HexDigitValue(c) >= 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads hexadecimal digits at `pos`; a value beyond 32 bits stays at FFFFFFFFh.
// Returns the number of digits read.
std::size_t ReadHex(std::string_view s, std::size_t pos, uint32_t* value) {
    // Digits past the limit are still consumed and counted, so the caller's position stays right:
    // "123456789" gives FFFFFFFFh and returns 9.
    uint64_t v = 0;
    std::size_t n = 0;
    while (pos + n < s.size() && IsHex(s[pos + n])) {
        v = v * 16 + static_cast<uint32_t>(platform::HexDigitValue(s[pos + n]));
        if (v > 0xFFFFFFFFu) v = 0x100000000u;  // keeps saturating without overflow
        ++n;
    }
    *value = v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
    return n;
}

// Decimal digits at `pos`; large numbers stay above any bit number.
std::size_t ReadDecimal(std::string_view s, std::size_t pos, uint32_t* value) {
    uint32_t v = 0;
    std::size_t n = 0;
    while (pos + n < s.size() && IsDigit(s[pos + n])) {
        // Growth stops once four digits are in, so "12345" gives 1234. That cannot overflow and is
        // still far above 31, so the mask check rejects it.
        if (v < 1000) v = v * 10 + static_cast<uint32_t>(s[pos + n] - '0');
        ++n;
    }
    *value = v;
    return n;
}

bool StartsWith(std::string_view s, std::size_t pos, std::string_view prefix) {
    // The length test comes first because compare throws when pos lies beyond the end of the view.
    return s.size() >= pos + prefix.size() && s.compare(pos, prefix.size(), prefix) == 0;
}

// Parses one entry (no ';' inside) into `slot`; returns 0 or an HclError code.
int ParseEntry(std::string_view e, BreakpointSlot* slot) {
    // Built in a local copy, so the caller's slot is untouched when an error is returned.
    BreakpointSlot s;
    s.used = true;
    if (e.empty() || (e[0] != 'b' && e[0] != 'a')) return HCL_ERR_BP_TIMING;
    s.timing = e[0] == 'b' ? AccessPhase::Before : AccessPhase::After;
    if (e.size() < 2 || (e[1] != 'r' && e[1] != 'w')) return HCL_ERR_BP_ACCESS;
    s.access = e[1] == 'r' ? AccessKind::Read : AccessKind::Write;

    // One separator character of any kind, then the register form.
    std::size_t pos = 3;
    uint32_t width = 0;
    if (e.size() <= pos) return HCL_ERR_BP_FORMAT;
    // The plain form means a 16-bit register. Each prefix includes its bracket, so no form can be
    // mistaken for another and pos lands on the first digit of the index.
    if (StartsWith(e, pos, "reg[")) {
        width = 2, pos += 4;
    } else if (StartsWith(e, pos, "reg16[")) {
        width = 2, pos += 6;
    } else if (StartsWith(e, pos, "reg32[")) {
        width = 4, pos += 6;
    } else if (StartsWith(e, pos, "reg8[")) {
        width = 1, pos += 5;
    } else {
        return HCL_ERR_BP_FORMAT;
    }
    std::size_t close = e.find(']', pos);
    if (close == std::string_view::npos) return HCL_ERR_BP_BRACE;
    std::string_view part = e.substr(pos, close - pos);

    // Register part: index, index-bH, index-bH:L, or index--end.
    uint32_t index = 0;
    std::size_t p = ReadHex(part, 0, &index);
    bool bitForm = false;
    uint32_t high = 0, low = 0;
    // The hyphen ends the index, which matters because 'b' is a hexadecimal digit too: "20-b0" is
    // bit 0 of register 20h, while "20--b0" is the range 20h to B0h. Indexes are hexadecimal, bit
    // numbers decimal.
    if (StartsWith(part, p, "-b") && p + 2 < part.size() && IsDigit(part[p + 2])) {
        bitForm = true;
        p += 2 + ReadDecimal(part, p + 2, &high);
        // A single bit is a field whose two ends are equal; ":L" then replaces the lower end.
        low = high;
        if (p + 1 < part.size() && part[p] == ':' && IsDigit(part[p + 1])) {
            ReadDecimal(part, p + 1, &low);
        }
    } else if (StartsWith(part, p, "--") && p + 2 < part.size() && IsHex(part[p + 2])) {
        s.isRange = true;
        ReadHex(part, p + 2, &s.rangeEnd);
    }

    // What follows the register: nothing, or "==" and a match value.
    std::string_view rest = e.substr(close + 1);
    if (!rest.empty()) {
        if (!StartsWith(rest, 0, "==") || rest.size() < 3 || !IsHex(rest[2])) return HCL_ERR_BP_MATCH;
        ReadHex(rest, 2, &s.matchValue);
        s.hasMatch = true;
    }

    // Alignment and mask checks.
    if (width == 2 && ((index & 1) || (s.isRange && (s.rangeEnd & 1)))) return HCL_ERR_BP_ALIGNMENT;
    if (width == 4 && ((index & 3) || (s.isRange && (s.rangeEnd & 3)))) return HCL_ERR_BP_ALIGNMENT;
    uint32_t widthMask = width == 1 ? 0xFFu : width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    uint32_t bitMask = widthMask;
    if (bitForm) {
        // Bits from the first number down to the second; reversed or beyond 31 is no mask.
        if (high > 31 || low > high) return HCL_ERR_BP_MASK;
        // For bits 7:4 this is FFh without 0Fh, that is F0h. The arithmetic is 64-bit because high
        // + 1 can be 32. A field that reaches past the register, such as bit 8 of an 8-bit one,
        // exceeds widthMask and is refused.
        uint64_t m = ((uint64_t{1} << (high + 1)) - 1) & ~((uint64_t{1} << low) - 1);
        if (m > widthMask) return HCL_ERR_BP_MASK;
        bitMask = static_cast<uint32_t>(m);
    }

    // Normalise to the 32-bit lane the accesses are compared through.
    if (s.isRange) {
        s.index = index;
        s.mask = widthMask;
        // Moves the end from the start of the last register to its last byte: reg16[20--26] covers
        // 20h to 27h. The end is aligned by now, so the addition cannot wrap.
        if (width == 2) s.rangeEnd += 1;
        if (width == 4) s.rangeEnd += 3;
    } else {
        // Example: reg16[22-b7:4]==5 has shift 16, so it is stored as index 20h, mask 00F00000h
        // and lowBit 20; the match value 5 is later compared as 00500000h.
        uint32_t shift = width == 1 ? (index & 3) * 8 : width == 2 ? (index & 2) * 8 : 0;
        s.index = width == 4 ? index : index & ~3u;
        s.mask = bitMask << shift;
        s.lowBit = (bitForm ? low : 0) + shift;
    }
    *slot = s;
    return 0;
}

bool Matches(const BreakpointSlot& s, uint32_t index, AccessKind kind, AccessPhase phase, uint32_t laneIndex,
             uint32_t laneMask, uint32_t laneValue, uint32_t width) {
    if (s.timing != phase) return false;
    // A read-modify-write access fits read slots and write slots alike.
    if (kind != AccessKind::ReadModifyWrite && kind != s.access) return false;
    if (s.isRange) {
        // A range is decided by overlap of bytes alone. A 16-bit access at 20h ends at 21h and so
        // hits the range 21h to 22h although it starts below it. 64 bits keep the end from
        // wrapping at the top of the address space.
        uint64_t last = uint64_t{index} + (width > 1 ? width - 1 : 0);
        return (index >= s.index && index <= s.rangeEnd) || (last >= s.index && index <= s.rangeEnd);
    }
    // One common bit is enough: an 8-bit access at 21h has lane mask FF00h and hits a slot for the
    // 16-bit register 20h.
    if (laneIndex != s.index || (laneMask & s.mask) == 0) return false;
    if (s.hasMatch) {
        // Shifted in 64 bits so that a value too large for its register keeps its upper bits and
        // cannot match by truncation.
        uint64_t expected = uint64_t{s.matchValue} << s.lowBit;
        if ((laneValue & s.mask) != expected) return false;
    }
    return true;
}

// The stop: what stopped, then keys until R or S.
void Prompt(uint32_t index, const BreakpointSlot* slot) {
    ConsolePrintf("\nCurrent Register: %04lX\n", static_cast<unsigned long>(index));
    // A null slot means the stop came from step mode, so there is no breakpoint to describe.
    if (slot) {
        ConsolePrintf("%s %s break: Reg: %04lX ", slot->timing == AccessPhase::Before ? "Before" : "After",
                      slot->access == AccessKind::Read ? "read" : "write", static_cast<unsigned long>(slot->index));
        if (slot->isRange) {
            ConsolePrintf("- %04lX\n", static_cast<unsigned long>(slot->rangeEnd));
        } else {
            ConsolePrintf("Mask: %04lX", static_cast<unsigned long>(slot->mask));
            if (slot->hasMatch) {
                ConsolePrintf(" Value: %04lX\n", static_cast<unsigned long>(slot->matchValue));
            } else {
                ConsoleText("\n");
            }
        }
    }
    ConsoleText("Command: ");
    for (;;) {
        int key = ReadKey();
        if (key == platform::kKeyEnd) key = 'r';  // nobody can answer any more: run on
        if (IsPrefix(key)) {                      // an extended key is no command
            // The second half of the key is read and dropped here; left in the input, it could be
            // taken for a command.
            if (ReadKey() == platform::kKeyEnd) {
                key = 'r';
            } else {
                ConsoleText("\a");
                continue;
            }
        }
        if (key == '?') {
            ConsoleText("\nS - step mode");
            ConsoleText("\nR - run until next breakpoint\n");
            ConsoleText("\nCommand: ");
        } else if (key == 'r' || key == 'R') {
            g_stepMode = false;
            ConsoleText("r\n");
            break;
        } else if (key == 's' || key == 'S') {
            // Stays on after the prompt returns, so the next checked access stops as well, until R
            // is answered.
            g_stepMode = true;
            ConsoleText("s\n");
            break;
        } else {
            ConsoleText("\a");
        }
    }
    ConsoleText("\n");
}

}  // namespace

void ResetBreakpoints() {
    g_slots.fill(BreakpointSlot{});
    g_armed = false;
    g_stepMode = false;
}

bool ParseBreakpointList(const char* text) {
    std::string_view list = text ? text : "";
    // Entries are added to a copy behind the slots already in use; the copy replaces the table
    // only when the whole list has parsed, so an error in the last entry discards the earlier ones
    // too.
    std::array<BreakpointSlot, kBreakpointSlots> slots = g_slots;
    int free = 0;
    while (free < kBreakpointSlots && slots[free].used) ++free;
    std::size_t start = 0;
    // A final entry has end equal to the list size, so start becomes size + 1 and the loop ends.
    // Empty entries, as from a trailing ';', are skipped.
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view entry = list.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        BreakpointSlot slot;
        int error = ParseEntry(entry, &slot);
        // Tested after parsing, so a malformed entry reports its own error even when the table is
        // full.
        if (error == 0 && free >= kBreakpointSlots) error = HCL_ERR_BP_FULL;
        if (error != 0) {
            seSetLastError(error);
            return false;
        }
        slots[free++] = slot;
    }
    g_slots = slots;
    g_armed = true;
    return true;
}

bool BreakpointTableArmed() { return g_armed; }

const BreakpointSlot& Breakpoint(int i) {
    static const BreakpointSlot none;
    // An index outside the table yields an unused slot instead of reading past the array.
    return i >= 0 && i < kBreakpointSlots ? g_slots[static_cast<std::size_t>(i)] : none;
}

bool StepMode() { return g_stepMode; }
void SetStepMode(bool on) { g_stepMode = on; }

void SetBreakpointKeySource(std::function<int()> readKey) { g_readKey = std::move(readKey); }

void CheckBreakpoints(uint32_t index, AccessKind kind, AccessPhase phase, uint32_t value, uint32_t width) {
    uint32_t laneIndex = index & ~3u;
    uint32_t laneMask = 0xFFFFFFFFu;
    uint32_t laneValue = value;
    if (width == 4) {
        laneIndex = index;
    } else if (width == 2) {
        // Example: a 16-bit write of 1234h at 22h becomes lane 20h, mask FFFF0000h and value
        // 12340000h. Lane bits the access does not cover are 0 in the value.
        uint32_t shift = (index & 2) * 8;
        laneMask = 0xFFFFu << shift;
        laneValue = (value & 0xFFFFu) << shift;
    } else {
        uint32_t shift = (index & 3) * 8;
        laneMask = 0xFFu << shift;
        laneValue = (value & 0xFFu) << shift;
    }
    // Tested before the table, so an access in step mode prompts once and names no breakpoint even
    // if a slot would fit.
    if (g_stepMode) {
        Prompt(index, nullptr);
        return;
    }
    for (const BreakpointSlot& s : g_slots) {
        if (!s.used) break;
        if (Matches(s, index, kind, phase, laneIndex, laneMask, laneValue, width)) {
            Prompt(index, &s);
            // The first matching slot in list order wins; one check prompts at most once.
            return;
        }
    }
}

}  // namespace hcl
