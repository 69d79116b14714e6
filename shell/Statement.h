// Cutting a line into statements: where the first statement of a text
// begins and ends, whether it is an assignment, and where the rest of the
// line continues. Pure: it reads the text and nothing else.
//
// A statement begins after blanks and tabs. It is an assignment when its
// first blank is followed by "=" and a blank: the token is the first word
// and the command begins after "= " and any further blanks. Outside double
// quotes (a quote after a backslash does not count), "'" ends the statement
// and the line (the rest is a comment) and ";" ends the statement, unless the
// first word is IF, ELSE or WHILE: their statements run to the end of the
// line. A NUL ends the statement and the line.
#pragma once
#include <cstddef>
#include <string>

namespace shell {

struct StatementSplit {
    std::size_t start = 0;         // first character after the leading blanks
    std::size_t commandStart = 0;  // first character of the command's words
    std::size_t end = 0;           // end of the command's words
    std::size_t tokenEnd = 0;      // an assignment's token is [start, tokenEnd)
    bool assignment = false;
    bool control = false;          // the first word is IF, ELSE or WHILE
    std::size_t rest = std::string::npos;  // where the next statement begins, npos when the line ended

    bool Empty() const { return commandStart >= end; }
};

// Splits the first statement off `text` (at most `length` characters).
StatementSplit SplitStatement(const char* text, std::size_t length);

}  // namespace shell
