// ArgVector: the shared argument vector of the statement being executed, and
// the signature of every command handler.
#pragma once
#include <cstddef>

#include "value/Value.h"

inline constexpr int kArgWords = 128;        // words in the vector
inline constexpr std::size_t kArgWordSize = 256;  // 255 characters and a terminator

struct ArgVector {
    char word[kArgWords][kArgWordSize] = {};

    char* operator[](int i) { return word[i]; }
    const char* operator[](int i) const { return word[i]; }
    void Clear() {
        for (auto& w : word) w[0] = '\0';
    }
};

// A command handler: argc is at least 1; word 0 is the command word as typed,
// lower-cased; words at argc and beyond are empty. Returns true on success and
// may leave a result in `result`. Word 1 beginning with '?' asks for the
// command's own help page.
using CommandHandler = bool (*)(int argc, ArgVector& argv, Value& result);
