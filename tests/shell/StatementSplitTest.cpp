// The statement splitter on its own: where a statement's words begin and
// end, assignments, comments, quotes and the control words that keep the
// rest of the line.
#include <gtest/gtest.h>

#include <string>

#include "shell/Statement.h"

namespace {

constexpr std::size_t kLine = std::string::npos;  // "ended the line"

struct Case {
    std::string text;
    std::string command;  // the command's text
    std::size_t rest;     // where the next statement begins, or kLine
    std::string token;    // an assignment's token, empty when none
    bool control;
};

TEST(StatementSplit, CutsTheFirstStatement) {
    const Case cases[] = {
        {"h 5; h 6", "h 5", 4, "", false},
        {"  \t h 5 ;h 6", "h 5 ", 9, "", false},
        {"h 5", "h 5", kLine, "", false},
        {"", "", kLine, "", false},
        {";h", "", 1, "", false},
        // Only quotes protect a semicolon; a quote after a backslash does not count.
        {"print \"a;b\"; h", "print \"a;b\"", 12, "", false},
        {"print \"a\\\";b\"; h", "print \"a\\\";b\"", 14, "", false},
        {"print (1;2)", "print (1", 9, "", false},
        // A single quote outside quotes makes the rest a comment.
        {"h 5 ' comment; h 6", "h 5 ", kLine, "", false},
        {"print \"it's\"; h", "print \"it's\"", 13, "", false},
        // IF, ELSE and WHILE keep the whole line, in any case, as whole words only.
        {"if 1 then h 1; h 2", "if 1 then h 1; h 2", kLine, "", true},
        {"ELSE h 1; h 2", "ELSE h 1; h 2", kLine, "", true},
        {"While 1 do h; h", "While 1 do h; h", kLine, "", true},
        {"iff 1; h", "iff 1", 6, "", false},
        {"i 1; h", "i 1", 4, "", false},
        {"while(1) do h; h", "while(1) do h", 14, "", false},
        {"if 1 then h ' note", "if 1 then h ' note", kLine, "", true},
        // The assignment form needs a blank on each side of "=".
        {"$k = input key; h", "input key", 15, "$k", false},
        {"$k =   calc 1", "calc 1", kLine, "$k", false},
        {"$k=input key", "$k=input key", kLine, "", false},
        {"$k =input key", "$k =input key", kLine, "", false},
        {"reg[20] = calc 5", "calc 5", kLine, "reg[20]", false},
        {"$a\tb = calc 1", "calc 1", kLine, "$a", false},
        // A NUL ends the statement and the line.
        {std::string("h 5\0; h 6", 9), "h 5", kLine, "", false},
    };
    for (const Case& c : cases) {
        const shell::StatementSplit s = shell::SplitStatement(c.text.data(), c.text.size());
        const std::string command =
            s.Empty() ? std::string() : c.text.substr(s.commandStart, s.end - s.commandStart);
        EXPECT_EQ(command, c.command) << c.text;
        EXPECT_EQ(s.rest, c.rest) << c.text;
        EXPECT_EQ(s.assignment, !c.token.empty()) << c.text;
        if (s.assignment) {
            EXPECT_EQ(c.text.substr(s.start, s.tokenEnd - s.start), c.token) << c.text;
        }
        EXPECT_EQ(s.control, c.control) << c.text;
    }
}

TEST(StatementSplit, ReadsNoFurtherThanItsLength) {
    // The text goes on past the given length; the split must not look there.
    const std::string text = "h 5 and more; h 6";
    const shell::StatementSplit s = shell::SplitStatement(text.data(), 3);
    EXPECT_EQ(s.end, 3u);
    EXPECT_EQ(s.rest, kLine);
    const shell::StatementSplit blanks = shell::SplitStatement("   ;", 3);
    EXPECT_TRUE(blanks.Empty());
    EXPECT_EQ(blanks.rest, kLine);
}

TEST(StatementSplit, ALongLineOfStatementsIsCutOneByOne) {
    // Each cut looks at its own statement only, so walking a long line stays linear.
    std::string line;
    for (int i = 0; i < 50000; ++i) line += "h 1;";
    std::size_t at = 0;
    int statements = 0;
    for (;;) {
        const shell::StatementSplit s = shell::SplitStatement(line.data() + at, line.size() - at);
        ++statements;
        if (s.rest == kLine) break;
        at += s.rest;
    }
    EXPECT_EQ(statements, 50001);  // the last one is empty
}

}  // namespace
