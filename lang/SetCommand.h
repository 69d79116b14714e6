// SET: view and change anything that has a name, and the value prompts.
//
//   SET                      lists the user variables of the current scope
//   SET token                shows the token (registers, features, memory, $vars)
//   SET token expression     writes the token
//   SET token .              prompts for the value (for a register: for a bit)
//   SET 28 14                a number literal names a register: REG[28h]
//
// The feature setter below is the one road by which any feature is written
// (tokens, assignments, prompts); it checks numeric features against their
// limits and step before anything is written.
//
// Operations that return an int give 0 on success or a 1-based error column
// with a message through `message`; the message stays valid until the next
// call of these operations. kPromptStopped means the output was abandoned
// with ESC at a page pause: nothing more is to be printed.
#pragma once
#include <memory>

#include "value/ArgVector.h"
#include "lang/PreparedCommand.h"

namespace lang {

inline constexpr int kPromptStopped = -1;
// Width of information pages shown by SET and its prompts.
inline constexpr int kInfoPageColumns = 80;

bool CmdSet(int argc, ArgVector& argv, Value& result);
// SET $name expression, prepared once (lang/PreparedCommand.h); null for the other forms.
std::unique_ptr<PreparedCommand> PrepareSet(int argc, const ArgVector& argv);

// Where word `n` of the statement stands on the echoed line, for the carets of
// SET's errors. The shell installs its own, which knows the blanks typed and
// the statements before this one on the line; without one SET counts the
// words and one blank after each.
using WordColumnSource = int (*)(const ArgVector& argv, int n);
void SetWordColumnSource(WordColumnSource source);

// Writes `value` (a number, or a text as typed at a prompt) into the feature
// `name` (lower case, available). With `show` the write is echoed (class SET).
int SetFeature(const char* name, const Value& value, bool show, const char** message);

// Prints the feature's information page (each line begun with `prefix`, which
// may be null) and, for NUMB and ADDR features, its limits (class OUT).
// 1 for an unknown feature.
int ShowFeatureInfo(const char* name, const char* prefix, const char** message = nullptr);

// Shows the feature's page and reads a new value from the user; an empty
// answer changes nothing.
int PromptFeature(const char* name, const char** message);

// The period form of SET: prompts for a feature, or for a register shows its
// bit map and asks for the bit whose feature is to be set.
int PromptToken(const char* token, const char** message);

}  // namespace lang
