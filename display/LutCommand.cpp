/*
 * Reads and changes the chip's two colour look-up tables for the L1 and L2 commands. CmdLut takes
 * the table from the command word, then tries in turn help, the dump, a word such as INITRED, and
 * last an index with or without colours. An entry is one number with red in bits 23 to 16, green
 * in 15 to 8 and blue in 7 to 0. The words work on the table as a whole with a mask of the bits to
 * change: they read the entries, combine old and new through the mask and write them back. In the
 * code the tables are numbered 0 and 1, in messages 1 and 2.
 */
#include "display/LutCommand.h"

#include <bit>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "chipdef/ChipDef.h"
#include "console/Keyboard.h"
#include "console/Log.h"
#include "hcl/Hcl.h"
#include "hcl/Lut.h"
#include "value/Helper.h"

namespace display {

namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
// Stands for a whole entry, which lets Init and Zero skip saving old values, and also clears the
// unused top byte when entries are combined.
constexpr uint32_t kAll = 0xFFFFFF;

// The colour format of the layer that uses LUT1 (table 0) or LUT2, read
// from its register.
uint32_t LayerFormat(uint32_t table) {
    uint32_t index = 0, mask = 0;
    // Without a usable mask the format counts as 0. The mask must not be zero below, where its
    // trailing zeros give the shift.
    if (!chipdef::TheChipDef().GetFeatureRegister(table ? "pipformat" : "format", index, mask) || mask == 0) return 0;
    // Moves the field down to bit 0: with mask 0038h, a register value of 0028h gives format 5.
    return (seReadReg16(index) & mask) >> std::countr_zero(mask);
}

bool LutHelp() {
    static const char* const kText[] = {
        "\n",
        " L[1|2][A] Index [[Red Green Blue]|[Data]]\n",
        "\n",
        " Read/write Look-Up Table entries.\n",
        " 1          - Identifies Main Window Look-Up Table (LUT1).\n",
        " 2          - Identifies PIP Window Look-Up Table (LUT2).\n",
        " A          - Display all Look-Up Table entries.\n",
        " Index      - The register index (hex).\n",
        " Red        - 8-bit Red component of LUT[index].\n",
        " Green      - 8-bit Green component of LUT[index].\n",
        " Blue       - 8-bit Blue component of LUT[index].\n",
        " INIT       - Initialize LUT to default values based on window format.\n",
        " INITRED    - Init LUT R component to default values, retain G/B.\n",
        " INITGREEN  - Init LUT G component to default values, retain R/B.\n",
        " INITBLUE   - Init LUT B component to default values, retain R/G.\n",
        " ZERO       - Clear LUT to 0.\n",
        " ZERORED    - Clear LUT R component to 0, retain G/B.\n",
        " ZEROGREEN  - Clear LUT G component to 0, retain R/B.\n",
        " ZEROBLUE   - Clear LUT B component to 0, retain R/G.\n",
        " CYCLE      - Cycle through the LUT.\n",
        " CYCLERED   - Cycle through LUT R component, retain G/B.\n",
        " CYCLEGREEN - Cycle through LUT G component, retain R/B.\n",
        " CYCLEBLUE  - Cycle through LUT B component, retain R/G.\n",
        " \n",
        " Examples:\n",
        "   L1A                                       ' Dump contents of LUT1\n",
        "   L2A                                       ' Dump contents of LUT2\n",
        "   L1 0C FF FF FF                            ' Write LUT1 RGB entry at 0Ch\n",
        "   L2 10 C3 5A 96                            ' Write LUT2 RGB entry at 10h\n",
        "   L1 0C . 34 .                              ' Write LUT1 G component at 0Ch\n",
        "   L2 10                                     ' Read LUT2 at index 10h\n",
        "   L1 INIT                                   ' Initialize LUT1\n",
    };
    // A false result from LogPrint ends the listing at once, and the command returns false as
    // well.
    for (const char* line : kText)
        if (!LogPrint(MSG_OUT, "%s", line)) return false;
    return true;
}

uint32_t Red(uint32_t e) { return e >> 16 & 0xFF; }
uint32_t Green(uint32_t e) { return e >> 8 & 0xFF; }
uint32_t Blue(uint32_t e) { return e & 0xFF; }

bool Dump(uint32_t table) {
    uint32_t entries[kLutEntryCount];
    seLcdGetLut(0, entries, kLutEntryCount, table);
    for (uint32_t i = 0; i < kLutEntryCount; ++i) {
        // Starts a new line at each eighth entry, so the indexes in brackets run 00, 08, 10 and so
        // on in hex.
        if (i % 8 == 0 && (!LogPrint(MSG_SET, "\n") || !LogPrint(MSG_SET, "L%u[%02X]", table + 1, i))) return false;
        const uint32_t e = entries[i];
        if (!LogPrint(MSG_SET, "  %02X%02X%02X", Red(e), Green(e), Blue(e))) return false;
    }
    return LogPrint(MSG_SET, "\n");
}

// Keeps `keep` of each old entry and takes the rest from `fresh`.
void Merge(uint32_t* fresh, const uint32_t* old, uint32_t keep, uint32_t count) {
    // With old 112233h, fresh AABBCCh and keep 00FFFFh (a new red only), the result is AA2233h.
    for (uint32_t i = 0; i < count; ++i) fresh[i] = (old[i] & keep) | (fresh[i] & ~keep & kAll);
}

void Init(uint32_t table, uint32_t component) {
    if (component == kAll) {
        seLcdInitLut(table);
        return;
    }
    uint32_t old[kLutEntryCount], fresh[kLutEntryCount];
    // seLcdInitLut replaces the components that should stay too, so the old entries must be read
    // before it runs. The defaults are then read back, merged with the old values and written
    // again.
    seLcdGetLut(0, old, kLutEntryCount, table);
    seLcdInitLut(table);
    seLcdGetLut(0, fresh, kLutEntryCount, table);
    Merge(fresh, old, kAll & ~component, kLutEntryCount);
    seLcdSetLut(0, fresh, kLutEntryCount, table);
}

// Clearing whole entries needs no read, since the array starts as zeros. For a single component
// the current entries are read first, so that the other two survive.
void Zero(uint32_t table, uint32_t component) {
    uint32_t entries[kLutEntryCount] = {};
    if (component != kAll) {
        seLcdGetLut(0, entries, kLutEntryCount, table);
        for (uint32_t& e : entries) e &= kAll & ~component;
    }
    seLcdSetLut(0, entries, kLutEntryCount, table);
}

// One rotation of the table's first n entries (64 for the 5:6:5 formats),
// forward (entry i takes entry i-1) or backward; only `component` moves.
void Step(uint32_t table, uint32_t component, bool forward) {
    const uint32_t format = LayerFormat(table);
    const uint32_t n = format == 1 || format == 5 ? 64 : kLutEntryCount;
    std::unique_ptr<uint32_t[]> old(new (std::nothrow) uint32_t[n]);
    // The rotation goes into a second array: done in place, an entry would be overwritten before
    // its neighbour had taken its value.
    std::unique_ptr<uint32_t[]> moved(new (std::nothrow) uint32_t[n]);
    if (!old || !moved) {
        LogPrint(MSG_ERR, "ERROR: cannot allocate enough CPU memory.\n");
        // Running out of memory here ends the whole program, not just the command.
        std::exit(1);
    }
    seLcdGetLut(0, old.get(), n, table);
    for (uint32_t i = 0; i < n; ++i) {
        // With n = 64, going forward entry 0 takes entry 63, and going backward entry 63 takes
        // entry 0. Adding n before subtracting keeps the unsigned index from going below zero.
        const uint32_t from = forward ? (i + n - 1) % n : (i + 1) % n;
        moved[i] = (old[i] & ~component & kAll) | (old[from] & component);
    }
    seLcdSetLut(0, moved.get(), n, table);
}

bool Cycle(uint32_t table, uint32_t component) {
    if (!LogPrint(MSG_OUT, "Programming LUT...\nPress right arrow to step forward, left arrow to step backward,\n"
                           "Return to continue and other keys to exit\n"))
        return false;
    // Without a terminal nobody presses the keys it waits for: the next
    // command line is left whole.
    if (!console::KeysAreTyped()) return true;
    // The direction outlasts each key: Return runs on in the direction of the last arrow, or
    // forward if none was pressed. A key during that run only ends the run and comes back to this
    // loop; leaving the command takes another key here.
    bool forward = true;
    for (;;) {
        const std::string key = console::ReadKeyName();  // ESC once input has ended
        if (key == "RIGHT") {
            forward = true;
            Step(table, component, forward);
        } else if (key == "LEFT") {
            forward = false;
            Step(table, component, forward);
        } else if (key == "RETURN") {
            while (console::CheckLoopKey(true) == console::LoopKey::None) Step(table, component, forward);  // a hang-up ends it too
        } else {
            return true;
        }
    }
}

// INIT, ZERO and CYCLE with the component of their suffix.
struct SubCommand {
    const char* word;
    char action;  // 'I' init, 'Z' zero, 'C' cycle
    // The bits of an entry that the action may change.
    uint32_t component;
};
constexpr SubCommand kSubCommands[] = {
    {"init", 'I', kAll},   {"initred", 'I', kRed},   {"initgreen", 'I', kGreen},   {"initblue", 'I', kBlue},
    {"zero", 'Z', kAll},   {"zerored", 'Z', kRed},   {"zerogreen", 'Z', kGreen},   {"zeroblue", 'Z', kBlue},
    {"cycle", 'C', kAll},  {"cyclered", 'C', kRed},  {"cyclegreen", 'C', kGreen},  {"cycleblue", 'C', kBlue},
};

// A component: "." keeps the current one (`keep` set), else hex, low 8 bits used.
bool ReadComponent(const char* text, uint32_t& value, bool& keep) {
    keep = text[0] == '.' && text[1] == '\0';
    // The value is left alone here; CmdLut fills it in from the current entry.
    if (keep) return true;
    uint32_t v = 0;
    if (!*text || !ReadNumberArg(text, v)) return false;
    // A larger number is cut, not refused: 1FF gives FF.
    value = v & 0xFF;
    return true;
}

}  // namespace

// Runs one L command and returns the result of its last print, or true where an action prints
// nothing. Words after those a form needs are ignored, except that L1A and L2A accept none.
bool CmdLut(int argc, ArgVector& argv, Value&) {
    if (argc > 1 && argv[1][0] == '?') return LutHelp();
    const char* word = argv[0];
    // Each character is looked at only once the one before it has matched, so a short word is not
    // read past its end.
    const bool numbered = (word[0] == 'l' || word[0] == 'L') && (word[1] == '1' || word[1] == '2');
    const bool all = numbered && (word[2] == 'a' || word[2] == 'A') && word[3] == '\0';
    if (!numbered || (word[2] != '\0' && !all) || (all && argc > 1))
        return LogPrint(MSG_ERR, "ERROR: A LUT wasn't specified (1 or 2?).\n");
    const uint32_t table = word[1] == '1' ? 0 : 1;
    if (all) return Dump(table);
    if (argc < 2) return LogPrint(MSG_ERR, "L command requires index.\n");

    // The words are tried before the index, so they never reach the number check below.
    for (const SubCommand& sub : kSubCommands) {
        if (!EqualNoCase(argv[1], sub.word)) continue;
        switch (sub.action) {
            case 'I': Init(table, sub.component); return true;
            case 'Z': Zero(table, sub.component); return true;
            default: return Cycle(table, sub.component);
        }
    }

    uint32_t index = 0;
    if (!*argv[1] || !ReadNumberArg(argv[1], index))
        return LogPrint(MSG_ERR, "ERROR: Invalid parameter for L command.\n");
    if (index > 0xFF) return LogPrint(MSG_ERR, "ERROR: LUT index is greater than %02X.\n", 0xFF);
    if (argc == 2) {
        const uint32_t e = seLcdGetLutEntry(index, table);
        return LogPrint(MSG_SET, "       L%u[%02X] > %02X  %02X  %02X\n", table + 1, index, Red(e), Green(e), Blue(e));
    }
    if (argc < 5) return LogPrint(MSG_ERR, "ERROR: Require all three arguments (red green blue) for L command.");
    uint32_t rgb[3] = {};
    bool keep[3] = {};
    // All three colours are read before anything is written, so one bad colour leaves the entry as
    // it was.
    for (int c = 0; c < 3; ++c)
        if (!ReadComponent(argv[2 + c], rgb[c], keep[c]))
            return LogPrint(MSG_ERR, "ERROR: Invalid color parameters for L command.");
    // The chip is read only when a dot asks for a current component; three given colours are
    // written without a read.
    if (keep[0] || keep[1] || keep[2]) {
        const uint32_t e = seLcdGetLutEntry(index, table);
        const uint32_t current[3] = {Red(e), Green(e), Blue(e)};
        for (int c = 0; c < 3; ++c)
            if (keep[c]) rgb[c] = current[c];
    }
    // With the entry at 112233h, "L1 0C . 34 ." keeps red 11 and blue 33 and writes 113433h.
    const uint32_t entry = rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    seLcdSetLutEntry(index, &entry, table);
    return LogPrint(MSG_SET, "       L%u[%02X] < %02X  %02X  %02X\n", table + 1, index, rgb[0], rgb[1], rgb[2]);
}

}  // namespace display
