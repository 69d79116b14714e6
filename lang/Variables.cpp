/*
 * Keeps the user variables in one vector searched from the front, and lets prepared code skip that
 * search through a VariableRef. Access by name normalises the name, finds the slot and copies the
 * value in or out; access by ref first checks the remembered layout and scope against the present
 * ones. The shared g_layout counter ties the two together. Refs hold raw pointers into the vector,
 * so whatever moves or removes entries, or switches the script level, must increase it.
 */
#include "lang/Variables.h"

#include <string>
#include <vector>

#include "value/Helper.h"
#include "lang/ScriptLevel.h"

namespace lang {

namespace {

struct Variable {
    std::string name;   // as first written, with its leading "$"
    VariableCell cell;  // kind and number
    std::string text;   // meaningful when cell.isText
    bool global = true;
    std::string scope;  // meaningful when not global
};

std::vector<Variable> g_table;
// Starts at 1 because a fresh VariableRef has layout 0: its first use therefore fails the
// comparison and searches.
std::uint64_t g_layout = 1;
ScriptLevel* g_level = nullptr;

// "$$name" is the global "$name".
void Normalise(std::string_view& name, const char*& scope) {
    // One "$" is dropped and the scope is cleared: "$$count" asked for in a script becomes
    // "$count" among the globals.
    if (name.size() >= 2 && name[0] == '$' && name[1] == '$') {
        name.remove_prefix(1);
        scope = nullptr;
    }
}

bool InScope(const Variable& v, const char* scope) {
    if (!scope) return v.global;
    return !v.global && EqualNoCase(v.scope, scope);
}

std::size_t FindSlot(std::string_view name, const char* scope) {
    for (std::size_t i = 0; i < g_table.size(); ++i) {
        const Variable& v = g_table[i];
        // At most one entry can match, since SetVariable appends only after this search has
        // failed.
        if (v.name.size() == name.size() && EqualNoCase(v.name, name) && InScope(v, scope)) return i;
    }
    return kNoVariable;
}

// The pointer holds only until the table grows or entries are deleted.
Variable* Find(std::string_view name, const char* scope) {
    const std::size_t slot = FindSlot(name, scope);
    return slot == kNoVariable ? nullptr : &g_table[slot];
}

// A new value for a variable that keeps its name and scope.
void StoreValue(Variable& v, const Value& value) {
    v.cell.isText = value.isText;
    if (value.isText) {
        v.cell.number = 0;
        v.text.assign(value.text);
    } else {
        v.cell.number = value.number;  // the text is not looked at again
    }
}

void Load(const Variable& v, Value& value) {
    if (v.cell.isText)
        value.SetText(v.text);
    else
        value.SetNumber(v.cell.number);
}

void Store(Variable& v, const Value& value, const char* scope) {
    StoreValue(v, value);
    v.global = scope == nullptr;
    if (scope)
        v.scope.assign(scope);
    else
        v.scope.clear();
}

// Looks the name up unless `ref` still holds for the scope asked for; the
// entry or kNoVariable.
std::size_t Resolve(std::string_view name, const char* asked, VariableRef& ref) {
    // A found entry stays valid while the layout is unchanged. A miss must also match the size,
    // because an append within the capacity leaves the layout alone: a miss noted at 12 entries is
    // searched again at 13. Scopes are compared as pointers, not as text.
    if (ref.layout == g_layout && ref.scope == asked && (ref.cell || ref.size == g_table.size())) return ref.slot;
    const char* scope = asked;
    Normalise(name, scope);
    ref.layout = g_layout;
    ref.size = g_table.size();
    // Records the scope as asked, not as normalised, or a ref for a "$$" name would fail the test
    // above on each call from a script.
    ref.scope = asked;
    ref.slot = FindSlot(name, scope);
    ref.cell = ref.slot == kNoVariable ? nullptr : &g_table[ref.slot].cell;
    return ref.slot;
}

// Appends a variable (the caller checked the capacity and that it is new).
void Append(std::string_view name, const Value& value, const char* scope) {
    // Has to be tested before emplace_back, which reallocates a full vector and leaves the cell
    // pointers in refs dangling.
    if (g_table.size() == g_table.capacity()) ++g_layout;  // the entries move
    g_table.emplace_back();
    g_table.back().name.assign(name);
    Store(g_table.back(), value, scope);
}

}  // namespace

bool SetVariable(std::string_view name, const Value& value, const char* scope) {
    Normalise(name, scope);
    if (Variable* v = Find(name, scope)) {
        Store(*v, value, scope);
        return true;
    }
    if (g_table.size() >= kMaxVariables) return false;
    Append(name, value, scope);
    return true;
}

bool GetVariable(std::string_view name, Value& value, const char* scope) {
    Normalise(name, scope);
    const Variable* v = Find(name, scope);
    if (!v) return false;
    Load(*v, value);
    return true;
}

bool SetVariable(std::string_view name, const Value& value, const char* scope, VariableRef& ref) {
    // Another scope goes by name and leaves the ref untouched.
    if (scope != CurrentScope()) return SetVariable(name, value, scope);
    const std::size_t slot = Resolve(name, scope, ref);
    if (slot != kNoVariable) {
        StoreValue(g_table[slot], value);
        return true;
    }
    if (!SetVariable(name, value, scope)) return false;
    // The append changed the size, so the miss noted above no longer holds and this call searches
    // again, leaving the ref with the new cell.
    Resolve(name, scope, ref);  // the new entry
    return true;
}

bool GetVariable(std::string_view name, Value& value, const char* scope, VariableRef& ref) {
    if (scope != CurrentScope()) return GetVariable(name, value, scope);
    const std::size_t slot = Resolve(name, scope, ref);
    if (slot == kNoVariable) return false;
    Load(g_table[slot], value);
    return true;
}

std::uint64_t VariableLayout() { return g_layout; }

// Never searches or refreshes; a ref that recorded a miss also gives null, through its null cell.
VariableCell* HeldVariable(const VariableRef& ref, const char* scope) {
    if (ref.layout != g_layout || ref.scope != scope || scope != CurrentScope()) return nullptr;
    return ref.cell;
}

// Each call counts from the start of the table, so deleting variables between calls shifts the
// numbering.
const char* EnumerateVariable(std::size_t n, const char* scope) {
    for (const Variable& v : g_table) {
        if (!InScope(v, scope)) continue;
        if (n == 0) return v.name.c_str();
        --n;
    }
    return nullptr;
}

void DeleteVariableScope(const char* scope) {
    ++g_layout;
    std::size_t out = 0;
    for (std::size_t i = 0; i < g_table.size(); ++i) {
        if (InScope(g_table[i], scope)) continue;
        // Closes the gaps in place: with A, B, C and B in the scope, C moves to slot 1 and the
        // table shrinks to 2. The test avoids moving an entry onto itself.
        if (out != i) g_table[out] = std::move(g_table[i]);
        ++out;
    }
    g_table.resize(out);
}

void DeleteAllVariables() {
    ++g_layout;
    g_table.clear();
    g_table.shrink_to_fit();
}

std::size_t VariableCount() { return g_table.size(); }

ScriptLevel* CurrentScriptLevel() { return g_level; }
void SetCurrentScriptLevel(ScriptLevel* level) {
    g_level = level;
    // Comparing scope pointers alone would not do, as a new level's text could lie at the address
    // of an earlier one.
    ++g_layout;  // another scope now: refs found for the old one no longer hold
}
const char* CurrentScope() { return g_level ? g_level->scope.c_str() : nullptr; }

}  // namespace lang
