// Where FDUMP's data comes from: display memory, a register or registers, or
// the program's own host memory, read N times, in one block per repetition
// (display memory with B=ON; a register read N times as one block) or unit
// by unit, each followed by the delay, into a DumpSink.
#pragma once
#include <cstdint>
#include <memory>

namespace display {

class DumpSink;
struct DumpPlan;

class DumpSource {
public:
    explicit DumpSource(const DumpPlan& plan);
    // The buffer a block read needs, zero-filled; false when it cannot be had.
    bool Prepare();
    // Reads the area the plan's number of times into `sink`: CS_OK, or the
    // status that ended the dump (the first write error).
    uint32_t Run(DumpSink& sink);

private:
    uint32_t Memory(DumpSink& sink);
    uint32_t Registers(DumpSink& sink);
    uint32_t HostMemory(DumpSink& sink);
    // One repetition unit by unit, `read` giving unit k.
    template <typename Read>
    uint32_t Units(DumpSink& sink, Read read);
    uint8_t* block() { return reinterpret_cast<uint8_t*>(block_.get()); }

    const DumpPlan& plan_;
    std::unique_ptr<uint32_t[]> block_;  // 2- and 4-byte units aligned
    uint64_t blockBytes_ = 0;
};

}  // namespace display
