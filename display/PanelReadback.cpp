/*
 * Copies the chip's state into a host snapshot in dependent steps: the registers give the layout,
 * and the layout decides which LUT entries and memory runs are fetched.
 */
#include "display/PanelReadback.h"

#include "hcl/Hcl.h"
#include "hcl/Lut.h"
#include "panel/PanelEffects.h"

namespace display {

void ReadPanelRegisters(PanelReadback* out) {
    *out = PanelReadback{};
    for (uint8_t index : compose::kComposedRegisters)
        out->snapshot.SetRegister(index, static_cast<uint16_t>(seReadReg16(index)));
    // sizeof equals the number of registers only while an index is one byte; each value read is
    // two bytes, so 10 indexes count as 20.
    out->registerBytes = static_cast<uint32_t>(sizeof compose::kComposedRegisters * 2);
    out->layout = compose::DescribePanel(out->snapshot.View(), compose::kReadBackFrame);
}

void ReadPanelBack(PanelReadback* out) {
    ReadPanelRegisters(out);
    for (int table = 0; table < 2; ++table) {
        const uint32_t entries = compose::LutEntriesRead(out->layout, table);
        if (entries == 0) continue;
        uint32_t lut[kLutEntryCount];
        seLcdGetLut(0, lut, entries, static_cast<uint32_t>(table));
        for (uint32_t i = 0; i < entries; ++i) out->snapshot.SetLutEntry(table, i, lut[i]);
        out->lutBytes += entries * 4;
    }
    for (const compose::MemoryRange& run : compose::MemoryRead(out->layout, kReadThroughGap)) {
        // Each run lands at its own display address within the snapshot's memory.
        seBurstReadMemory8(run.start, out->snapshot.memory.data() + run.start, run.length);
        out->memoryBytes += run.length;
        ++out->memoryTransfers;
    }
}

}  // namespace display
