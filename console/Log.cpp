#include "console/Log.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <string>

#include "console/Keyboard.h"
#include "console/OutputState.h"
#include "platform/Console.h"
#include "platform/Text.h"

namespace console {

namespace {

OutputState g_output;
ScriptView g_scriptView;
ExpressionHook g_expressionHook = nullptr;
ErrorObserver g_errorObserver = nullptr;

constexpr char kMorePrompt[] = "-- more [ESC to exit] --";

bool ScriptRunning() { return g_scriptView.running && g_scriptView.running(); }

// Writes text to the console, pausing after each line; false when ESC abandoned it.
bool WritePaged(const std::string& text) {
    // Each piece is written with its newline before PageLine counts it, so "a\nb" counts one line
    // and the trailing "b" none.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            platform::ConsoleWrite(std::string_view(text).substr(start));
            break;
        }
        platform::ConsoleWrite(std::string_view(text).substr(start, nl + 1 - start));
        start = nl + 1;
        if (PageLine()) return false;
    }
    return true;
}

}  // namespace

OutputState& Output() { return g_output; }
void SetScriptView(const ScriptView& view) { g_scriptView = view; }
const ScriptView& GetScriptView() { return g_scriptView; }
void SetExpressionHook(ExpressionHook hook) { g_expressionHook = hook; }
ExpressionHook GetExpressionHook() { return g_expressionHook; }
void SetErrorObserver(ErrorObserver observer) { g_errorObserver = observer; }

int EffectiveConsoleMask() {
    int mask = g_output.consoleMask;
    // ANDing lets a script hide classes but never reveal them: global 8 with level 15 stays 8.
    if (ScriptRunning() && g_scriptView.verboseMask) mask &= g_scriptView.verboseMask();
    return mask;
}

bool SingleSteppingScript() { return ScriptRunning() && g_scriptView.singleStep && g_scriptView.singleStep(); }

bool PageLine() {
    ++g_output.pagingCounter;
    if (g_output.haltLines == 0 || g_output.pagingCounter != g_output.haltLines) return false;
    g_output.pagingCounter = 0;
    platform::ConsoleWrite(kMorePrompt);
    int key = GetKey();
    // Some keys arrive as a prefix and a second code. Reading both here keeps the second from
    // being taken as the next key press.
    if (IsKeyPrefix(key)) key = GetKey();
    std::string erase;
    // sizeof includes the terminating zero, so the loop runs 24 times for the 24 visible
    // characters.
    for (std::size_t i = 0; i + 1 < sizeof kMorePrompt; ++i) erase += "\b \b";
    platform::ConsoleWrite(erase);
    return key == KEY_ESC;
}

static bool LogPrintV(int msgClass, const char* format, va_list args) {
    const bool result = msgClass != MSG_ERR;
    const bool stepping = SingleSteppingScript();
    const bool toLog = g_output.logFile && (stepping || (msgClass & g_output.logMask));
    const bool toConsole = stepping || (msgClass & EffectiveConsoleMask()) != 0;
    const bool observed = msgClass == MSG_ERR && g_errorObserver;
    if (!toLog && !toConsole && !observed) return result;  // nothing to format for
    std::string text = platform::FormatTextV(format, args);
    if (observed) g_errorObserver(text.c_str());
    bool logged = true;
    if (toLog) {
        const int saved = errno;
        errno = 0;
        logged = std::fwrite(text.data(), 1, text.size(), g_output.logFile) == text.size() &&
                 std::fflush(g_output.logFile) == 0;
        if (!logged) {
            // Said once; the log is then closed, so the rest is not lost silently either.
            const int error = errno != 0 ? errno : EIO;
            std::fclose(g_output.logFile);
            g_output.logFile = nullptr;
            g_output.logWriteFailed = true;
            platform::ConsoleWrite(platform::FormatText("ERROR: Could not write to log file '%s': %s.\n",
                                                        g_output.logName.c_str(), std::strerror(error)));
        }
        errno = saved;
    }
    if (!toConsole) return result && logged;
    if (!WritePaged(text)) return false;
    return result && logged;
}

}  // namespace console

using namespace console;

bool LogPrint(int msgClass, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool result = LogPrintV(msgClass, format, args);
    va_end(args);
    return result;
}

bool LogErrorAt(int column, const char* format, ...) {
    int blanks = column + g_output.promptLength;
    for (int i = 0; i < blanks; ++i) LogPrint(MSG_CMD, " ");
    LogPrint(MSG_CMD, "^\n");
    va_list args;
    va_start(args, format);
    std::string text = platform::FormatTextV(format, args);
    va_end(args);
    if (g_errorObserver) g_errorObserver(text.c_str());
    // The message is neither masked, logged nor paged; only a silenced console
    // (the startup script runs with no class shown, errors included) keeps it.
    if ((g_output.consoleMask & MSG_ERR) || SingleSteppingScript()) platform::ConsoleWrite(text);
    return false;
}
