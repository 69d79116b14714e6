#include "lang/Variables.h"

#include <string>
#include <vector>

#include "lang/Helper.h"
#include "lang/ScriptLevel.h"

namespace {

struct Variable {
    std::string name;   // as first written, with its leading "$"
    bool isText = false;
    uint32_t number = 0;
    std::string text;
    bool global = true;
    std::string scope;  // meaningful when not global
};

std::vector<Variable>& Table() {
    static std::vector<Variable> table;
    return table;
}

// "$$name" is the global "$name".
void Normalise(std::string_view& name, const char*& scope) {
    if (name.size() >= 2 && name[0] == '$' && name[1] == '$') {
        name.remove_prefix(1);
        scope = nullptr;
    }
}

bool InScope(const Variable& v, const char* scope) {
    if (!scope) return v.global;
    return !v.global && EqualNoCase(v.scope, scope);
}

std::uint64_t g_layout = 1;

std::size_t FindSlot(std::string_view name, const char* scope) {
    auto& table = Table();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Variable& v = table[i];
        if (v.name.size() == name.size() && EqualNoCase(v.name, name) && InScope(v, scope)) return i;
    }
    return kNoVariable;
}

Variable* Find(std::string_view name, const char* scope) {
    const std::size_t slot = FindSlot(name, scope);
    return slot == kNoVariable ? nullptr : &Table()[slot];
}

// A new value for a variable that keeps its name and scope.
void StoreValue(Variable& v, const Value& value) {
    v.isText = value.isText;
    if (value.isText) {
        v.number = 0;
        v.text.assign(value.text);
    } else {
        v.number = value.number;
        v.text.clear();
    }
}

void Load(const Variable& v, Value& value) {
    if (v.isText)
        value.SetText(v.text);
    else
        value.SetNumber(v.number);
}

// Whether `ref` still names the entry it found for `scope` (the callers only
// keep refs for the running level's scope and the globals, see VariableRef).
bool Trusted(const VariableRef& ref, const char* scope) {
    if (ref.layout != g_layout || ref.scope != scope) return false;
    return ref.slot != kNoVariable || ref.size == Table().size();
}

// Looks the name up unless `ref` still holds; the entry or kNoVariable.
std::size_t Resolve(std::string_view name, const char* scope, VariableRef& ref) {
    if (Trusted(ref, scope)) return ref.slot;
    ref.layout = g_layout;
    ref.size = Table().size();
    ref.scope = scope;
    ref.slot = FindSlot(name, scope);
    return ref.slot;
}

void Store(Variable& v, const Value& value, const char* scope) {
    v.isText = value.isText;
    v.number = value.isText ? 0 : value.number;
    if (value.isText)
        v.text.assign(value.text);
    else
        v.text.clear();
    v.global = scope == nullptr;
    if (scope)
        v.scope.assign(scope);
    else
        v.scope.clear();
}

ScriptLevel* g_level = nullptr;

}  // namespace

bool SetVariable(std::string_view name, const Value& value, const char* scope) {
    Normalise(name, scope);
    if (Variable* v = Find(name, scope)) {
        Store(*v, value, scope);
        return true;
    }
    auto& table = Table();
    if (table.size() >= kMaxVariables) return false;
    table.emplace_back();
    table.back().name.assign(name);
    Store(table.back(), value, scope);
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
    const char* asked = scope;
    Normalise(name, scope);
    if (asked != CurrentScope()) return SetVariable(name, value, scope);
    const std::size_t slot = Resolve(name, scope, ref);
    if (slot != kNoVariable) {
        StoreValue(Table()[slot], value);
        return true;
    }
    if (!SetVariable(name, value, scope)) return false;
    ref.size = Table().size();
    ref.slot = ref.size - 1;  // appended
    return true;
}

bool GetVariable(std::string_view name, Value& value, const char* scope, VariableRef& ref) {
    const char* asked = scope;
    Normalise(name, scope);
    if (asked != CurrentScope()) return GetVariable(name, value, scope);
    const std::size_t slot = Resolve(name, scope, ref);
    if (slot == kNoVariable) return false;
    Load(Table()[slot], value);
    return true;
}

std::uint64_t VariableLayout() { return g_layout; }

const char* EnumerateVariable(std::size_t n, const char* scope) {
    for (const Variable& v : Table()) {
        if (!InScope(v, scope)) continue;
        if (n == 0) return v.name.c_str();
        --n;
    }
    return nullptr;
}

void DeleteVariableScope(const char* scope) {
    ++g_layout;
    auto& table = Table();
    std::size_t out = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (InScope(table[i], scope)) continue;
        if (out != i) table[out] = std::move(table[i]);
        ++out;
    }
    table.resize(out);
}

void DeleteAllVariables() {
    ++g_layout;
    Table().clear();
    Table().shrink_to_fit();
}

std::size_t VariableCount() { return Table().size(); }

ScriptLevel* CurrentScriptLevel() { return g_level; }
void SetCurrentScriptLevel(ScriptLevel* level) {
    g_level = level;
    ++g_layout;  // another scope now: refs found for the old one no longer hold
}
const char* CurrentScope() { return g_level ? g_level->scope.c_str() : nullptr; }
