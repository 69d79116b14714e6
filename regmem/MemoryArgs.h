// The argument conventions shared by the memory, register and file commands:
// the unit-size suffix on the command word, numbers, the start address with
// its "." shortcuts, the end address or "L" length, data lists mixing numbers
// and quoted texts, and the character column of echoed values.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "value/ArgVector.h"

namespace regmem {

// The command word split where its letters end (first blank, tab or digit).
struct CommandWord {
    std::string letters;  // what the help pages print as the command
    bool hasSuffix = false;
    bool suffixValid = false;
    uint32_t bits = 0;  // the suffix value when valid: non-zero, a multiple of 8
};
CommandWord SplitCommandWord(const char* word);

// Memory commands accept 8, 16 or 32 only. Returns false for anything else;
// `unitBytes` is left as it was when the word has no suffix.
bool ApplyMemorySuffix(const CommandWord& word, uint32_t& unitBytes);

// Where a command's ranges start and how long the last one was. `current`
// and `lastLength` may leave the 32-bit range (a backwards MODIFY walk), so
// they are kept wide and clamped where used.
struct RangeState {
    int64_t current = 0;
    int64_t lastLength = 0;
    uint32_t unitBytes = 1;
};

// StartAddr: empty -> current; "." -> current - last length; ".." -> current
// minus twice the last length (both stop at 0); otherwise a number.
bool ReadStartAddress(const char* text, const RangeState& state, uint32_t& start);
// EndAddr|Len (ReadEndOrLengthArg) with the remembered last length.
bool ReadEndOrLength(const char* text, const RangeState& state, uint32_t start, uint32_t unitBytes,
                     uint64_t& length);

inline constexpr std::size_t kMaxDataValues = 128;
// Data list from argv[first] to argv[argc-1]. On failure `bad` is the index of
// the first invalid argument.
bool ReadDataList(int argc, const ArgVector& argv, int first, std::vector<uint32_t>& values, int& bad);

// Character rendering of the low `unitBytes` bytes of `value`, least
// significant first: 20h..7Eh as themselves, others as ".".
std::string CharColumn(uint32_t value, uint32_t unitBytes);
inline char CharOf(uint32_t byte) {
    return (byte >= 0x20 && byte <= 0x7E) ? static_cast<char>(byte) : '.';
}

// Mask of a unit of `unitBytes` bytes (1, 2 or 4).
inline uint32_t UnitMask(uint32_t unitBytes) {
    return unitBytes >= 4 ? 0xFFFFFFFFu : ((1u << (8 * unitBytes)) - 1u);
}

// Single memory accesses chosen by the unit size.
uint32_t ReadMemoryUnit(uint32_t address, uint32_t unitBytes);
void WriteMemoryUnit(uint32_t address, uint32_t unitBytes, uint32_t value);

// Prints the four usage lines " <cmd>   tail", " <cmd>8  tail", ... of a help
// page (the last followed by a blank line). False when ESC ended the output.
bool PrintUsageLines(const std::string& letters, const char* tail);
// Prints every line of a help page on the OUT class. False on ESC.
bool PrintLines(const char* const* lines, std::size_t count);

}  // namespace regmem
