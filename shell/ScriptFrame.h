// One running script level: its text, where it runs next, its sections, and
// the part other layers may see (arguments, scope, verbose mask, retval).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "lang/ScriptLevel.h"

namespace shell {

inline constexpr int kMaxScriptDepth = 10;
inline constexpr std::size_t kMaxScriptBytes = 204799;  // the rest of a longer file is ignored
inline constexpr std::size_t kMaxSections = 64;
inline constexpr std::size_t kMaxSectionName = 63;

struct ScriptSection {
    std::string name;         // possibly empty
    std::size_t offset = 0;   // where the word "section" stands
};

struct ScriptFrame {
    std::string text;
    std::size_t position = 0;  // next character to run
    std::vector<ScriptSection> sections;
    lang::ScriptLevel level;
};

// The running level's frame, or null at the prompt.
ScriptFrame* CurrentScriptFrame();

}  // namespace shell
