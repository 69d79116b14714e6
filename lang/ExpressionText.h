// How the evaluator reads the text of an expression: blanks, case, escaped
// quotes and brackets, shared by the operator table, the converters and the
// prepared nodes.
#pragma once
#include <cstddef>
#include <string_view>

#include "value/Value.h"

namespace lang {

namespace evaluator {

inline constexpr std::size_t kMaxText = kValueTextSize - 1;
inline constexpr std::size_t npos = std::string_view::npos;

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Operators are ASCII words: fold case without the locale.
inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A double quote preceded by one backslash is escaped; two backslashes count as none.
inline bool EscapedAt(std::string_view t, std::size_t i) {
    return i > 0 && t[i - 1] == '\\' && !(i > 1 && t[i - 2] == '\\');
}

// The "]" that closes the "[" at open, skipping quoted text and nested
// brackets, so an index may itself hold an element; npos when none does.
inline std::size_t MatchingBracket(std::string_view t, std::size_t open) {
    int depth = 0;
    bool inQuotes = false;
    for (std::size_t i = open; i < t.size(); ++i) {
        const char c = t[i];
        if (inQuotes) {
            if (c == '"' && !EscapedAt(t, i)) inQuotes = false;
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']' && --depth == 0) {
            return i;
        }
    }
    return npos;
}

// `t` without its leading and trailing blanks; `lead` (when given) gets how
// many were dropped in front.
inline std::string_view TrimView(std::string_view t, std::size_t* lead) {
    std::size_t b = 0;
    while (b < t.size() && IsBlank(t[b])) ++b;
    std::size_t e = t.size();
    while (e > b && IsBlank(t[e - 1])) --e;
    if (lead) *lead = b;
    return t.substr(b, e - b);
}

inline void SetText(Value& v, std::string_view text) { v.SetText(text.substr(0, kMaxText)); }

}  // namespace evaluator

}  // namespace lang
