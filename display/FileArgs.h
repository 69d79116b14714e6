// The argument conventions of the file commands, the same as those of the
// memory commands: the unit-size suffix (8, 16 or 32) on the command word,
// hexadecimal numbers with the expression fall-back, StartAddr and
// EndAddr|Len. The file commands remember nothing, so the current address is
// always 0 and the last length is the command's own default.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "value/ArgVector.h"

namespace display {

struct FileCommandWord {
    std::string letters;  // the command word up to its suffix, as typed
    uint32_t unitBytes = 1;
    bool valid = true;    // false: a suffix other than 8, 16 or 32
};
FileCommandWord SplitFileCommandWord(const char* word);


// StartAddr: empty, "." and ".." give 0 (nothing is remembered); else a number.
bool ReadFileStart(const char* text, uint32_t& start);

// EndAddr|Len: ReadEndOrLengthArg (value/Helper.h), with the command's own
// default as the last length.

// The area word: MEM or M, REG or R, SYS or S; MAIN and PIP too when
// `layers` (FLOAD). Ignores case.
enum class FileArea { None, Mem, Reg, Sys, Main, Pip };
FileArea AreaOf(const char* word, bool layers);

// "KEY=value" or "KEY:value": the key (upper case) and the value.
bool SplitOption(const char* word, std::string& key, const char*& value);
// A word is an option instead of End|Len when ":" or "=" is its second
// character (or its third after "LC").
bool LooksLikeOption(const char* word);
bool ReadOnOff(const char* text, bool& flag);
// A decimal option value; `nonZero` refuses 0.
bool ReadDecimal(const char* text, uint32_t& value, bool nonZero);

// A file name argument: evaluated as an expression when it is one (a text is
// the name, a number is written in hexadecimal, or decimal for FSIZE), else
// taken as typed.
std::string EvaluateName(const char* text, bool decimal);

// Prints a help page; "%*.*s" in a line stands for the command word's letters.
bool PrintFileHelp(const char* const* lines, std::size_t count, const std::string& letters);

// The messages that end a file command at once (all return false).
bool BadCommand(const ArgVector& argv);
bool BadStart(const char* text);
bool BadEnd(const char* text);

// Closes its file on every way out.
struct FileCloser {
    FILE* f = nullptr;
    FileCloser() = default;
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

}  // namespace display
