/*
 * Turns single words of a file command into numbers, flags, areas and names, and prints the
 * messages that reject bad ones. The parsers keep nothing between calls, so a caller may use them
 * in the order its syntax needs: split the command word, read the start, let LooksLikeOption tell
 * a length from an option, then take the options apart with SplitOption.
 */
#include "display/FileArgs.h"

#include <cctype>
#include <cstring>

#include "console/Log.h"
#include "console/OutputState.h"
#include "value/Helper.h"
#include "value/Value.h"

namespace display {

FileCommandWord SplitFileCommandWord(const char* word) {
    FileCommandWord out;
    std::size_t n = 0;
    // The letters end at the first digit, blank or tab, so FDUMP16 splits into FDUMP and 16.
    while (word[n] != '\0' && word[n] != ' ' && word[n] != '\t' && !std::isdigit(static_cast<unsigned char>(word[n])))
        ++n;
    out.letters.assign(word, n);
    const char* rest = word + n;
    if (*rest == '\0') return out;
    uint32_t bits = 0;
    // The digit test comes first, so a blank after the letters makes the word invalid without a
    // number being read. A suffix of 16 gives 2 bytes; 12 is refused and leaves unitBytes at 1.
    out.valid = std::isdigit(static_cast<unsigned char>(*rest)) && ReadNumberArg(rest, bits, 10) &&
                (bits == 8 || bits == 16 || bits == 32);
    if (out.valid) out.unitBytes = bits / 8;
    return out;
}

bool ReadFileStart(const char* text, uint32_t& start) {
    if (text[0] == '\0' || text[0] == '.') {
        start = 0;
        return true;
    }
    return ReadNumberArg(text, start);
}

FileArea AreaOf(const char* word, bool layers) {
    if (EqualNoCase(word, "MEM") || EqualNoCase(word, "M")) return FileArea::Mem;
    if (EqualNoCase(word, "REG") || EqualNoCase(word, "R")) return FileArea::Reg;
    if (EqualNoCase(word, "SYS") || EqualNoCase(word, "S")) return FileArea::Sys;
    if (layers && EqualNoCase(word, "MAIN")) return FileArea::Main;
    if (layers && EqualNoCase(word, "PIP")) return FileArea::Pip;
    return FileArea::None;
}

bool SplitOption(const char* word, std::string& key, const char*& value) {
    // The first separator splits the word, and later ones stay in the value. `value` points into
    // `word`, so it lives no longer than that.
    const char* sep = std::strpbrk(word, ":=");
    if (!sep || sep == word) return false;
    key.assign(word, static_cast<std::size_t>(sep - word));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    value = sep + 1;
    return true;
}

bool LooksLikeOption(const char* word) {
    if (!word[0]) return false;
    // The word isn't empty here, so index 1 is at worst its terminator.
    if (word[1] == ':' || word[1] == '=') return true;
    return (word[0] == 'l' || word[0] == 'L') && (word[1] == 'c' || word[1] == 'C') && (word[2] == ':' || word[2] == '=');
}

bool ReadOnOff(const char* text, bool& flag) {
    if (EqualNoCase(text, "ON")) {
        flag = true;
        return true;
    }
    if (EqualNoCase(text, "OFF")) {
        flag = false;
        return true;
    }
    return false;
}

bool ReadDecimal(const char* text, uint32_t& value, bool nonZero) {
    if (!text[0] || !ReadNumberArg(text, value, 10)) return false;
    // A refused 0 has already been stored in `value`, so the result must be tested before the
    // value is used.
    return !nonZero || value != 0;
}

std::string EvaluateName(const char* text, bool decimal) {
    Value value;
    // Without a hook, or when the evaluation fails, the word itself is the name. A number 26
    // becomes 1A, or 26 when `decimal` is set.
    if (console::ExpressionHook evaluate = console::GetExpressionHook(); evaluate && evaluate(text, value)) {
        if (value.isText) return value.text;
        char digits[16];
        std::snprintf(digits, sizeof digits, decimal ? "%u" : "%X", value.number);
        return digits;
    }
    return text;
}

bool PrintFileHelp(const char* const* lines, std::size_t count, const std::string& letters) {
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = lines[i];
        // The search goes on behind the inserted letters, so letters that contain the pattern
        // can't cause an endless loop.
        for (std::size_t at = line.find("%*.*s"); at != std::string::npos; at = line.find("%*.*s", at + letters.size()))
            line.replace(at, 5, letters);
        if (!LogPrint(MSG_OUT, "%s", line.c_str())) return false;
    }
    return true;
}

bool BadCommand(const ArgVector& argv) { return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid command.\n", argv[0]); }
bool BadStart(const char* text) { return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid start address.\n", text); }
bool BadEnd(const char* text) { return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid end address or length.\n", text); }

}  // namespace display
