/*
 * Reads and writes chip registers by index: one at a time, repeatedly, as a block transfer or
 * through a PCI base address window. Each command parses its words into a RegisterState that
 * outlives the call, then moves values of 1, 2 or 4 bytes and prints them. The repeat commands
 * share one parser and take the strict memory suffix; the single-access commands accept more sizes
 * and narrow them with AccessBytes. The block fill builds its whole buffer before sending it, and
 * the block read fetches everything before listing, so stopping the output means something
 * different in each.
 */
#include "regmem/RegisterCommands.h"

#include <cctype>
#include <cstdio>
#include <iterator>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include "chipdef/ChipDef.h"
#include "console/Keyboard.h"
#include "console/Log.h"
#include "console/OutputState.h"
#include "hcl/Hcl.h"
#include "value/Helper.h"
#include "regmem/MemoryArgs.h"

namespace regmem {

namespace {

// The chip's registers are 16 bits wide.
constexpr uint32_t kDefaultRegisterBytes = 2;

// XFB and XRB replace a cycle count of 0 by these.
constexpr uint32_t kFillBurstForever = 0xFFFFF;
// At 16 bits this count needs 33,554,430 bytes, well below the block limit that follows.
constexpr uint32_t kRereadBurstForever = 0xFFFFFF;
// Block transfer buffers larger than this are refused as "No memory".
constexpr uint64_t kMaxBlockBytes = 256ull << 20;

const char* const kInvalidEntry = "Invalid entry";
const char* const kNoMemory = "No memory";

// What one call leaves for the next. The single-access commands use index and unitBytes; the
// repeat commands use cycles as well.
struct RegisterState {
    uint32_t index = 0;
    uint32_t unitBytes = kDefaultRegisterBytes;
    uint32_t cycles = 1;
};

RegisterState g_x;
// Shared by XF and XFB, as g_reread is by XR and XRB, so a unit size given to one becomes the
// default of the other.
RegisterState g_fill;
RegisterState g_reread;
RegisterState g_bar;

bool WantsHelp(int argc, const ArgVector& argv) { return argc > 1 && argv[1][0] == '?'; }
// Its result is LogPrint's, which the commands return as their own failure.
bool InvalidArgument() { return LogPrint(MSG_ERR, "ERROR: Invalid/missing argument.\n"); }
bool BadCommand(const ArgVector& argv) {
    return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid command.\n", argv[0]);
}

// Any unit size the suffix rule allows; 8-bit access for all but 16 and 32.
bool ApplyRegisterSuffix(const CommandWord& word, uint32_t& unitBytes) {
    if (!word.hasSuffix) return true;
    if (!word.suffixValid) return false;
    // A valid suffix is at least 8, so this is never 0. BAR24 gives 3 here, which AccessBytes
    // later turns into a 1-byte access.
    unitBytes = word.bits / 8;
    return true;
}
// Callers mask and print with this result rather than the remembered size, so that what is shown
// matches the access made.
uint32_t AccessBytes(uint32_t unitBytes) { return unitBytes == 2 || unitBytes == 4 ? unitBytes : 1; }

// A block buffer's unit `bytes` wide, least significant byte first (as the
// HCL's block calls take and give them).
void StoreUnit(uint8_t* at, uint32_t bytes, uint32_t value) {
    // 1234h in two bytes is stored as 34h, 12h.
    for (uint32_t i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t LoadUnit(const uint8_t* at, uint32_t bytes) {
    uint32_t value = 0;
    // Starts at the highest byte and shifts it up, undoing StoreUnit: 34h, 12h gives 1234h again.
    for (uint32_t i = bytes; i-- > 0;) value = value << 8 | at[i];
    return value;
}

// The HCL call takes a width in bits, hence the factor 8.
uint32_t ReadRegisterUnit(uint32_t index, uint32_t bytes) { return seReadRegWidth(index, 8 * AccessBytes(bytes)); }
void WriteRegisterUnit(uint32_t index, uint32_t bytes, uint32_t value) {
    // Masking drops the upper bits of a wider argument or of a sign-extended text character.
    seWriteRegWidth(index, 8 * AccessBytes(bytes), value & UnitMask(bytes));
}

// Binary digits of the unit; for 16 and 32 bits in groups of four joined by "-".
std::string BinaryGroups(uint32_t value, uint32_t bytes) {
    // The digits are asked for at the unit's full width, a multiple of four, so groups counted
    // from the left match the hex digits: 1234h gives 0001-0010-0011-0100.
    const std::string digits = FormatNumber(value, 2, static_cast<int>(8 * bytes));
    if (bytes == 1) return digits;
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && i % 4 == 0) out += '-';
        out += digits[i];
    }
    return out;
}

// "> value  binary b decimal" after a "[index]" or "BARn [index]" prefix.
bool PrintReadValue(const std::string& prefix, uint32_t index, uint32_t value, uint32_t bytes) {
    // Masked once here so that the hex, binary and decimal columns agree. A 16-bit 00FFh at index
    // 10h prints as "[10] > 00FF  0000-0000-1111-1111b 255t".
    value &= UnitMask(bytes);
    const std::string bin = BinaryGroups(value, bytes);
    if (bytes == 2)
        return LogPrint(MSG_SET, "%s[%02X] > %04X  %sb %3ut\n", prefix.c_str(), index, value, bin.c_str(), value);
    if (bytes == 4)
        return LogPrint(MSG_SET, "%s[%02X] > %08lX  %sb %lut\n", prefix.c_str(), index,
                        static_cast<unsigned long>(value), bin.c_str(), static_cast<unsigned long>(value));
    return LogPrint(MSG_SET, "%s[%02X] > %02X  %sb %3ut\n", prefix.c_str(), index, value, bin.c_str(), value);
}

// Prints the value as it is passed; the callers mask it to the unit beforehand.
bool PrintWrittenValue(const std::string& prefix, uint32_t index, uint32_t value, uint32_t bytes) {
    if (bytes == 2) return LogPrint(MSG_SET, "%s[%02X] < %04X\n", prefix.c_str(), index, value);
    if (bytes == 4)
        return LogPrint(MSG_SET, "%s[%02X] < %08lX\n", prefix.c_str(), index, static_cast<unsigned long>(value));
    return LogPrint(MSG_SET, "%s[%02X] < %02X\n", prefix.c_str(), index, value);
}

bool RegisterHelp() {
    static const char* const kText[] = {
        "\n", " XA\n", " XB\n", " X8  [Index [Data]]\n", " X16 [Index [Data]]\n", " X32 [Index [Data]]\n", "\n",
        " Read/write to registers.\n",
        " A       - Display all registers.\n",
        " B       - Display all registers in a brief format.\n",
        " 8|16|32 - Unit size (8-bit|16-bit|32-bit). If the number is missing, this\n",
        "           command will use whatever unit size you used in your last\n",
        "           Register command (default:8-bit).\n",
        " Index   - The register index. If there is no index, the Register command\n",
        "           will read from the Index used in your last Register command.\n",
        " Data    - Value to write to REG[Index].\n",
    };
    return PrintLines(kText, std::size(kText));
}

bool FillHelp(const std::string& letters) {
    static const char* const kText[] = {
        " Fills register with the given data.\n",
        " 8|16|32 - Unit size (8-bit|16-bit|32-bit). If the number is missing, this\n",
        "           command will use whatever unit size you used in your last Reg\n",
        "           Fill command (default:8-bit).\n",
        " Index   - The register index (hex).\n",
        " Cycles  - Number of cycles to repeat data pattern (hex).\n",
        "           To cycle forever, set Cycles to 0.\n",
        " Data#   - The values to fill memory with. If multiple values are given,\n",
        "           then the pattern will repeat through memory. Values can be\n",
        "           combinations of 'text' or numbers (BINi, OCTo, DECt, HEXh).\n",
    };
    return LogPrint(MSG_OUT, "\n") && PrintUsageLines(letters, "Index Cycles Data1 [Data2 Data3 Data4 ...]") &&
           PrintLines(kText, std::size(kText));
}

bool RereadHelp(const std::string& letters) {
    static const char* const kText[] = {
        " Read specified register for specified amount of times.\n",
        " 8|16|32 - Unit size (8-bit|16-bit|32-bit). If the number is missing, this\n"
        "           command will use whatever unit size you used in your last register\n"
        "           read command (default:8-bit).\n"
        " Index   - The register index (hex).\n"
        " Cycles  - Number of cycles to repeat data pattern (hex).\n"
        "           To cycle forever, set Cycles to 0.\n",
    };
    return LogPrint(MSG_OUT, "\n") && PrintUsageLines(letters, "Index [Cycles]") && PrintLines(kText, std::size(kText));
}

bool BarHelp() {
    static const char* const kText[] = {
        "\n", " BAR8  n [Index [Data]]\n", " BAR16 n [Index [Data]]\n", " BAR32 n [Index [Data]]\n", "\n",
        " Read/write to registers through PCI BAR (Base Address Register).\n",
        " 8|16|32 - Unit size (8-bit|16-bit|32-bit). If the number is missing, this\n",
        "           command will use whatever unit size you used in your last\n",
        "           Bar command (default:8-bit).\n",
        " n       - PCI base address register where n=0..5.\n",
        " Index   - The register index. If there is no index, the Bar command\n",
        "           will read from the Index used in your last Bar command.\n",
        " Data    - Value to write to register.\n",
    };
    return PrintLines(kText, std::size(kText));
}

// XA (full, per category) and XB (brief) listings of the chip's registers.
bool ListRegisters(bool full) {
    ChipDef& chip = chipdef::TheChipDef();
    // Reserved registers are left out of the listing unless this chip definition value is
    // non-zero.
    const bool showReserved = chip.GetValue("qlmlocal") != 0;
    const int indexWidth = chip.GetIndexWidth();
    int item = 0;
    const char* keyName = nullptr;
    const char* name = nullptr;
    for (int c = 0; chip.GetCategory(c, keyName, name); ++c) {
        if (full) {
            if (!LogPrint(MSG_OUT, "\n%s Registers\n", name ? name : "")) return false;
            // The full listing starts a new grid under each heading. The brief one lets the count
            // run on, so its lines of eight continue across categories.
            item = 0;
        }
        uint32_t index = 0;
        // Every category goes through the whole register list again and picks its own, so
        // registers come out grouped by category and, inside a group, in list order.
        for (int n = 0; chip.GetRegisterAt(false, n, index); ++n) {
            if (!chip.RegisterExists(index, false)) continue;
            const char* category = chip.GetRegisterCategory(index, false);
            // A register without a category, or a category without a key, matches nothing and is
            // not listed.
            if (!category || !keyName || !EqualNoCase(category, keyName)) continue;
            // Filtered before the read below, so write-only registers are never read by a listing.
            if (chip.IsRegisterWriteOnly(index, false)) continue;
            if (chip.IsRegisterReserved(index, false) && !showReserved) continue;
            const uint32_t value = chip.ReadRegister(index, false);
            // Printed in front of an item rather than after it: nothing before the first, a line
            // break before items 8, 16 and so on, otherwise a blank. No line ends with a stray
            // separator.
            const char* separator = item == 0 ? "" : item % 8 == 0 ? "\n" : " ";
            if (!LogPrint(MSG_OUT, "%s%0*lX=%0*lX", separator, indexWidth, static_cast<unsigned long>(index),
                          chip.GetValueWidth(index, false), static_cast<unsigned long>(value)))
                return false;
            ++item;
        }
        if (full && !LogPrint(MSG_OUT, "\n")) return false;
    }
    // The full listing has already ended its last line inside the loop; the brief one still needs
    // its newline.
    return full || LogPrint(MSG_OUT, "\n");
}

// Index, suffix and cycle count of XF, XFB, XR and XRB, stored into `state`
// as each is found valid.
bool ReadIndexSuffixCycles(int argc, const ArgVector& argv, RegisterState& state, const char* cycleError) {
    // Needs at least argv[1], which the callers check through argc. `cycleError` is a format with
    // one "%s" for the rejected count. As each part is stored at once, a bad count still leaves
    // the new index and unit size remembered.
    uint32_t index = 0;
    if (!ReadNumberArg(argv[1], index))
        return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid register index.\n", argv[1]);
    state.index = index;
    if (!ApplyMemorySuffix(SplitCommandWord(argv[0]), state.unitBytes)) return BadCommand(argv);
    // Without a count the remembered one stays, 1 at start-up. This matters to XR and XRB, because
    // the fill commands insist on a count.
    if (argc > 2) {
        uint32_t cycles = 0;
        if (!ReadNumberArg(argv[2], cycles)) return LogPrint(MSG_ERR, cycleError, argv[2]);
        state.cycles = cycles;
    }
    return true;
}

// One format for each unit size, with a leading blank so that the values can be appended one after
// another.
const char* FillItemFormat(uint32_t bytes) { return bytes == 1 ? " %02X" : bytes == 2 ? " %04X" : " %08lX"; }

// Whether XFB or XRB stops early: a key pressed on the terminal stops it
// (the key is left unread). From a pipe or a file a given count is done in
// full and a run "for ever" (count 0) stops at the next command line.
bool StopOnKey(bool forever) { return console::CheckLoopKey(forever) != console::LoopKey::None; }

// XF and XR look at no key: a run "for ever" goes on until interrupted. From
// a pipe or a file it stops at the next command line (or the end of input),
// which is left whole.
bool NobodyToStop() { return console::CheckLoopKey(true) == console::LoopKey::Stop; }

}  // namespace

void ResetRegisterCommandState() {
    g_x = RegisterState{};
    g_fill = RegisterState{};
    g_reread = RegisterState{};
    g_bar = RegisterState{};
}

bool CmdRegister(int argc, ArgVector& argv, Value&) {
    if (WantsHelp(argc, argv)) return RegisterHelp();
    const char* word = argv[0];
    // The test guards against an empty command word, whose second character would lie past its
    // end.
    const char second = word[0] ? word[1] : '\0';
    // The listings need the bare two-letter word: with an argument or a further letter, the test
    // below rejects it.
    if (argc == 1 && (second == 'a' || second == 'b' || second == 'A' || second == 'B') && word[2] == '\0')
        return ListRegisters(second == 'a' || second == 'A');
    // Only the first suffix digit is judged here; whether the complete number is usable is left to
    // ApplyRegisterSuffix.
    if (second != '\0' && second != '1' && second != '3' && second != '8') return InvalidArgument();
    // Works on a copy, so a failing command does not change the index that a plain X uses.
    uint32_t index = g_x.index;
    if (argc > 1) {
        if (!ReadNumberArg(argv[1], index)) return InvalidArgument();
        // Giving an index sets the size back to 16 bits before the suffix is applied. After X32,
        // "X 10" is therefore a 16-bit access, while a plain X keeps 32 bits.
        g_x.unitBytes = kDefaultRegisterBytes;
    }
    if (!ApplyRegisterSuffix(SplitCommandWord(word), g_x.unitBytes)) return InvalidArgument();
    const uint32_t bytes = AccessBytes(g_x.unitBytes);
    bool ok;
    if (argc > 2) {
        uint32_t data = 0;
        // Parsed before the register is touched, so invalid data causes no access.
        if (!ReadNumberArg(argv[2], data)) return InvalidArgument();
        // Masked ahead of both calls so that the printed value is the one written.
        data &= UnitMask(bytes);
        WriteRegisterUnit(index, bytes, data);
        ok = PrintWrittenValue("", index, data, bytes);
    } else {
        ok = PrintReadValue("", index, ReadRegisterUnit(index, bytes), bytes);
    }
    if (!ok) return false;
    // Kept only after the output succeeded; ESC during the print leaves the former index in place,
    // though the access has been made.
    g_x.index = index;
    return true;
}

bool CmdRegisterFill(int argc, ArgVector& argv, Value&) {
    if (WantsHelp(argc, argv)) return FillHelp(SplitCommandWord(argv[0]).letters);
    if (argc < 4) return LogPrint(MSG_ERR, "ERROR: Not enough arguments.\n");
    if (!ReadIndexSuffixCycles(argc, argv, g_fill, "ERROR: '%s' isn't a valid length.\n")) return false;
    std::vector<uint32_t> data;
    int bad = 0;
    // A list of empty texts holds no value to write: refused as F refuses it.
    if (!ReadDataList(argc, argv, 3, data, bad) || data.empty())
        return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid data parameter.\n", argv[data.empty() && bad == 0 ? 3 : bad]);
    // The last point at which ESC prevents all writes; the output result inside the loop is not
    // examined.
    if (!LogPrint(MSG_SET, "\n")) return false;
    const uint32_t bytes = g_fill.unitBytes;
    const uint32_t index = g_fill.index;
    const uint32_t cycles = g_fill.cycles;
    // The 64-bit counter lets a count of FFFFFFFFh finish, since a 32-bit one could never exceed
    // it. Count 0 makes the first test true for ever.
    for (uint64_t cycle = 1; cycles == 0 || cycle <= cycles; ++cycle) {
        std::string line;
        char item[64];
        // The leading "\r" puts each cycle over the previous one on a terminal, so the display
        // stays on one line.
        std::snprintf(item, sizeof item, "\rCycle:%08lX   REG[%04lX] <", static_cast<unsigned long>(cycle & 0xFFFFFFFFu),
                      static_cast<unsigned long>(index));
        line += item;
        // All values go to the same register, one after another: 3 cycles of two values make 6
        // writes. `v` is a copy, so masking leaves the list as it is for the next cycle.
        for (uint32_t v : data) {
            v &= UnitMask(bytes);
            WriteRegisterUnit(index, bytes, v);
            std::snprintf(item, sizeof item, FillItemFormat(bytes), static_cast<unsigned long>(v));
            line += item;
        }
        LogPrint(MSG_SET, "%s", line.c_str());
        // Asked once in 256 cycles and only for an endless run, so a given count is completed.
        if (cycles == 0 && cycle % 256 == 0 && NobodyToStop()) break;
    }
    LogPrint(MSG_SET, "\n");
    return true;
}

bool CmdRegisterFillBurst(int argc, ArgVector& argv, Value&) {
    if (WantsHelp(argc, argv)) return FillHelp(SplitCommandWord(argv[0]).letters);
    if (argc < 4) return LogPrint(MSG_ERR, "ERROR: Not enough arguments.\n");
    if (!ReadIndexSuffixCycles(argc, argv, g_fill, "ERROR: '%s' isn't a valid cycle count.\n")) return false;
    std::vector<uint32_t> data;
    int bad = 0;
    if (!ReadDataList(argc, argv, 3, data, bad) || data.empty())
        return LogPrint(MSG_ERR, "ERROR: %s '%s'\n", kInvalidEntry, argv[data.empty() && bad == 0 ? 3 : bad]);
    // Has to be noted before the count is replaced, because StopOnKey treats endless runs
    // differently.
    const bool forever = g_fill.cycles == 0;
    if (forever) g_fill.cycles = kFillBurstForever;
    const uint32_t bytes = g_fill.unitBytes;
    const uint32_t index = g_fill.index;
    // Widened before multiplying: 128 values times a large count would not fit in 32 bits.
    const uint64_t units = static_cast<uint64_t>(data.size()) * g_fill.cycles;
    // The limit is checked in bytes. An endless fill with 128 values of 16 bits needs 268,435,200
    // bytes and just fits under 268,435,456; the same at 32 bits is refused. The limit also keeps
    // the unit count small enough for the 32-bit argument of the block call.
    if (units * bytes > kMaxBlockBytes) return LogPrint(MSG_ERR, "ERROR: %s\n", kNoMemory);
    // The nothrow form yields null on failure, so a lack of memory ends in the same message as the
    // limit above.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[units * bytes]);
    if (!buffer) return LogPrint(MSG_ERR, "ERROR: %s\n", kNoMemory);
    if (!LogPrint(MSG_SET, "\n")) return false;
    uint64_t filled = 0;  // units built; only these reach the chip
    for (uint64_t cycle = 1; cycle <= g_fill.cycles; ++cycle) {
        std::string line;
        char item[64];
        std::snprintf(item, sizeof item, "\rCycle:%08lX   REG[%04X] <", static_cast<unsigned long>(cycle), index);
        line += item;
        for (uint32_t v : data) {
            v &= UnitMask(bytes);
            // `filled` counts units, so the offset is scaled by the unit size: unit 3 at 16 bits
            // goes to byte 6.
            StoreUnit(buffer.get() + filled * bytes, bytes, v);
            ++filled;
            std::snprintf(item, sizeof item, bytes == 1 ? " %02X" : bytes == 2 ? " %04X" : " %08X", v);
            line += item;
        }
        line += "\n";
        if (!LogPrint(MSG_SET, "%s", line.c_str())) return false;  // ESC: nothing is sent
        // A key ends the building but not the command: stopping after cycle 256 with two values
        // still sends the 512 units built so far. ESC in the print above sends none.
        if (cycle % 256 == 0 && StopOnKey(forever)) break;
    }
    seBurstWriteRegWidth(index, 8 * bytes, buffer.get(), static_cast<uint32_t>(filled));
    return true;
}

bool CmdRegisterReread(int argc, ArgVector& argv, Value&) {
    if (WantsHelp(argc, argv)) return RereadHelp(SplitCommandWord(argv[0]).letters);
    if (argc < 2) return LogPrint(MSG_ERR, "ERROR: Not enough arguments.\n");
    if (!ReadIndexSuffixCycles(argc, argv, g_reread, "ERROR: '%s' isn't a valid length.\n")) return false;
    const uint32_t bytes = g_reread.unitBytes;
    const uint32_t index = g_reread.index;
    const uint32_t cycles = g_reread.cycles;
    // The listing is made only when this output class reaches the console; otherwise the reads are
    // done silently.
    if (console::EffectiveConsoleMask() & MSG_OUT) {
        // Each value is read and printed in turn, so ESC in the output also ends the reading.
        for (uint64_t i = 1; cycles == 0 || i <= cycles; ++i) {
            const uint32_t value = ReadRegisterUnit(index, bytes);
            if (!LogPrint(MSG_SET, "\n%10u: REG[%04Xh]=%2Xh", static_cast<unsigned>(i), index, value)) return false;
            if (cycles == 0 && i % 256 == 0 && NobodyToStop()) break;
        }
    } else {
        // Nothing in the silent loop could end an endless run, so count 0 becomes a single read
        // here.
        const uint64_t times = cycles == 0 ? 1 : cycles;
        for (uint64_t i = 0; i < times; ++i) ReadRegisterUnit(index, bytes);
    }
    LogPrint(MSG_SET, "\n");
    return true;
}

bool CmdRegisterRereadBurst(int argc, ArgVector& argv, Value&) {
    if (WantsHelp(argc, argv)) return RereadHelp(SplitCommandWord(argv[0]).letters);
    if (argc < 2) return LogPrint(MSG_ERR, "ERROR: Not enough arguments.\n");
    if (!ReadIndexSuffixCycles(argc, argv, g_reread, "ERROR: '%s' isn't a valid cycle count.\n")) return false;
    const bool forever = g_reread.cycles == 0;
    // The replacement is stored, so a later XR or XRB without a count repeats this number instead
    // of running endlessly.
    if (forever) g_reread.cycles = kRereadBurstForever;
    const uint32_t bytes = g_reread.unitBytes;
    const uint32_t index = g_reread.index;
    const uint32_t count = g_reread.cycles;
    const uint64_t size = static_cast<uint64_t>(count) * bytes;
    // A size over the limit gives null without trying to allocate, so both cases share the error
    // path below.
    std::unique_ptr<uint8_t[]> buffer(size <= kMaxBlockBytes ? new (std::nothrow) uint8_t[size] : nullptr);
    if (!buffer) {
        LogPrint(MSG_SET, "\n");
        return LogPrint(MSG_ERR, "ERROR: %s\n", kNoMemory);
    }
    // The whole block is read here, before any line is shown; ending the listing later does not
    // shorten the transfer.
    seBurstReadRegWidth(index, 8 * bytes, buffer.get(), count);
    if (bytes == 4) {
        // The HCL refuses 32-bit block reads (and says so): nothing was read to show.
        LogPrint(MSG_SET, "\n");
        return false;
    }
    if (console::EffectiveConsoleMask() & MSG_OUT) {
        for (uint32_t i = 0; i < count; ++i) {
            const unsigned long number = static_cast<unsigned long>(i) + 1;
            // The index is widened before it is scaled to a byte offset. LoadUnit rebuilds the
            // value whatever the byte order of the host.
            const uint32_t value = LoadUnit(buffer.get() + uint64_t{i} * bytes, bytes);
            const bool ok = bytes == 1 ? LogPrint(MSG_SET, "\n%8lX: REG[%04X]=%02X", number, index, value)
                                       : LogPrint(MSG_SET, "\n%8lX: REG[%04X]=%04X", number, index, value);
            if (!ok) return false;
            // Ends the listing alone, checked after every 256 lines; the command still finishes
            // with success.
            if (number % 256 == 0 && StopOnKey(forever)) break;
        }
    }
    LogPrint(MSG_SET, "\n");
    return true;
}

// True when `text` is a number literal whose digits say more than 32 bits
// hold (it would wrap to a small number and pass a range check).
static bool LiteralOverflows(const char* text, int defaultRadix) {
    uint32_t ignored = 0;
    int radix = defaultRadix;
    // Text that is no number is not an overflow. The radix comes back from the parser because a
    // radix letter may override the default.
    if (!ParseNumber(text, defaultRadix, &ignored, &radix)) return false;
    uint64_t value = 0;
    for (const char* p = text; *p; ++p) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else continue;  // "_" and the radix letter
        if (digit >= radix) continue;  // a radix letter that is also a digit ("...h", "...i")
        value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
        // For "4294967297" in decimal the last digit takes the value past 32 bits, where a wrapped
        // result would be 1 and look like a valid window. Returning at once also keeps the 64-bit
        // sum from overflowing on long digit strings.
        if (value > 0xFFFFFFFFull) return true;
    }
    return false;
}

bool CmdBar(int argc, ArgVector& argv, Value&) {
    if (WantsHelp(argc, argv)) return BarHelp();
    uint32_t window = 0;
    // The argument count is tested first so that argv[1] exists. The window number is decimal by
    // default and must be 0 to 5; the overflow test catches literals that would wrap into that
    // range.
    if (argc < 2 || !ReadNumberArg(argv[1], window, 10) || window > 5 || LiteralOverflows(argv[1], 10))
        return InvalidArgument();
    uint32_t index = g_bar.index;
    if (argc > 2) {
        if (!ReadNumberArg(argv[2], index)) return InvalidArgument();
        // As with X, an index brings back the 16-bit size unless a suffix overrides it; "BAR n"
        // alone uses the remembered index and size.
        g_bar.unitBytes = kDefaultRegisterBytes;
    }
    if (!ApplyRegisterSuffix(SplitCommandWord(argv[0]), g_bar.unitBytes)) return InvalidArgument();
    const uint32_t bytes = AccessBytes(g_bar.unitBytes);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "BAR%d ", static_cast<int>(window));
    bool ok;
    if (argc > 3) {
        uint32_t data = 0;
        if (!ReadNumberArg(argv[3], data)) return InvalidArgument();
        data &= UnitMask(bytes);
        // The raw calls take the size in bytes, unlike the register calls above, which take bits.
        seWriteRaw(window, index, bytes, data);
        ok = PrintWrittenValue(prefix, index, data, bytes);
    } else {
        ok = PrintReadValue(prefix, index, seReadRaw(window, index, bytes), bytes);
    }
    // Stored whatever the print returned, unlike in CmdRegister: after ESC the new index is still
    // the one the next BAR uses.
    g_bar.index = index;
    return ok;
}

}  // namespace regmem
