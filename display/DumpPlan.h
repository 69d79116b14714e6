// FDUMP's first stage: the command's words into what a dump does, every
// argument checked before the file is opened (and so created or truncated).
#pragma once
#include <cstdint>
#include <string>

#include "display/FileArgs.h"
#include "value/ArgVector.h"

namespace display {

// What a dumped picture is written as; None: raw units.
enum class DumpPicture { None, Ppm, Pgm, Png };

struct DumpPlan {
    uint32_t unit = 1;
    std::string name;        // as evaluated; the word as typed for NUL
    bool toNowhere = false;  // NUL: the data is read and dropped
    DumpPicture picture = DumpPicture::None;
    FileArea area = FileArea::None;
    uint32_t start = 0;
    uint64_t units = 1;      // read per repetition (more than 32 bits count near 4 GiB)
    bool append = false;
    bool burst = true;
    uint32_t times = 1;
    uint32_t delay = 0;      // microseconds after each block or unit
    uint32_t width = 0, height = 0;
    int format = -1;         // the picture's pixel format
    // A register read N times as one block (B=ON, one unit, no delay): each
    // repetition is one unit of the block, which makes one picture.
    bool registerBlock = false;

    uint64_t bytes() const { return units * unit; }
    bool isPicture() const { return picture != DumpPicture::None; }
};

// The command's words into the plan. CS_OK, or the status to end with
// (CS_REPORTED once a message is printed; CS_INVALID_ENTRY with the word in
// `bad`).
uint32_t ParseDump(int argc, const ArgVector& argv, DumpPlan& plan, std::string& bad);

}  // namespace display
