/*
 * Carries out the writes of a finished plan in two ways. WriteLoadFrame takes a frame already in
 * memory and sends it in bursts, while LoadUnits reads the file and writes each unit as it comes.
 * Both go back to the plan's start address for each block, and both rely on the length, count and
 * units per block that PlanLoad has worked out.
 */
#include "display/LoadWriters.h"

#include <sys/types.h>

#include <algorithm>

#include "display/FileArgs.h"
#include "display/LoadPlan.h"
#include "display/FramePacing.h"
#include "hcl/Hcl.h"
#include "hcl/Timing.h"
#include "lang/HostMemory.h"

namespace display {

namespace {

// Reads one unit from the file, least significant byte first; false at the
// end of the file. Bytes missing after the first are 0.
bool ReadUnit(std::FILE* f, uint32_t unit, uint32_t& value) {
    value = 0;
    for (uint32_t i = 0; i < unit; ++i) {
        // With a unit of 2, the bytes 34 12 give 1234h, and a lone 34 at the end of the file gives
        // 0034h. A read error counts as the end of the file.
        const int c = std::getc(f);
        if (c == EOF) return i > 0;
        value |= static_cast<uint32_t>(c) << (8 * i);
    }
    return true;
}

// The unit is in bytes. Host memory takes it so, the HCL calls want bits: 2 becomes 16.
void WriteUnit(UnitTarget where, uint32_t address, uint32_t unit, uint32_t value) {
    if (where == UnitTarget::Host) lang::HostMemoryWrite(address, static_cast<int>(unit), value);
    else if (where == UnitTarget::Register) seWriteRegWidth(address, 8 * unit, value);
    else seWriteMemoryWidth(address, 8 * unit, value);
}

}  // namespace

void WriteLoadFrame(const LoadPlan& plan, const uint8_t* frame) {
    const LoadSettings& s = plan.s;
    const uint32_t bits = 8 * s.unit;
    const bool toRegister = s.area == FileArea::Reg;
    if (toRegister && plan.lengthUnits == 1) {
        seBurstWriteRegWidth(s.start, bits, frame, static_cast<uint32_t>(plan.frameSize / s.unit));
        return;
    }
    for (uint32_t i = 0; i < s.times; ++i) {
        const uint64_t at = static_cast<uint64_t>(i) * s.length;
        // With a frame of 4800 bytes, blocks of 1000 and N=6, block 4 is cut to 800 bytes and
        // block 5, at 5000, ends the loop.
        if (at >= plan.frameSize) break;
        const uint64_t bytes = std::min<uint64_t>(s.length, plan.frameSize - at);
        const uint32_t units = static_cast<uint32_t>(bytes / s.unit);
        if (toRegister)
            seBurstWriteRegWidth(s.start, bits, frame + at, units);
        else
            seBurstWriteMemoryWidth(s.start, bits, frame + at, units);
    }
}

void LoadUnits(std::FILE* f, const LoadPlan& plan, uint32_t loops, UnitTarget where) {
    const LoadSettings& s = plan.s;
    const bool endless = loops == 0;
    bool stop = false;
    bool first = true;
    for (uint64_t loop = 0; (endless || loop < loops) && !stop; ++loop) {
        for (uint32_t n = 0; n < s.times && !stop; ++n) {
            uint32_t address = s.start;
            for (uint64_t k = 0; k < plan.lengthUnits; ++k) {
                // The first unit is written before any key is looked for, so a key already waiting
                // cannot stop a load that has written nothing.
                if (!first && StopRequested(endless)) {
                    stop = true;
                    break;
                }
                first = false;
                uint32_t value = 0;
                // The end of the file stops all remaining blocks and passes, not just this block.
                if (!ReadUnit(f, s.unit, value)) {
                    stop = true;
                    break;
                }
                WriteUnit(where, address, s.unit, value);
                if (s.delay) seDelayMicroseconds(s.delay);
                address += s.unit;
            }
        }
        // Later passes start at the offset, but the first one starts wherever the caller left the
        // file.
        if (fseeko(f, static_cast<off_t>(s.offset), SEEK_SET) != 0) break;
    }
}

}  // namespace display
