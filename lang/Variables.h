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

#include "value/Value.h"

namespace lang {

inline constexpr std::size_t kMaxVariables = 1000;

// The kind and number of a variable (its text lives beside it in the table).
struct VariableCell {
    bool isText = false;
    std::uint32_t number = 0;
};

// Where a variable was found, so that a prepared expression or statement
// reaches it directly the next time. A ref is kept for one name and is only
// trusted while nothing that could move or hide the variable has happened:
// no variable was deleted, the table did not grow into new memory, and the
// running script level did not change (and, for a name that was not found,
// no variable was created). Refs are only used for the running level's scope
// (CurrentScope(), whose text does not change while it is current), which
// covers the globals at the prompt and "$$" names; any other scope is looked
// up by name.
struct VariableRef {
    std::uint64_t layout = 0;      // VariableLayout() when found
    std::size_t size = 0;          // the table's size then (for a name not found)
    const char* scope = nullptr;   // the scope asked for
    std::size_t slot = 0;          // its entry, or kNoVariable
    VariableCell* cell = nullptr;  // its kind and number, null when not found
};
inline constexpr std::size_t kNoVariable = static_cast<std::size_t>(-1);

// Stores `value` under `name` (with its leading "$"). False when the table is
// full and the name is new; an existing variable can always be changed.
bool SetVariable(std::string_view name, const Value& value, const char* scope);
// True when found; a number leaves the text empty.
bool GetVariable(std::string_view name, Value& value, const char* scope);
// The same through `ref`, which is refreshed when it no longer holds.
bool SetVariable(std::string_view name, const Value& value, const char* scope, VariableRef& ref);
bool GetVariable(std::string_view name, Value& value, const char* scope, VariableRef& ref);
// The kind and number `ref` reaches, when it still holds for `scope` (the
// running level's), else null: then go through SetVariable/GetVariable.
// Writing a number there is all that storing a number takes.
VariableCell* HeldVariable(const VariableRef& ref, const char* scope);
// Changes whenever a variable is deleted, the table moves, or the running
// script level changes. A ref with another layout must be looked up again.
std::uint64_t VariableLayout();
// Name of the n-th variable (0-based, table order) of the scope, or null.
const char* EnumerateVariable(std::size_t n, const char* scope);
// Removes every variable of the scope (null: the globals), keeping the order of the rest.
void DeleteVariableScope(const char* scope);
// Removes every variable (at program exit).
void DeleteAllVariables();
// Entries in the table.
std::size_t VariableCount();

}  // namespace lang
