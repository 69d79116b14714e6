#include "shell/Statement.h"

#include <strings.h>

#include <cstring>

namespace shell {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The control words whose statements run to the end of the line.
bool IsControlWord(const char* word, std::size_t length) {
    static const char* const kWords[] = {"if", "else", "while"};
    for (const char* keyword : kWords)
        if (length == std::strlen(keyword) && strncasecmp(word, keyword, length) == 0) return true;
    return false;
}

}  // namespace

StatementSplit SplitStatement(const char* text, std::size_t length) {
    StatementSplit split;
    std::size_t pos = 0;
    while (pos < length && IsBlank(text[pos])) ++pos;
    const std::size_t start = pos;
    // The first word ends at a blank, a tab or the end. Only its first six
    // characters are looked at here (no control word is longer), so that a
    // line of many statements is not scanned once per statement.
    auto inWord = [&](std::size_t i) { return i < length && !IsBlank(text[i]) && text[i] != '\0'; };
    std::size_t wordEnd = start;
    while (wordEnd - start < 6 && inWord(wordEnd)) ++wordEnd;
    const bool control = !inWord(wordEnd) && IsControlWord(text + start, wordEnd - start);

    split.start = start;
    split.control = control;
    split.commandStart = start;
    split.end = length;
    bool inQuotes = false;
    bool firstBlankSeen = false;
    for (std::size_t i = start; i < length; ++i) {
        const char c = text[i];
        if (c == '\0') {
            split.end = i;
            break;
        }
        if (c == '"' && (i == 0 || text[i - 1] != '\\')) inQuotes = !inQuotes;
        if (c == ' ' && !firstBlankSeen) {
            firstBlankSeen = true;
            if (i + 2 < length && text[i + 1] == '=' && text[i + 2] == ' ') {
                split.assignment = true;
                std::size_t commandStart = i + 3;
                while (commandStart < length && IsBlank(text[commandStart])) ++commandStart;
                split.commandStart = commandStart;
                i = commandStart - 1;
                continue;
            }
            if (control) {
                split.end = length;
                break;
            }
        }
        if (inQuotes) continue;
        if (c == '\'') {
            split.end = i;
            break;
        }
        if (c == ';' && !control) {
            split.end = i;
            split.rest = i + 1;
            break;
        }
    }
    if (split.assignment) {
        while (inWord(wordEnd)) ++wordEnd;
        split.tokenEnd = wordEnd;
    }
    return split;
}

}  // namespace shell
