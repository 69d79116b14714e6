// Where FDUMP's data goes: a raw file (a new one through a temporary file
// that replaces the old one only once complete, or an append that a failure
// cuts back to the file's old end), a picture written anew after each
// repetition (through a temporary file as well), or nowhere (NUL).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "display/FileArgs.h"
#include "platform/ReplacingFile.h"

namespace display {

struct DumpPlan;

class DumpSink {
public:
    explicit DumpSink(const DumpPlan& plan);
    DumpSink(const DumpSink&) = delete;
    DumpSink& operator=(const DumpSink&) = delete;

    // Opens a raw file (nothing for a picture or NUL): CS_OK or CS_FILE_OPEN.
    uint32_t Open();
    // One unit, least significant byte first; false on a write error.
    bool PutUnit(uint32_t value, uint32_t unit);
    // A whole block read: the picture of it, or its bytes appended to the
    // file. CS_OK, CS_REPORTED (the picture's error is printed) or CS_FILE_WRITE.
    uint32_t PutBlock(const uint8_t* data, uint64_t bytes);
    // After a repetition read unit by unit: writes the units collected as
    // the picture. False once its error is printed.
    bool EndRepetition();
    // Ends the dump with `status`: on success the new file replaces the old
    // one, on failure an append is cut back. The status the dump ends with.
    uint32_t Close(uint32_t status);

private:
    bool Put(const uint8_t* data, uint64_t bytes);
    bool WritePicture(const uint8_t* data, uint64_t bytes);
    bool CannotWrite(const std::string& why) const;

    const DumpPlan& plan_;
    std::FILE* file_ = nullptr;  // the raw file's stream, either kind
    FileCloser appended_;
    uint64_t appendedAt_ = 0;
    platform::ReplacingFile replacement_;
    std::vector<uint8_t> pending_;  // a picture's units
};

}  // namespace display
