/*
 * Reads, writes and fills the look-up tables through the HCL memory operations. Single entries are
 * refused when out of range, while blocks are clipped to the table after the prompt returns. The
 * default fill reads the layer's format from a register, builds the entries locally and sends them
 * through the block write.
 */
#include "hcl/Lut.h"

#include "hcl/Hcl.h"
#include "hcl/HclAssert.h"

namespace {

constexpr uint32_t kMainSet = 0x40;
constexpr uint32_t kPipSet = 0x50;
constexpr uint32_t kPanelSet = 0x20;
constexpr uint32_t kColorPanel = 0x0008;

// Any nonzero table selects LUT2. Entries are 4 bytes apart, so table 1, index 3 is 6040Ch.
uint32_t EntryAddress(uint32_t table, uint32_t index) { return (table ? kLut2Address : kLut1Address) + 4 * index; }

// Entries of [start, start + count) that lie inside the table.
uint32_t InsideCount(uint32_t start, uint32_t count) {
    if (start >= kLutEntryCount) return 0;
    // The 64-bit sum cannot wrap for a huge count. Start 250 with count 10 ends at 260, is cut to
    // 256 and leaves 6.
    uint64_t end = uint64_t{start} + count;
    return static_cast<uint32_t>((end > kLutEntryCount ? kLutEntryCount : end) - start);
}

// Repeats the 3 bits to fill 8, so 0 stays 0 and 7 becomes 255; 5 gives 160 + 20 + 2 = 182.
uint32_t Widen(uint32_t bits3) { return bits3 * 32 | bits3 * 4 | bits3 / 2; }

}  // namespace

uint32_t seLcdGetLutEntry(uint32_t index, uint32_t table) {
    if (index > 255) {
        hclAssert("seLcdGetLutEntry() Index must be between 0 and 255.");
        return 0;
    }
    return seReadMemory32(EntryAddress(table, index));
}

void seLcdSetLutEntry(uint32_t index, const uint32_t* entry, uint32_t table) {
    if (index > 255) {
        hclAssert("seLcdSetLutEntry() Index must be between 0 and 255.");
        return;
    }
    if (entry) seWriteMemory32(EntryAddress(table, index), *entry);
}

void seLcdGetLut(uint32_t start, uint32_t* buffer, uint32_t count, uint32_t table) {
    if (start > 255) hclAssert("seLcdGetLut() StartIndex must be between 0 and 255.");
    if (uint64_t{start} + count > kLutEntryCount) hclAssert("seLcdGetLut() StartIndex+Count exceeds table size.");
    // Reached after a failed check too, if the user carries on. Buffer elements past the clipped
    // count are left as they were.
    uint32_t n = InsideCount(start, count);
    if (buffer && n) seBurstReadMemory32(EntryAddress(table, start), buffer, n);
}

void seLcdSetLut(uint32_t start, const uint32_t* entries, uint32_t count, uint32_t table) {
    if (start > 255) hclAssert("seLcdSetLut() StartIndex must be between 0 and 255.");
    if (uint64_t{start} + count > kLutEntryCount) hclAssert("seLcdSetLut() StartIndex+Count exceeds table size.");
    uint32_t n = InsideCount(start, count);
    if (entries && n) seBurstWriteMemory32(EntryAddress(table, start), entries, n);
}

void seLcdInitLut(uint32_t table) {
    uint32_t format = seReadReg16(table ? kPipSet : kMainSet) & 7;
    uint32_t entries[kLutEntryCount];
    uint32_t count = kLutEntryCount;
    switch (format) {
        case 1:  // 16 bpp 5:6:5: 64 entries
        case 5:
            count = 64;
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t r5 = i & 0x1F, g6 = i;
                uint32_t red = r5 * 8 | r5 / 4;
                uint32_t green = g6 * 4 | g6 / 16;
                // Red serves as blue too, both being 5 bits wide, and repeats from entry 32. Entry
                // 33 has red 8 and green 132 + 2 = 134, giving 088608h.
                entries[i] = red << 16 | green << 8 | red;
            }
            break;
        case 6: {  // 8 bpp 3:3:2
            bool colour = (seReadReg16(kPanelSet) & kColorPanel) != 0;
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t r8 = Widen(i >> 5 & 7), g8 = Widen(i >> 2 & 7), b8 = (i & 3) * 85;
                // A monochrome panel gets the weighted brightness in the low byte only: index E0h
                // is FF0000h in colour, otherwise 299 * 255 / 1000 = 76.
                entries[i] = colour ? (r8 << 16 | g8 << 8 | b8) : (299 * r8 + 587 * g8 + 114 * b8) / 1000;
            }
            break;
        }
        case 2:  // 8 bpp for a monochrome panel: the table is not used
            return;
        default:  // a grey ramp
            for (uint32_t i = 0; i < count; ++i) entries[i] = i * 0x10101;
            break;
    }
    // For 5:6:5 only the first 64 elements are set, so count must go along; table entries 64 to
    // 255 keep their contents.
    seLcdSetLut(0, entries, count, table);
}
