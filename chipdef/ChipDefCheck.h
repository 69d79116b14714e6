// Internal checks of the chip model: caller errors (an unknown feature name,
// an operation that does not fit the feature's type) and faults of the
// built-in document that can only come from a programming mistake. A failed
// check is reported through the installed handler and the operation goes on
// with a safe answer (false, 0 or an empty text); it never ends the program.
#pragma once

namespace chipdef {

using ChipDefCheckHandler = void (*)(const char* file, int line, const char* condition);

// Installs the handler (nullptr restores the default, which prints an error
// line on the output channels). Returns the previous handler.
ChipDefCheckHandler SetChipDefCheckHandler(ChipDefCheckHandler handler);

// Reports a failed check with the file, line and condition text.
void ChipDefCheckFailed(const char* file, int line, const char* condition);

}  // namespace chipdef

// Evaluates to the condition; reports it when false.
#define CHIPDEF_CHECK(cond) ((cond) ? true : (::chipdef::ChipDefCheckFailed(__FILE__, __LINE__, #cond), false))
// The same with the condition text given explicitly.
#define CHIPDEF_CHECK_TEXT(cond, text) ((cond) ? true : (::chipdef::ChipDefCheckFailed(__FILE__, __LINE__, text), false))
