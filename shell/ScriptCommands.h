// The script commands: RUN, RUNPATH, SECTION, GOTO, IF, ELSE, WHILE and
// SINGLESTEP (handlers of the command table).
#pragma once
#include <initializer_list>
#include <memory>
#include <string>

#include "value/ArgVector.h"
#include "lang/PreparedCommand.h"

namespace shell {

bool CmdRun(int argc, ArgVector& argv, Value& result);
bool CmdRunPath(int argc, ArgVector& argv, Value& result);
bool CmdSection(int argc, ArgVector& argv, Value& result);
bool CmdGoto(int argc, ArgVector& argv, Value& result);
bool CmdIf(int argc, ArgVector& argv, Value& result);
bool CmdElse(int argc, ArgVector& argv, Value& result);
bool CmdWhile(int argc, ArgVector& argv, Value& result);
bool CmdSingleStep(int argc, ArgVector& argv, Value& result);

// IF, ELSE and WHILE prepared once (lang/PreparedCommand.h): the condition
// and the statements they run are prepared when the statement first runs.
std::unique_ptr<lang::PreparedCommand> PrepareIf(int argc, const ArgVector& argv);
std::unique_ptr<lang::PreparedCommand> PrepareElse(int argc, const ArgVector& argv);
std::unique_ptr<lang::PreparedCommand> PrepareWhile(int argc, const ArgVector& argv);

// Prints help lines in class OUT, each by its own print; "%s" in a line is
// `word`. False when the user left a page pause with ESC.
bool Help(const char* word, std::initializer_list<const char*> lines);
// Column of word `n` in the statement: the lengths of the words before it
// plus one blank each (for the caret of LogErrorAt).
int WordColumn(const ArgVector& argv, int n);
// Words first..argc-1 joined with single blanks.
std::string JoinWords(const ArgVector& argv, int first, int argc);
// The command word in upper case, for help pages and messages.
std::string UpperWord(const char* word);
// The condition of the IF that ran last (the number 0 before any).
const Value& LastIfCondition();

}  // namespace shell
