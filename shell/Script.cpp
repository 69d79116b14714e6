// Script files: finding them along RUNPATH, one frame per nesting level,
// sections, the early VERBOSE line, single-stepping and the line loop.
#include "shell/Script.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "console/Keyboard.h"
#include "console/Log.h"
#include "console/OutputState.h"
#include "lang/Evaluator.h"
#include "value/Helper.h"
#include "lang/Variables.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "shell/Dispatcher.h"
#include "shell/ScriptFrame.h"
#include "shell/ShellState.h"

namespace shell {

namespace {

ScriptFrame g_frames[kMaxScriptDepth];
int g_depth = 0;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsNameEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool ViewRunning() { return g_depth > 0; }
int ViewVerboseMask() { return g_depth > 0 ? g_frames[g_depth - 1].level.verboseMask : 15; }
void ViewSetVerboseMask(int mask) {
    if (g_depth > 0) g_frames[g_depth - 1].level.verboseMask = mask;
}
const char* ViewName() { return g_depth > 0 ? g_frames[g_depth - 1].level.name().c_str() : ""; }
ShellState& g_shell = Shell();
bool ViewSingleStep() { return g_shell.singleStep; }

void EnsureScriptView() {
    static bool installed = false;
    if (!installed) {
        InstallScriptView();
        installed = true;
    }
}

// A word evaluated in the caller's scope: a text stays, a number is written in
// hexadecimal (with `suffix`), and a word that is no expression stays as it is.
std::string EvaluateWord(const char* word, const char* scope, const char* suffix) {
    Value v;
    const char* message = nullptr;
    if (Evaluate(word, kArgWordSize, v, scope, &message) != 0) return word;
    if (v.isText) return v.text;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X%s", v.number, suffix);
    return buffer;
}

// The file name of a script: word 0 evaluated in the caller's scope. A name
// that reads as a hexadecimal number (add, cafe, 10) comes back as the digits
// it was typed with, since file names are case-sensitive here.
std::string ScriptName(const std::string& word, const char* scope) {
    std::string name = EvaluateWord(word.c_str(), scope, "");
    if (EqualNoCase(name, word)) return word;
    return name;
}

// Reads the script `path`, or the file whose name differs from it only in
// case (command words reach us lower-cased).
bool ReadScriptFile(const std::string& path, std::string& text) {
    if (platform::ReadFilePrefix(path, kMaxScriptBytes, text)) return true;
    std::string actual;
    return platform::FindFileIgnoringCase(path, actual) && platform::ReadFilePrefix(actual, kMaxScriptBytes, text);
}

// Finds the script along RUNPATH and reads it. `tried` is the last name
// tried; `unreadable` the first file that is there but could not be read.
bool FindScript(const std::string& name, std::string& text, std::string& tried, std::string& unreadable) {
    auto read = [&](const std::string& path) {
        if (ReadScriptFile(path, text)) return true;
        if (unreadable.empty() && platform::IsRegularFile(path)) unreadable = path;
        return false;
    };
    for (const std::string& dir : Shell().runPath) {
        std::string path = dir + name;
        if (read(path)) return true;
        path += ".txt";
        tried = path;
        if (read(path)) return true;
    }
    return false;
}

// Every "section" in the text, wherever it stands, marks a section.
void FindSections(ScriptFrame& frame) {
    const std::string_view text(frame.text);
    std::size_t search = 0;
    while (search < text.size()) {
        std::size_t at = FindNoCase(text.substr(search), "section");
        if (at == std::string_view::npos) break;
        at += search;
        if (frame.sections.size() >= kMaxSections) {
            LogPrint(MSG_ERR, "ERROR: Too many sections defined (currently cannot exceed %d).\n",
                     static_cast<int>(kMaxSections));
            break;
        }
        std::size_t p = at + 7;
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
        const std::size_t nameStart = p;
        while (p < text.size() && !IsNameEnd(text[p])) ++p;
        if (p - nameStart > kMaxSectionName) {
            LogPrint(MSG_ERR, "ERROR: Section name must not exceed %d characters.\n",
                     static_cast<int>(kMaxSectionName + 1));
            break;
        }
        frame.sections.push_back({std::string(text.substr(nameStart, p - nameStart)), at});
        search = p;
    }
    for (std::size_t i = 0; i < frame.sections.size(); ++i) {
        const std::string& name = frame.sections[i].name;
        if (name.empty()) continue;
        for (std::size_t j = i + 1; j < frame.sections.size(); ++j) {
            if (EqualNoCase(name, frame.sections[j].name)) {
                LogPrint(MSG_ERR, "ERROR: Section name \"%s\" is defined more than once.\n", name.c_str());
                break;
            }
        }
    }
}

// A VERBOSE line among the first five lines runs before the script starts,
// so that a script can silence its own echo. False when that line fails.
bool RunEarlyVerbose(const ScriptFrame& frame) {
    const std::string& text = frame.text;
    std::size_t pos = 0;
    for (int line = 0; line < 5; ++line) {
        while (pos < text.size() && IsLineEnd(text[pos])) ++pos;
        if (pos >= text.size()) break;
        std::size_t end = pos;
        while (end < text.size() && !IsLineEnd(text[end])) ++end;
        if (CompareNoCase(text.c_str() + pos, "VERBOSE", 7) == 0) return ExecuteLine(text.data() + pos, end - pos);
        pos = end;
    }
    return true;
}

// The single-step prompt; true when the user pressed ESC.
bool SingleStepPrompt() {
    static constexpr std::string_view kPrompt = "Press any key to continue or ESC to exit...";
    platform::ConsoleWrite(kPrompt);
    const int key = console::ReadExtendedKey();
    std::string erase(kPrompt.size(), '\b');
    erase.append(kPrompt.size(), ' ');
    erase.append(kPrompt.size(), '\b');
    platform::ConsoleWrite(erase);
    return key == console::KEY_ESC;
}

// Runs the lines of the current frame; false when a line failed.
bool RunLines(ScriptFrame& frame) {
    ShellState& shell = Shell();
    bool escaped = false;
    while (!shell.quit && !escaped && frame.position < frame.text.size()) {
        const std::size_t start = frame.position;
        std::size_t end = start;
        while (end < frame.text.size() && !IsLineEnd(frame.text[end])) ++end;
        const int length = static_cast<int>(end - start);
        const char* line = frame.text.data() + start;
        if (!LogPrint(MSG_CMD, "\n") || !LogPrint(MSG_CMD, "%s%.*s\n", shell.prompt.c_str(), length, line))
            return false;
        frame.position = end;  // a GOTO on the line moves it
        if (!ExecuteLine(line, end - start)) return false;
        if (shell.singleStep) escaped = SingleStepPrompt();
        if (!escaped)
            while (frame.position < frame.text.size() && IsLineEnd(frame.text[frame.position])) ++frame.position;
    }
    return true;
}

}  // namespace

ScriptFrame* CurrentScriptFrame() { return g_depth > 0 ? &g_frames[g_depth - 1] : nullptr; }

int ScriptDepth() { return g_depth; }

void InstallScriptView() {
    console::ScriptView view;
    view.running = ViewRunning;
    view.verboseMask = ViewVerboseMask;
    view.setVerboseMask = ViewSetVerboseMask;
    view.name = ViewName;
    view.singleStep = ViewSingleStep;
    SetScriptView(view);
}

bool RunScript(bool reportErrors, int argc, ArgVector& argv, Value& result) {
    EnsureScriptView();
    if (g_depth >= kMaxScriptDepth) return LogPrint(MSG_ERR, "ERROR: Exceeded allowed number of nested scripts.\n");
    if (argc < 1) argc = 1;
    if (argc > kArgWords) argc = kArgWords;

    const char* callerScope = lang::CurrentScope();
    const std::string word0 = argv[0];
    const std::string name = ScriptName(word0, callerScope);
    std::string text;
    std::string tried, unreadable;
    if (!FindScript(name, text, tried, unreadable)) {
        if (!reportErrors) return false;
        // A script that is there but may not be read says why.
        if (!unreadable.empty()) return LogPrint(MSG_ERR, "ERROR: %s\n", platform::FileErrorText(unreadable).c_str());
        return LogPrint(MSG_ERR, "ERROR: '%s' is not a valid command or script file which can be opened.\n",
                        tried.c_str());
    }

    // The new level, set up in the caller's scope.
    ScriptFrame& frame = g_frames[g_depth];
    lang::ScriptLevel& level = frame.level;
    level.args.clear();
    level.args.reserve(static_cast<std::size_t>(argc));
    level.args.push_back(word0);
    for (int i = 1; i < argc; ++i) level.args.push_back(EvaluateWord(argv[i], callerScope, "h"));
    // The scope is named before the level becomes current and stays as it is
    // while it is (prepared expressions rely on that).
    level.scope = word0 + std::to_string(g_depth + 1);
    ++g_depth;
    SetCurrentScriptLevel(&level);

    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    frame.text = std::move(text);
    frame.position = 0;
    frame.sections.clear();
    level.retval.Clear();
    level.verboseMask = 15;
    console::Output().pagingCounter = 0;

    FindSections(frame);
    const bool ok = RunEarlyVerbose(frame) && RunLines(frame);

    // The end of the level, whatever happened.
    result = level.retval;
    lang::DeleteVariableScope(level.scope.c_str());
    level.args.clear();
    frame.text.clear();
    frame.text.shrink_to_fit();
    frame.sections.clear();
    --g_depth;
    SetCurrentScriptLevel(g_depth > 0 ? &g_frames[g_depth - 1].level : nullptr);
    level.scope.clear();
    return ok;
}

}  // namespace shell
