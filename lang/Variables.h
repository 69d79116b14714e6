// User variables: "$name" lives in the scope of the running script level
// (global at the prompt), "$$name" is always the global "$name". One table of
// at most 1000 entries in creation order serves the whole program. Names and
// scopes compare without regard to case; a lookup with a scope sees only that
// scope, a lookup without scope only the globals.
//
// Array elements are plain variables whose name carries the index written
// as "[%08Xh]" (see ArrayElementName in lang/Evaluator.h).
#pragma once
#include <cstddef>
#include <string_view>

#include "lang/Value.h"

inline constexpr std::size_t kMaxVariables = 1000;

// Stores `value` under `name` (with its leading "$"). False when the table is
// full and the name is new; an existing variable can always be changed.
bool SetVariable(std::string_view name, const Value& value, const char* scope);
// True when found; a number leaves the text empty.
bool GetVariable(std::string_view name, Value& value, const char* scope);
// Name of the n-th variable (0-based, table order) of the scope, or null.
const char* EnumerateVariable(std::size_t n, const char* scope);
// Removes every variable of the scope (null: the globals), keeping the order of the rest.
void DeleteVariableScope(const char* scope);
// Removes every variable (at program exit).
void DeleteAllVariables();
// Entries in the table.
std::size_t VariableCount();
