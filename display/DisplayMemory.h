// The extent of display memory, for the commands that work out themselves
// how many bytes they write (a layer's picture, a whole file, the next frame
// of an animation): such a write must end inside display memory. A length
// the user typed is written as given, as the memory commands do.
#pragma once
#include <cstdint>

namespace display {

// Bytes of display memory: the chip's "bufsize" (60000h, so the last byte is
// 5FFFFh; the look-up tables follow at once).
uint64_t DisplayMemorySize();

// True when `bytes` bytes from `start` end inside display memory.
bool FitsDisplayMemory(uint64_t start, uint64_t bytes);

// Prints, as error output, "ERROR: <bytes>h bytes from <start>h would go past
// the end of display memory (<last>h).", and returns false.
bool PastDisplayMemory(uint64_t start, uint64_t bytes);

}  // namespace display
