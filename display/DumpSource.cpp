/*
 * Reads the planned area again and again and pushes the data into a DumpSink. Prepare must succeed
 * before Run, because the block paths read straight into the buffer it allocates. Run picks one
 * reader by area; that reader either fills the buffer and passes it on whole, or lets Units fetch
 * and store one unit at a time. The first status other than CS_OK stops the reading.
 */
#include "display/DumpSource.h"

#include <new>

#include "display/CommandStatus.h"
#include "display/DumpPlan.h"
#include "display/DumpSink.h"
#include "display/ImageFile.h"
#include "hcl/Hcl.h"
#include "hcl/Timing.h"
#include "lang/HostMemory.h"

namespace display {

namespace {

void Delay(uint32_t us) {
    if (us) seDelayMicroseconds(us);
}

}  // namespace

DumpSource::DumpSource(const DumpPlan& plan) : plan_(plan) {}

bool DumpSource::Prepare() {
    if (plan_.area == FileArea::Mem && plan_.burst) blockBytes_ = plan_.bytes();
    else if (plan_.registerBlock) blockBytes_ = uint64_t{plan_.times} * plan_.unit;
    else return true;
    if (blockBytes_ > kMaxImageBytes) return false;
    // Rounded up to whole words plus one spare: 5 bytes give (5 + 3) / 4 + 1 = 3 words.
    block_.reset(new (std::nothrow) uint32_t[(blockBytes_ + 3) / 4 + 1]());
    return block_ != nullptr;
}

uint32_t DumpSource::Run(DumpSink& sink) {
    if (plan_.area == FileArea::Mem) return Memory(sink);
    if (plan_.area == FileArea::Reg) return Registers(sink);
    return HostMemory(sink);
}

template <typename Read>
uint32_t DumpSource::Units(DumpSink& sink, Read read) {
    for (uint64_t k = 0; k < plan_.units; ++k) {
        // The address steps in bytes: start 100h with unit 2 reads 100h, 102h, 104h.
        const bool put = sink.PutUnit(read(static_cast<uint32_t>(plan_.start + k * plan_.unit)), plan_.unit);
        Delay(plan_.delay);
        if (!put) return CS_FILE_WRITE;
    }
    return CS_OK;
}

uint32_t DumpSource::Memory(DumpSink& sink) {
    const uint32_t bits = 8 * plan_.unit;
    const auto read = [bits](uint32_t address) { return seReadMemoryWidth(address, bits); };
    for (uint32_t n = 0; n < plan_.times; ++n) {
        uint32_t status = CS_OK;
        if (plan_.burst) {
            seBurstReadMemoryWidth(plan_.start, bits, block(), static_cast<uint32_t>(plan_.units));
            // The block is a whole picture by itself, so nothing is collected and EndRepetition
            // isn't needed on this path.
            status = sink.PutBlock(block(), plan_.bytes());
            Delay(plan_.delay);
        } else {
            status = Units(sink, read);
        }
        if (status != CS_OK) return status;
    }
    return CS_OK;
}

uint32_t DumpSource::Registers(DumpSink& sink) {
    const uint32_t bits = 8 * plan_.unit;
    if (plan_.registerBlock) {
        // The repetitions are the units of this one read, so there is no loop: times 16 with unit
        // 2 fills 32 bytes.
        seBurstReadRegWidth(plan_.start, bits, block(), plan_.times);
        return sink.PutBlock(block(), blockBytes_);
    }
    const auto read = [bits](uint32_t index) { return seReadRegWidth(index, bits); };
    for (uint32_t n = 0; n < plan_.times; ++n) {
        if (const uint32_t status = Units(sink, read)) return status;
        if (!sink.EndRepetition()) return CS_REPORTED;
    }
    return CS_OK;
}

uint32_t DumpSource::HostMemory(DumpSink& sink) {
    const int bytes = static_cast<int>(plan_.unit);
    const auto read = [bytes](uint32_t address) {
        uint32_t value = 0;
        lang::HostMemoryRead(address, bytes, value);
        return value;
    };
    for (uint32_t n = 0; n < plan_.times; ++n) {
        if (const uint32_t status = Units(sink, read)) return status;
        if (!sink.EndRepetition()) return CS_REPORTED;
    }
    return CS_OK;
}

}  // namespace display
