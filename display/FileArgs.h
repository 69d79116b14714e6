// The argument conventions of the file commands, the same as those of the
// memory commands: the unit-size suffix (8, 16 or 32) on the command word,
// hexadecimal numbers with the expression fall-back, StartAddr and
// EndAddr|Len. The file commands remember nothing, so the current address is
// always 0 and the last length is the command's own default.
#pragma once
#include <cstdint>
#include <string>

struct FileCommandWord {
    std::string letters;  // the command word up to its suffix, as typed
    uint32_t unitBytes = 1;
    bool valid = true;    // false: a suffix other than 8, 16 or 32
};
FileCommandWord SplitFileCommandWord(const char* word);


// StartAddr: empty, "." and ".." give 0 (nothing is remembered); else a number.
bool ReadFileStart(const char* text, uint32_t& start);

// EndAddr|Len: ReadEndOrLengthArg (lang/Helper.h), with the command's own
// default as the last length.
