/*
 * Turns the words of a command line into unit sizes, addresses, lengths and data values, and gives
 * the commands their single memory accesses and help output. Nothing is kept here between calls:
 * the callers own the RangeState and these readers take it as const, so a command has to store its
 * new position itself. The suffix is handled first, because the unit size it yields is an input to
 * reading the end or length.
 */
#include "regmem/MemoryArgs.h"

#include <cctype>
#include <cstring>

#include "console/Log.h"
#include "hcl/Hcl.h"
#include "value/Helper.h"

namespace regmem {

// "D16" gives letters "D" and bits 16. "D12" sets hasSuffix but not suffixValid, since 12 is no
// multiple of 8, so callers can tell a bad suffix from a missing one.
CommandWord SplitCommandWord(const char* word) {
    CommandWord out;
    std::size_t n = 0;
    while (word[n] != '\0' && word[n] != ' ' && word[n] != '\t' &&
           !std::isdigit(static_cast<unsigned char>(word[n])))
        ++n;
    out.letters.assign(word, n);
    const char* rest = word + n;
    if (*rest == '\0') return out;
    out.hasSuffix = true;
    uint32_t bits = 0;
    if (!std::isdigit(static_cast<unsigned char>(*rest))) return out;
    if (!ReadNumberArg(rest, bits, 10)) return out;
    if (bits == 0 || bits % 8 != 0) return out;
    out.suffixValid = true;
    out.bits = bits;
    return out;
}

bool ApplyMemorySuffix(const CommandWord& word, uint32_t& unitBytes) {
    if (!word.hasSuffix) return true;
    if (!word.suffixValid) return false;
    // SplitCommandWord lets through any multiple of 8, so 24 or 64 has to be refused here.
    if (word.bits != 8 && word.bits != 16 && word.bits != 32) return false;
    unitBytes = word.bits / 8;
    return true;
}

static uint32_t ClampAddress(int64_t address) {
    if (address < 0) return 0;
    if (address > 0xFFFFFFFFll) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(address);
}

bool ReadStartAddress(const char* text, const RangeState& state, uint32_t& start) {
    if (text[0] == '\0') {
        start = ClampAddress(state.current);
        return true;
    }
    if (text[0] == '.') {
        // With current 0x200 and lastLength 0x100, "." gives 0x100, where the last range began,
        // and ".." gives 0.
        const int64_t back = text[1] == '.' ? 2 * state.lastLength : state.lastLength;
        start = ClampAddress(state.current - back);
        return true;
    }
    return ReadNumberArg(text, start);
}

bool ReadEndOrLength(const char* text, const RangeState& state, uint32_t start, uint32_t unitBytes,
                     uint64_t& length) {
    // A negative last length counts as 0; cast directly it would become a huge unsigned length.
    const uint64_t last = state.lastLength > 0 ? static_cast<uint64_t>(state.lastLength) : 0;
    return value::ReadEndOrLengthArg(text, last, start, unitBytes, length);
}

// One quoted text: every character up to the same quote or the end of the
// word, with backslash escapes; nothing may follow the closing quote.
static bool ReadText(const char* text, std::vector<uint32_t>& values) {
    // The closing quote may be missing. A backslash before an unlisted character yields that
    // character, so an escaped quote does not end the text.
    const char quote = text[0];
    std::size_t i = 1;
    for (; text[i] != '\0' && text[i] != quote; ++i) {
        char c = text[i];
        if (c == '\\' && text[i + 1] != '\0') {
            ++i;
            switch (text[i]) {
                case '0': c = 0; break;
                case 'a': c = 7; break;
                case 'b': c = 8; break;
                case 'n': c = 10; break;
                case 'r': c = 13; break;
                case 't': c = 9; break;
                default: c = text[i]; break;
            }
        }
        if (values.size() >= kMaxDataValues) return false;
        // Sign-extends the character: byte E9h becomes FFFFFFE9h, which WriteMemoryUnit later cuts
        // to the unit.
        values.push_back(static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))));
    }
    if (text[i] == quote && text[i + 1] != '\0') return false;
    return true;
}

// `bad` is set on failure alone, so callers preset it to 0 to tell a failure from an empty list.
bool ReadDataList(int argc, const ArgVector& argv, int first, std::vector<uint32_t>& values, int& bad) {
    values.clear();
    for (int n = first; n < argc && values.size() < kMaxDataValues; ++n) {
        const char* word = argv[n];
        bool ok;
        if (word[0] == '\'' || word[0] == '"') {
            ok = ReadText(word, values);
        } else {
            uint32_t v = 0;
            ok = ReadNumberArg(word, v);
            if (ok) values.push_back(v);
        }
        if (!ok) {
            bad = n;
            return false;
        }
    }
    return true;
}

std::string CharColumn(uint32_t value, uint32_t unitBytes) {
    std::string out;
    // 4241h with two bytes gives "AB", because the low byte 41h comes first.
    for (uint32_t b = 0; b < unitBytes && b < 4; ++b) out += CharOf((value >> (8 * b)) & 0xFF);
    return out;
}

namespace {
// Units of 1 and 2 bytes; anything else is a 32-bit access.
uint32_t UnitBits(uint32_t unitBytes) { return unitBytes == 1 || unitBytes == 2 ? 8 * unitBytes : 32; }
}  // namespace

uint32_t ReadMemoryUnit(uint32_t address, uint32_t unitBytes) { return seReadMemoryWidth(address, UnitBits(unitBytes)); }

void WriteMemoryUnit(uint32_t address, uint32_t unitBytes, uint32_t value) {
    seWriteMemoryWidth(address, UnitBits(unitBytes), value & UnitMask(unitBytes));
}

bool PrintUsageLines(const std::string& letters, const char* tail) {
    const int n = static_cast<int>(letters.size());
    const char* l = letters.c_str();
    // Width and precision are both the letter count, so exactly the letters are printed; && stops
    // at the first line that fails.
    return LogPrint(MSG_OUT, " %*.*s   %s\n", n, n, l, tail) && LogPrint(MSG_OUT, " %*.*s8  %s\n", n, n, l, tail) &&
           LogPrint(MSG_OUT, " %*.*s16 %s\n", n, n, l, tail) && LogPrint(MSG_OUT, " %*.*s32 %s\n\n", n, n, l, tail);
}

bool PrintLines(const char* const* lines, std::size_t count) {
    // Each line goes through "%s", so a percent sign in a help text is printed as it stands.
    for (std::size_t i = 0; i < count; ++i)
        if (!LogPrint(MSG_OUT, "%s", lines[i])) return false;
    return true;
}

}  // namespace regmem
