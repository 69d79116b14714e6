// The statement dispatcher: splits lines into statements, recognises the
// assignment form, tokenises and runs commands from the command table.
#pragma once
#include <cstddef>

#include "lang/ArgVector.h"

// Runs every statement of one line. *ran (when given) becomes true when at
// least one statement with words ran.
bool ExecuteLine(const char* text, std::size_t length, bool* ran = nullptr);
// Runs one command whose words are already in `argv`.
bool ExecuteCommand(int argc, ArgVector& argv, Value& result);
// Splits `text` into words (quotes and bracket groups kept whole); returns the
// word count. `columns` (when given, 128 entries) receives each word's offset in `text`.
int Tokenize(const char* text, std::size_t length, ArgVector& argv, int* columns = nullptr);

// Column of word n of the statement being executed, counted on the echoed line
// (as LogErrorAt counts); -1 when the dispatcher did not record it.
int StatementWordColumn(int n);
