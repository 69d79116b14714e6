/*
 * Runs the memory commands: each one parses its words with the MemoryArgs readers, accesses memory
 * unit by unit and prints through LogPrint. Every command has its own RangeState, whose unit size
 * changes as soon as a valid suffix is read, while D, F, S and W store position and length after
 * the work is done. They leave `current` just past the range and `lastLength` as its size, so that
 * an empty start continues and "." goes back to where the last range began. A false result from
 * LogPrint ends the command, and the error helpers pass that result on as the command's own.
 */
#include "regmem/MemoryCommands.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "console/Keyboard.h"
#include "console/Log.h"
#include "value/Helper.h"
#include "regmem/MemoryArgs.h"

namespace regmem {

namespace {

// The fields are current address, last length and unit size. The last length of 0x100 is what a
// first D hands to the end-or-length reader.
RangeState g_dump{0, 0x100, 1};
RangeState g_fill{0, 0, 2};
RangeState g_read{0, 0, 1};  // `current` is the last address read
RangeState g_search{0, 0, 1};
RangeState g_write{0, 0, 1};

// Each format stops after the opening quote; PrintValueLine adds the characters and the closing
// quote in a second print.
const char* kValueLine[] = {"%08lX:  %02lX  '", "%08lX:  %04lX  '", "%08lX:  %08lX  '"};

const char* ValueFormat(uint32_t unitBytes) {
    return unitBytes == 1 ? kValueLine[0] : unitBytes == 2 ? kValueLine[1] : kValueLine[2];
}

// Returns what LogPrint returns. ReadRange hands this on as its failure, so the callers depend on
// an MSG_ERR print giving false; the helpers below work the same way.
bool BadCommand(const ArgVector& argv) {
    return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid command.\n", argv[0]);
}
bool BadStart(const char* text) { return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid start address.\n", text); }
bool BadEnd(const char* text) {
    return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid end address or length.\n", text);
}
bool BadData(const char* text) { return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid data parameter.\n", text); }

// Looks at the first character of the first argument. The commands ask this before parsing
// anything else, so a help request changes no remembered state.
bool WantsHelp(int argc, const ArgVector& argv) { return argc > 1 && argv[1][0] == '?'; }

// One "address:  value  'chars'" line, ending with `tail`.
bool PrintValueLine(uint32_t address, uint32_t value, uint32_t unitBytes, const char* tail) {
    return LogPrint(MSG_OUT, ValueFormat(unitBytes), static_cast<unsigned long>(address),
                    static_cast<unsigned long>(value)) &&
           LogPrint(MSG_OUT, "%s'%s", CharColumn(value & UnitMask(unitBytes), unitBytes).c_str(), tail);
}

// Suffix, StartAddr and EndAddr|Len of D, F and S. On an error the unit size
// of a valid suffix and a valid start stay remembered.
bool ReadRange(int argc, const ArgVector& argv, RangeState& state, uint32_t& start, uint64_t& length) {
    // The suffix has to come first: the unit size it stores is passed to ReadEndOrLength below.
    if (!ApplyMemorySuffix(SplitCommandWord(argv[0]), state.unitBytes)) return BadCommand(argv);
    const char* startText = argc > 1 ? argv[1] : "";
    if (!ReadStartAddress(startText, state, start)) return BadStart(startText);
    const char* endText = argc > 2 ? argv[2] : "";
    if (!ReadEndOrLength(endText, state, start, state.unitBytes, length)) {
        // Only the start is kept after a bad end; `lastLength` still describes the last finished
        // range. On success neither is touched here, because the calling command stores them once
        // its work is done.
        state.current = start;
        return BadEnd(endText);
    }
    return true;
}

// The command letters come from the word as typed, so the usage lines show the name the user
// entered.
bool DumpHelp(const std::string& letters) {
    static const char* const kText[] = {
        " Shows a memory dump starting at StartAddr.\n",
        " 8|16|32     - Unit size (8-bit|16-bit|32-bit). If the number is missing, this\n",
        "               command will use whatever unit size you used in your last Dump\n",
        "               command (default:8-bit).\n",
        " StartAddr   - The starting address to read data from. If you use a period (.),\n",
        "               it will use the same address you gave in your last Dump command.\n",
        " EndAddr|Len - Determines where to stop dumping. If this term starts with 'L',\n",
        "               then the number that follows represents Len, for instance, 'L8'\n",
        "               (length=8). Otherwise, the number represents EndAddr.\n",
    };
    return LogPrint(MSG_OUT, "\n") && PrintUsageLines(letters, "[StartAddr [EndAddr|Len]]") &&
           PrintLines(kText, std::size(kText));
}

bool FillHelp(const std::string& letters) {
    static const char* const kText[] = {
        " Fills window with the given data using the current color format.\n",
        " 8|16|32     - Unit size (8|16|32-bit). If not given, it will use the most\n",
        "               recent specified value (default:8-bit).\n",
        " StartAddr   - The starting address to write data to (hex). If dot(.) is given,\n",
        "               it will use the most recent specified value.\n",
        " EndAddr|Len - The end address to write data to (hex). If this begins with 'L'\n",
        "               then the number that follows is a length, example 'L8' (Len=8).\n",
        "               If dot(.) is given, it will use the most recent specified value.\n",
        " Data#       - The values to fill memory with. If multiple values are given,\n",
        "               then the pattern will repeat through memory. Values can be\n",
        "               combinations of 'text' or numbers (BINi, OCTo, DECt, HEXh).\n",
    };
    return LogPrint(MSG_OUT, "\n") && PrintUsageLines(letters, "StartAddr EndAddr|Len Data1 [Data2 Data3 Data4 ...]") &&
           PrintLines(kText, std::size(kText));
}

bool ReadHelp(const std::string& letters) {
    static const char* const kText[] = {
        " Reads memory at the Addr locations given.\n",
        " 8|16|32 - Unit size (8-bit|16-bit|32-bit). If the number is missing, this\n",
        "           command will use whatever unit size you used in your last Read\n",
        "           command (default:8-bit).\n",
        " Addr#   - The address to read data from. Multiple addresses can be given.\n",
    };
    return LogPrint(MSG_OUT, "\n") && PrintUsageLines(letters, "[Addr1 Addr2 Addr3 ...]") &&
           PrintLines(kText, std::size(kText));
}

bool SearchHelp(const std::string& letters) {
    static const char* const kText[] = {
        " Search memory for the given data.\n",
        " 8|16|32     - Unit size (8-bit|16-bit|32-bit). If the number is missing, this\n",
        "               command will use whatever unit size you used in your last\n",
        "               Search command (default:8-bit).\n",
        " StartAddr   - The starting address to start the search from. If you use a\n",
        "               period (.), it will use the same start address you gave in your\n",
        "               last Search command.\n",
        " EndAddr|Len - Determines where to stop searching. If this term starts with\n",
        "               'L', then the number that follows represents Len, for instance,\n",
        "               'L8' (length=8). Otherwise, the number represents EndAddr. If\n",
        "               you use a period (.), it will use the last EndAddr|Len you gave\n",
        "               in your last Search command.\n",
        " Data#       - The values to search memory for. If multiple values are\n",
        "               permitted. Values can be combinations of 'text' or numbers\n",
        "               (BINi, OCTo, DECt, HEXh).\n",
    };
    return LogPrint(MSG_OUT, "\n") && PrintUsageLines(letters, "StartAddr EndAddr|Len Data1 [Data2 Data3 Data4 ...]") &&
           PrintLines(kText, std::size(kText));
}

bool WriteHelp(const std::string& letters) {
    static const char* const kText[] = {
        " Writes the given Data sequence to memory starting at StartAddr location.\n",
        " 8|16|32   - Unit size (8-bit|16-bit|32-bit). If the number is missing, this\n",
        "             command will use whatever unit size you used in your last Write\n",
        "             command (default:8-bit).\n",
        " StartAddr - The starting address to write data to. If you use a period (.),\n",
        "             it will use the same address you gave in your last Write command.\n",
        " Data#     - Values to write to memory. If no Data is given, then this\n",
        "             function will prompt the user in a MODIFY mode. This mode will\n",
        "             prompt the user showing the address and it's current Data, and\n",
        "             ask for new Data. While in this mode, the user can type in the\n",
        "             following:\n",
        "             --Hex digits        - new value\n",
        "             --ENTER,SPACE       - move to next memory location (if no Data\n",
        "                                   value is given, no change is made)\n",
        "             --MINUS             - move to previous memory location\n",
        "             --Q,PERIOD,anything - leaves MODIFY mode.\n",
    };
    return LogPrint(MSG_OUT, "\n") && PrintUsageLines(letters, "[StartAddr [Data1 Data2 Data3 Data4 ...]]") &&
           PrintLines(kText, std::size(kText));
}

// Digits one MODIFY entry keeps: a 32-bit value. Further digits ring the bell.
constexpr std::size_t kModifyDigits = 8;

// MODIFY mode of W. Returns false when ESC ended an output line.
bool ModifyMode(uint32_t start, RangeState& state) {
    // `r` counts units from `start` and goes negative when the user walks back. With start 0x100
    // and 16-bit units, two steps forward give r = 2 and address 0x104.
    const uint32_t unit = state.unitBytes;
    int64_t r = 0;
    for (;;) {
        // The sum is formed in 64 bits and then cut to 32, so one byte step back from address 0
        // reads FFFFFFFFh, while the stored state keeps the true value -1.
        const uint32_t address = static_cast<uint32_t>(static_cast<int64_t>(start) + r * unit);
        // Memory is read afresh for every prompt, so coming back to an address shows what it holds
        // now.
        const uint32_t value = ReadMemoryUnit(address, unit);
        if (!PrintValueLine(address, value, unit, ">")) {
            // Stores the walk as a range: ending at 0x104 after starting at 0x100 leaves
            // lastLength 4, and a later "." gives 0x100 again. The normal exit below does the
            // same.
            state.lastLength = r * unit;
            state.current = static_cast<int64_t>(start) + state.lastLength;
            return false;
        }
        std::string typed;
        int move = 0;  // +1 next, -1 previous, 0 leave
        for (;;) {
            const int key = console::GetKey();
            // The range test comes first because isxdigit is defined only for unsigned char values
            // and EOF, and GetKey can return codes outside them.
            if (key >= 0 && key < 128 && std::isxdigit(key)) {
                if (typed.size() < kModifyDigits) {
                    typed += static_cast<char>(key);
                    LogPrint(MSG_OUT, "%c", key);
                } else {
                    LogPrint(MSG_OUT, "\a");
                }
            } else if (key == 8) {
                if (!typed.empty()) {
                    typed.pop_back();
                    // Steps back, overwrites the digit with a blank and steps back again, keeping
                    // the screen in line with `typed`.
                    LogPrint(MSG_OUT, "\b \b");
                }
            } else if (key == '\r' || key == '\n' || key == '\t' || key == ' ') {
                // Tab moves on just as ENTER and SPACE do.
                move = 1;
                break;
            } else if (key == '-') {
                LogPrint(MSG_OUT, "-");
                move = -1;
                break;
            } else if (key == '.' || key == 'Q' || key == 'q') {
                // `move` stays 0 here, which means leave; digits typed before it are dropped.
                LogPrint(MSG_OUT, "%c", key);
                break;
            } else if (key == console::KEY_ESC) {
                // ESC (also what an ended input gives) leaves as well.
                break;
            } else {
                // Without this read the second half of an extended key would be taken as an entry
                // of its own on the next pass.
                if (console::IsKeyPrefix(key)) console::GetKey();  // the second half of an extended key
                LogPrint(MSG_OUT, "\a");
            }
        }
        const bool lineOk = LogPrint(MSG_OUT, "\n");
        // Runs before `lineOk` is tested, so an entry the user has confirmed is written even if
        // ESC ended the newline. Going back with "-" writes too. An entry wider than the unit is
        // cut to its low bits: "1234" stores 34h in 8-bit mode.
        if (move != 0 && !typed.empty()) WriteMemoryUnit(address, unit, value::TextToNumber(typed, 16));
        if (move == 0 || !lineOk) {
            state.lastLength = r * unit;
            state.current = static_cast<int64_t>(start) + state.lastLength;
            return lineOk;
        }
        r += move;
    }
}

}  // namespace

// Repeats the initial values of the globals above; a default changed in one place has to be
// changed in the other.
void ResetMemoryCommandState() {
    g_dump = RangeState{0, 0x100, 1};
    g_fill = RangeState{0, 0, 2};
    g_read = RangeState{0, 0, 1};
    g_search = RangeState{0, 0, 1};
    g_write = RangeState{0, 0, 1};
}

bool CmdDump(int argc, ArgVector& argv, Value&) {
    if (WantsHelp(argc, argv)) return DumpHelp(SplitCommandWord(argv[0]).letters);
    uint32_t start = 0;
    uint64_t length = 0;
    if (!ReadRange(argc, argv, g_dump, start, length)) return false;
    // Signed, because the range test below needs the negative of the unit size.
    const int unit = static_cast<int>(g_dump.unitBytes);
    const int64_t len = static_cast<int64_t>(length);
    // Kept in 64 bits, as is `line`, so a dump reaching the top of the address range has an end of
    // 100000000h and the loop can finish; a 32-bit counter would wrap to 0.
    const uint64_t end = static_cast<uint64_t>(start) + length;
    for (uint64_t line = start & ~static_cast<uint64_t>(15); line < end; line += 16) {
        uint8_t bytes[16] = {};
        bool shown[16] = {};  // bytes of the units read on this line
        std::string text;
        char item[16];
        std::snprintf(item, sizeof item, "%08lX:  ", static_cast<unsigned long>(line & 0xFFFFFFFFu));
        text += item;
        for (int p = 0; p < 16; p += unit) {
            if (p == 8) text += ' ';
            // Offset of this unit from the start address, negative for units that lie before it.
            const int64_t o = static_cast<int64_t>(line) + p - start;
            // A unit counts as inside if any of its bytes are. With 32-bit units, start 0x102 and
            // length 4, the units at 0x100 (o = -2) and 0x104 (o = 2) are read, and the one at
            // 0x108 (o = 6) is not.
            if (-unit < o && o < len) {
                const uint32_t v = ReadMemoryUnit(static_cast<uint32_t>(line + p), static_cast<uint32_t>(unit));
                for (int b = 0; b < unit; ++b) {
                    // The low byte goes to the lower address place, so the character column runs
                    // in address order even where the value column shows wider units.
                    bytes[p + b] = static_cast<uint8_t>(v >> (8 * b));
                    shown[p + b] = true;
                }
                std::snprintf(item, sizeof item, unit == 1 ? "%02lX " : unit == 2 ? "%04lX " : "%08lX ",
                              static_cast<unsigned long>(v));
                text += item;
            } else {
                // As wide as a printed value of the same unit size, so the columns stay aligned.
                text += unit == 1 ? "-- " : unit == 2 ? "---- " : "-------- ";
            }
        }
        text += " '";
        // "-" marks a byte that was not read, whereas "." is one that was read but has no
        // printable character.
        for (int b = 0; b < 16; ++b) text += shown[b] ? CharOf(bytes[b]) : '-';
        text += "'\n";
        // On ESC the position and length stay as they were, so a plain D starts again from the old
        // address.
        if (!LogPrint(MSG_OUT, "%s", text.c_str())) return false;
    }
    // Points just past the range, so the next D without arguments carries on there with the same
    // length.
    g_dump.current = static_cast<int64_t>(start) + len;
    g_dump.lastLength = len;
    return true;
}

bool CmdFill(int argc, ArgVector& argv, Value&) {
    if (WantsHelp(argc, argv)) return FillHelp(SplitCommandWord(argv[0]).letters);
    // Tested before ReadRange, so a command that is too short leaves even the unit size alone.
    if (argc < 4) return LogPrint(MSG_ERR, "ERROR: Not enough parameters.\n");
    uint32_t start = 0;
    uint64_t length = 0;
    if (!ReadRange(argc, argv, g_fill, start, length)) return false;
    std::vector<uint32_t> data;
    int bad = 0;
    // A list of empty texts holds no value to write.
    if (!ReadDataList(argc, argv, 3, data, bad) || data.empty()) {
        g_fill.current = start;
        // `bad` is still 0 when the reading succeeded but gave no values; the first data argument
        // is then the one to name.
        return BadData(argv[data.empty() && bad == 0 ? 3 : bad]);
    }
    const uint32_t unit = g_fill.unitBytes;
    // A remainder smaller than a unit is left unwritten: length 5 with 16-bit units writes 2
    // units. The data repeats over the units, so values 1 2 3 over five units give 1 2 3 1 2.
    const uint64_t units = length / unit;
    // A fill that would run past the top of the address range stops there
    // instead of wrapping round onto address 0.
    for (uint64_t i = 0; i < units && start + i * unit <= 0xFFFFFFFFull; ++i)
        WriteMemoryUnit(static_cast<uint32_t>(start + i * unit), unit, data[i % data.size()]);
    // The full requested length is stored even where the top of the address range cut the fill
    // short.
    g_fill.current = static_cast<int64_t>(start) + static_cast<int64_t>(length);
    g_fill.lastLength = static_cast<int64_t>(length);
    return true;
}

bool CmdRead(int argc, ArgVector& argv, Value&) {
    const CommandWord word = SplitCommandWord(argv[0]);
    if (WantsHelp(argc, argv)) return ReadHelp(word.letters);
    if (!ApplyMemorySuffix(word, g_read.unitBytes)) return BadCommand(argv);
    const uint32_t unit = g_read.unitBytes;
    // Without an address, or with ".", the remembered address is read again; it does not move on
    // by a unit as the range commands do.
    if (argc < 2 || argv[1][0] == '.') {
        const uint32_t address = static_cast<uint32_t>(g_read.current);
        return PrintValueLine(address, ReadMemoryUnit(address, unit), unit, "\n");
    }
    for (int n = 1; n < argc; ++n) {
        uint32_t address = 0;
        if (!ReadNumberArg(argv[n], address))
            return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid address.\n", argv[n]);
        // The first address of a list is the one remembered: after addresses 10, 20 and 30, a
        // plain R reads 10 again.
        if (n == 1) g_read.current = address;
        // Each address is read and shown before the next is parsed, so an invalid one later in the
        // list comes after the output of those before it.
        if (!PrintValueLine(address, ReadMemoryUnit(address, unit), unit, "\n")) return false;
    }
    return true;
}

bool CmdSearch(int argc, ArgVector& argv, Value&) {
    if (WantsHelp(argc, argv)) return SearchHelp(SplitCommandWord(argv[0]).letters);
    if (argc < 4) return LogPrint(MSG_ERR, "ERROR: Not enough parameters.\n");
    uint32_t start = 0;
    uint64_t length = 0;
    if (!ReadRange(argc, argv, g_search, start, length)) return false;
    std::vector<uint32_t> data;
    int bad = 0;
    // An empty pattern would match everywhere.
    if (!ReadDataList(argc, argv, 3, data, bad) || data.empty()) {
        g_search.current = start;
        return BadData(argv[data.empty() && bad == 0 ? 3 : bad]);
    }
    const uint32_t unit = g_search.unitBytes;
    const uint32_t mask = UnitMask(unit);
    bool possible = true;  // a value wider than the unit never matches
    // In an 8-bit search the value 100h has a bit outside the mask, so no memory is read and the
    // result is 0 matches.
    for (uint32_t v : data)
        if (v & ~mask) possible = false;
    // Counts starting places one unit apart, so a 32-bit search from 0x100 tries 0x100, 0x104 and
    // so on, and finds nothing that begins in between.
    const uint64_t positions = length / unit;
    unsigned long found = 0;
    for (uint64_t i = 0; possible && i < positions; ++i) {
        std::size_t k = 0;
        // Compares until the first difference. The range limits where a match may begin, not where
        // it ends: with 8-bit units, length 4 and three values, the last start at offset 3 reads
        // up to offset 5. Overlapping matches are counted separately.
        while (k < data.size() &&
               ReadMemoryUnit(static_cast<uint32_t>(start + (i + k) * unit), unit) == data[k])
            ++k;
        if (k == data.size()) {
            ++found;
            if (!LogPrint(MSG_OUT, "Found: %08lX\n", static_cast<unsigned long>((start + i * unit) & 0xFFFFFFFFu)))
                return false;
        }
    }
    // Reached only when the search ran to its end; ESC during the listing keeps the old position.
    g_search.current = static_cast<int64_t>(start) + static_cast<int64_t>(length);
    g_search.lastLength = static_cast<int64_t>(length);
    return LogPrint(MSG_OUT, "%lu match%s found.\n", found, found == 1 ? "" : "es");
}

bool CmdWrite(int argc, ArgVector& argv, Value&) {
    const CommandWord word = SplitCommandWord(argv[0]);
    if (WantsHelp(argc, argv)) return WriteHelp(word.letters);
    if (!ApplyMemorySuffix(word, g_write.unitBytes)) return BadCommand(argv);
    const char* startText = argc > 1 ? argv[1] : "";
    uint32_t start = 0;
    // A bad start address leaves the position alone, though a valid suffix has already been
    // stored.
    if (!ReadStartAddress(startText, g_write, start)) return BadStart(startText);
    std::vector<uint32_t> data;
    int bad = 0;
    if (!ReadDataList(argc, argv, 2, data, bad)) {
        g_write.current = start;
        return BadData(argv[bad]);
    }
    const uint32_t unit = g_write.unitBytes;
    // No data words leads to MODIFY mode, and so does a list made up of empty texts, since both
    // give an empty vector.
    if (data.empty()) return ModifyMode(start, g_write);
    // Remembers a stopped output without stopping the writes: after ESC the remaining values still
    // go to memory, just unprinted.
    bool ok = true;
    for (std::size_t k = 0; k < data.size(); ++k) {
        if (uint64_t{start} + k * unit > 0xFFFFFFFFull) break;  // never wraps round onto address 0
        const uint32_t address = static_cast<uint32_t>(start + k * unit);
        WriteMemoryUnit(address, unit, data[k]);
        if (ok) ok = PrintValueLine(address, data[k], unit, "\n");
    }
    // Counts all the values given, so that a following "." leads back to `start` and an empty
    // start address continues behind the data.
    g_write.lastLength = static_cast<int64_t>(data.size() * unit);
    g_write.current = static_cast<int64_t>(start) + g_write.lastLength;
    return ok;
}

}  // namespace regmem
