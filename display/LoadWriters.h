// FLOAD's sinks: a frame written to display memory or a register as the
// plan's blocks, and the unit-by-unit load straight from the file (B=OFF,
// and host memory).
#pragma once
#include <cstdint>
#include <cstdio>

namespace display {

struct LoadPlan;

// One frame to display memory or a register: N blocks of the block length,
// each to the start address (block i from frame offset i x length, cut at the
// frame's end); a register with a one-unit length takes the whole frame as
// one block (a FIFO load).
void WriteLoadFrame(const LoadPlan& plan, const uint8_t* frame);

// Writes the file unit by unit from its current position: N blocks of the
// block length in units from the start address, the whole `loops` times over
// (0: until stopped), going back to the offset after each pass. A key or the
// end of the file ends it. `where`: display memory, registers or host memory.
enum class UnitTarget { Memory, Register, Host };
void LoadUnits(std::FILE* file, const LoadPlan& plan, uint32_t loops, UnitTarget where);

}  // namespace display
