// FLOAD's first two stages. Parsing turns the command's words into its
// settings; planning works out from them and the file what a load moves:
// the kind of file, the frame size, how many frames (a video's range, the
// files of a numbered sequence), the block length and writes per frame, and
// the start address (a layer's own for MAIN and PIP).
#pragma once
#include <cstdint>
#include <string>

#include "display/FileArgs.h"
#include "display/ImageFile.h"
#include "value/ArgVector.h"

namespace display {

struct LoadSettings {
    uint32_t unit = 1;
    FileArea area = FileArea::None;
    uint32_t start = 0;
    bool lengthSet = false;
    uint64_t length = 0;
    bool timesSet = false;
    uint32_t times = 0;
    uint32_t delay = 0;
    int format = -1;
    uint32_t offset = 0;
    bool burst = true;
    bool all = false;
    uint32_t frames = 1;
    uint32_t position = 0;
    uint32_t loops = 1;
    int64_t rate = -1;
    int64_t teFunction = -1;
    int64_t teLines = -1;
};

struct LoadPlan {
    LoadSettings s;
    std::string firstName;
    ImageKind kind = ImageKind::None;
    uint64_t fileSize = 0;
    uint64_t frameSize = 0;
    uint32_t totalFrames = 0;  // of a video
    uint32_t width = 0, height = 0;  // of a picture or video (the first of a sequence)
    // A numbered sequence "*nnnn.ext": the name of frame k is prefix,
    // firstNumber + k in four digits, ext.
    bool sequence = false;
    std::string prefix, ext;
    uint32_t firstNumber = 0;
    uint64_t lengthUnits = 0;  // units per block

    bool isPicture() const { return kind != ImageKind::None; }
    // The file frame k comes from.
    std::string FrameName(uint32_t k) const;
};

// The command's words into plan.s and plan.firstName (steps that need no
// file). CS_OK, or the status to end with (CS_REPORTED once a message is
// printed; CS_INVALID_ENTRY with the word in `bad`).
uint32_t ParseLoad(int argc, const ArgVector& argv, LoadPlan& plan, std::string& bad);

// The frame size and count, block length, writes per frame and start
// address, from the file (`fileSize` set, the file open) and the chip.
uint32_t PlanLoad(LoadPlan& plan);

}  // namespace display
