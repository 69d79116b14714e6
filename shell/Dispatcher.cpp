#include "shell/Dispatcher.h"

#include <strings.h>

#include <cctype>
#include <string>

#include "console/Log.h"
#include "shell/Assignment.h"
#include "shell/CommandTable.h"
#include "shell/Script.h"
#include "shell/ShellState.h"

namespace {

// Where the words of the running statement stand on the echoed line.
int g_wordColumns[kArgWords];
bool g_haveColumns = false;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The control words whose statements run to the end of the line.
bool IsControlWord(const char* word, std::size_t length) {
    static const char* const kWords[] = {"if", "else", "while"};
    for (const char* keyword : kWords)
        if (length == std::strlen(keyword) && strncasecmp(word, keyword, length) == 0) return true;
    return false;
}

// Words keep at most 255 characters; what follows is dropped.
struct WordBuilder {
    char* word;
    std::size_t length = 0;
    void Add(char c) {
        if (length < kArgWordSize - 1) word[length++] = c;
        word[length] = '\0';
    }
};

// Runs the first statement of `text`; `base` is the column of text[0] in the
// echoed line. *rest becomes the offset just after the semicolon that ended
// the statement, or npos when the statement ended the line.
bool ExecuteStatement(const char* text, std::size_t length, std::size_t base, bool* ran, std::size_t* rest) {
    *rest = std::string::npos;
    std::size_t pos = 0;
    while (pos < length && IsBlank(text[pos])) ++pos;
    const std::size_t start = pos;
    // The first word ends at a blank, a tab or the end. Only its first six
    // characters are looked at here (no control word is longer), so that a
    // line of many statements is not scanned once per statement.
    std::size_t wordEnd = start;
    auto inWord = [&](std::size_t i) { return i < length && !IsBlank(text[i]) && text[i] != '\0'; };
    while (wordEnd - start < 6 && inWord(wordEnd)) ++wordEnd;
    const bool control = !inWord(wordEnd) && IsControlWord(text + start, wordEnd - start);

    bool assignment = false;
    std::size_t commandStart = start;
    std::size_t end = length;       // end of this statement
    bool endsAtSemicolon = false;
    bool inQuotes = false;
    bool firstBlankSeen = false;
    for (std::size_t i = start; i < length; ++i) {
        const char c = text[i];
        if (c == '\0') {
            end = i;
            break;
        }
        if (c == '"' && (i == 0 || text[i - 1] != '\\')) inQuotes = !inQuotes;
        if (c == ' ' && !firstBlankSeen) {
            firstBlankSeen = true;
            if (i + 2 < length && text[i + 1] == '=' && text[i + 2] == ' ') {
                assignment = true;
                commandStart = i + 3;
                while (commandStart < length && IsBlank(text[commandStart])) ++commandStart;
                i = commandStart - 1;
                continue;
            }
            if (control) {
                end = length;
                break;
            }
        }
        if (inQuotes) continue;
        if (c == '\'') {
            end = i;
            break;
        }
        if (c == ';' && !control) {
            end = i;
            endsAtSemicolon = true;
            break;
        }
    }

    ShellState& shell = Shell();
    if (commandStart < end) {
        ArgVector& argv = *shell.argv;
        int columns[kArgWords];
        const int count = Tokenize(text + commandStart, end - commandStart, argv, columns);
        for (int i = 0; i < count && i < kArgWords; ++i)
            g_wordColumns[i] = static_cast<int>(base + commandStart) + columns[i];
        g_haveColumns = true;
        if (count >= kArgWords) return LogPrint(MSG_ERR, "ERROR: Too many arguments (max %u).\n", kArgWords - 1);
        if (count > 0) {
            Value result;
            result.Clear();
            if (ran) *ran = true;
            const bool ok = ExecuteCommand(count, argv, result);
            g_haveColumns = false;  // the words may have been replaced by nested statements
            if (!ok) return false;
            if (assignment) {
                while (inWord(wordEnd)) ++wordEnd;
                std::string token(text + start, text + wordEnd);
                if (!AssignResult(token.c_str(), static_cast<int>(base + start), result)) return false;
            }
        }
    }
    if (endsAtSemicolon) *rest = end + 1;
    return true;
}

}  // namespace

bool ExecuteLine(const char* text, std::size_t length, bool* ran) {
    if (!text) return true;
    // One statement after the other, in a loop: a script line may hold
    // thousands of them.
    std::size_t base = 0;
    for (;;) {
        std::size_t rest = 0;
        if (!ExecuteStatement(text + base, length - base, base, ran, &rest)) return false;
        if (rest == std::string::npos) return true;
        base += rest;
    }
}

int StatementWordColumn(int n) {
    if (!g_haveColumns || n < 0 || n >= kArgWords) return -1;
    return g_wordColumns[n];
}

int Tokenize(const char* text, std::size_t length, ArgVector& argv, int* columns) {
    argv.Clear();
    std::size_t pos = 0;
    while (pos < length && IsBlank(text[pos])) ++pos;
    int count = 0;
    WordBuilder word{argv[0]};
    auto endWord = [&]() {
        if (word.length == 0) return;
        ++count;
        if (count < kArgWords) word = WordBuilder{argv[count]};
    };
    // Copies a quoted part or a bracket group whole: at most 254 characters of
    // it are kept, then its closing character.
    auto copyGroup = [&](char open, char close) {
        std::size_t kept = 1;
        word.Add(open);
        int depth = 1;
        ++pos;
        while (pos < length && text[pos] != '\0') {
            const char c = text[pos];
            if (open == '"' && c == '\\' && pos + 1 < length && text[pos + 1] != '\0') {
                if (kept + 2 <= 254) {
                    word.Add(c);
                    word.Add(text[pos + 1]);
                }
                kept += 2;
                pos += 2;
                continue;
            }
            ++pos;
            if (open != '"' && c == open) ++depth;
            if (c == close && --depth == 0) {
                word.Add(close);
                return;
            }
            if (kept < 254) word.Add(c);
            ++kept;
        }
    };
    while (pos < length && count < kArgWords) {
        const char c = text[pos];
        if (c == '\0') break;
        if (columns && word.length == 0 && !IsSeparator(c)) columns[count] = static_cast<int>(pos);
        if (c == '"') {
            copyGroup('"', '"');
        } else if (c == '(') {
            copyGroup('(', ')');
        } else if (c == '[') {
            copyGroup('[', ']');
        } else if (IsSeparator(c)) {
            endWord();
            while (pos < length && IsSeparator(text[pos])) ++pos;
        } else {
            word.Add(c);
            ++pos;
        }
    }
    if (count < kArgWords) endWord();
    return count;
}

bool ExecuteCommand(int argc, ArgVector& argv, Value& result) {
    for (char* p = argv[0]; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    int row = 0;
    if (!FindCommand(argv[0], &row)) return RunScript(true, argc, argv, result);
    const CommandEntry& entry = g_Commands[row];
    if (!entry.handler) return LogPrint(MSG_ERR, "ERROR: This command is not implemented yet.\n");
    const bool helpOnly = argc == 2 && argv[1][0] == '?';
    if (!Shell().controllerPresent && !entry.runsWithoutController && !helpOnly)
        return LogPrint(MSG_ERR, "!!!!! ERROR: This command cannot be invoked with the /nocard switch.\n");
    return entry.handler(argc, argv, result);
}
