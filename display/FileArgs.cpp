/*
 * Splits a command word such as "FDUMP16" into its letters and its unit size in bytes, here 2, and
 * reads start addresses, where empty text or a leading dot gives 0.
 */
#include "display/FileArgs.h"

#include <cctype>

#include "lang/Helper.h"

FileCommandWord SplitFileCommandWord(const char* word) {
    FileCommandWord out;
    std::size_t n = 0;
    while (word[n] != '\0' && word[n] != ' ' && word[n] != '\t' && !std::isdigit(static_cast<unsigned char>(word[n])))
        ++n;
    out.letters.assign(word, n);
    const char* rest = word + n;
    if (*rest == '\0') return out;
    uint32_t bits = 0;
    out.valid = std::isdigit(static_cast<unsigned char>(*rest)) && ReadNumberArg(rest, 10, &bits) == 0 &&
                (bits == 8 || bits == 16 || bits == 32);
    // `unitBytes` keeps its default of 1 when the suffix is refused.
    if (out.valid) out.unitBytes = bits / 8;
    return out;
}

bool ReadFileStart(const char* text, uint32_t& start) {
    if (text[0] == '\0' || text[0] == '.') {
        start = 0;
        return true;
    }
    return ReadArgNumber(text, start);
}
