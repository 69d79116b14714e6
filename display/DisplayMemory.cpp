/*
 * Checks byte ranges against the display memory size, which is looked up in the chip definition on
 * every call.
 */
#include "display/DisplayMemory.h"

#include "chipdef/ChipDef.h"
#include "console/Log.h"

namespace display {

uint64_t DisplayMemorySize() { return chipdef::TheChipDef().GetRawValue("bufsize"); }

bool FitsDisplayMemory(uint64_t start, uint64_t bytes) {
    const uint64_t size = DisplayMemorySize();
    // Subtracting avoids the wrap of start + bytes: with size 60000h, start 5FFF0h leaves room for
    // 10h bytes.
    return start <= size && bytes <= size - start;
}

bool PastDisplayMemory(uint64_t start, uint64_t bytes) {
    return LogPrint(MSG_ERR, "ERROR: %llXh bytes from %05llXh would go past the end of display memory (%05llXh).\n",
                    static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(start),
                    static_cast<unsigned long long>(DisplayMemorySize() - 1));
}

}  // namespace display
