// State of the output channels, owned by the console and set by the shell.
#pragma once
#include <cstdio>
#include <string>

namespace console {

struct OutputState {
    int consoleMask = 15;   // classes shown on the console
    int logMask = 15;       // classes copied to the log file
    int haltLines = 0;      // 0: never pause
    int pagingCounter = 0;  // lines since the last pause
    FILE* logFile = nullptr;
    std::string logName;    // the log file's name, for its error messages
    bool logWriteFailed = false;  // a write to the log file failed (it was then closed)
    int promptLength = 1;   // length of the "=" prompt, for the caret of LogErrorAt
};

OutputState& Output();

// What the output channels need to know of a running script. The shell
// installs these; without them no script is running.
struct ScriptView {
    bool (*running)() = nullptr;                // a script is running
    int (*verboseMask)() = nullptr;             // the running level's verbose mask
    void (*setVerboseMask)(int mask) = nullptr; // changes the running level's verbose mask
    const char* (*name)() = nullptr;            // word 0 of the running script, as typed
    bool (*singleStep)() = nullptr;             // single-step is on (only counts while a script runs)
};
void SetScriptView(const ScriptView& view);
const ScriptView& GetScriptView();

// Effective console mask: the global mask, ANDed with the running level's mask.
int EffectiveConsoleMask();
// True while a script runs with single-step on.
bool SingleSteppingScript();

// FLOG evaluates its file name as an expression; the language installs this.
// Returns false when the text is no valid expression.
}  // namespace console
struct Value;
namespace console {
using ExpressionHook = bool (*)(const char* text, Value& out);
void SetExpressionHook(ExpressionHook hook);
ExpressionHook GetExpressionHook();

// The pager, called after each console line; returns true when the user pressed ESC.
bool PageLine();

}  // namespace console
