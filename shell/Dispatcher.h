// The statement dispatcher: splits lines into statements, recognises the
// assignment form, tokenises and runs commands from the command table.
//
// Lines are prepared once: the first run of a line cuts it into statements
// (shell/Statement.h) and words, finds each command word in the table and
// lets the commands that can (SET, IF, ELSE, WHILE) prepare themselves
// (lang/PreparedCommand.h); the prepared line is kept by its text, so that
// the next run of the same text (a WHILE round, a GOTO back, a script run
// again) starts from there. What a line does depends on its text alone until
// it runs, so a line whose text changed is simply another line.
#pragma once
#include <cstddef>
#include <memory>
#include <string_view>

#include "value/ArgVector.h"
#include "lang/PreparedCommand.h"

namespace shell {

// Runs every statement of one line. *ran (when given) becomes true when at
// least one statement with words ran; *last (when given) receives the result
// of each statement that ran, so the last one's stays (the command's result
// value, as an assignment would store it).
bool ExecuteLine(const char* text, std::size_t length, bool* ran = nullptr, Value* last = nullptr);
// Runs one command whose words are already in `argv`.
bool ExecuteCommand(int argc, ArgVector& argv, Value& result);
// Splits `text` into words (quotes and bracket groups kept whole); returns the
// word count. `columns` (when given, 128 entries) receives each word's offset in `text`.
int Tokenize(const char* text, std::size_t length, ArgVector& argv, int* columns = nullptr);

// A line prepared for running, shared by everyone who runs the same text.
// Null for a line too long to keep (ExecuteLine then runs it as it goes).
struct PreparedLine;
std::shared_ptr<PreparedLine> PrepareLine(std::string_view text);
// Runs it as ExecuteLine runs its text.
bool RunPreparedLine(PreparedLine& line, bool* ran = nullptr, Value* last = nullptr);

// Column of word n of the statement being executed, counted on the echoed line
// (as LogErrorAt counts); -1 when the dispatcher did not record it.
int StatementWordColumn(int n);

}  // namespace shell
