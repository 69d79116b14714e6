#include "shell/Dispatcher.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/Log.h"
#include "lang/SetCommand.h"
#include "shell/Assignment.h"
#include "shell/CommandTable.h"
#include "shell/Script.h"
#include "shell/ScriptCommands.h"
#include "shell/ShellState.h"
#include "shell/Statement.h"

namespace shell {

namespace {

// Where the words of the running statement stand on the echoed line.
int g_wordColumns[kArgWords];
bool g_haveColumns = false;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Words keep at most 255 characters; what follows is dropped.
struct WordBuilder {
    char* word;
    std::size_t length = 0;
    void Add(char c) {
        if (length < kArgWordSize - 1) word[length++] = c;
        word[length] = '\0';
    }
};

// The commands that prepare themselves for a statement run many times.
struct PreparerRow {
    CommandHandler handler;
    lang::CommandPreparer prepare;
};
const PreparerRow kPreparers[] = {
    {lang::CmdSet, lang::PrepareSet},
    {CmdIf, PrepareIf},
    {CmdElse, PrepareElse},
    {CmdWhile, PrepareWhile},
};

lang::CommandPreparer PreparerFor(CommandHandler handler) {
    for (const PreparerRow& row : kPreparers)
        if (row.handler == handler) return row.prepare;
    return nullptr;
}

// Runs the command of table row `row` (-1: word 0 names a script).
bool RunCommandRow(int row, int argc, ArgVector& argv, Value& result) {
    if (row < 0) return RunScript(true, argc, argv, result);
    const CommandEntry& entry = g_Commands[row];
    if (!entry.handler) return LogPrint(MSG_ERR, "ERROR: This command is not implemented yet.\n");
    const bool helpOnly = argc == 2 && argv[1][0] == '?';
    if (!Shell().controllerPresent && !entry.runsWithoutController && !helpOnly)
        return LogPrint(MSG_ERR, "!!!!! ERROR: This command cannot be invoked with the /nocard switch.\n");
    return entry.handler(argc, argv, result);
}

void LowerCase(char* word) {
    for (char* p = word; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

// The table row of command word `word` (-1: it names a script). A command
// word is case-blind and reaches its handler lower-cased; a script's name
// stays as typed, since file names are not case-blind here.
int FindCommandWord(char* word) {
    char lower[kArgWordSize];
    std::snprintf(lower, sizeof lower, "%s", word);
    LowerCase(lower);
    int row = 0;
    if (!FindCommand(lower, &row)) return -1;
    std::memcpy(word, lower, std::strlen(lower) + 1);
    return row;
}

}  // namespace

// One statement, cut and broken into words once.
struct PreparedStatement {
    StatementSplit split;
    std::size_t base = 0;             // where the statement's text begins in the line
    int count = 0;                    // words; kArgWords means too many
    std::vector<std::string> words;   // word 0 in lower case when it is a command
    std::vector<int> columns;         // each word's column on the echoed line
    int row = -1;                     // the command's table row; -1: word 0 names a script
    std::unique_ptr<lang::PreparedCommand> command;  // null: the handler runs with the words
    bool needsController = false;     // the prepared command waits for the controller
    std::string token;                // an assignment's token
};

struct PreparedLine {
    std::string text;
    std::vector<std::unique_ptr<PreparedStatement>> statements;  // as far as the line has run
    std::size_t next = 0;                      // where the first statement not yet prepared begins
    ~PreparedLine();
};

namespace {

// Statements held by prepared lines, to bound what the line cache keeps.
std::size_t g_preparedStatements = 0;

// Prepares the statement that begins at `base` of `text`: split, tokenised
// into the shared vector (as running it needs anyway), its command found and,
// when the command can, prepared.
void PrepareStatement(const char* text, std::size_t length, std::size_t base, PreparedStatement& st) {
    st.split = SplitStatement(text + base, length - base);
    st.base = base;
    if (st.split.Empty()) return;
    const StatementSplit& split = st.split;
    ArgVector& argv = *Shell().argv;
    int columns[kArgWords];
    st.count = Tokenize(text + base + split.commandStart, split.end - split.commandStart, argv, columns);
    const int n = st.count < kArgWords ? st.count : kArgWords;
    st.words.reserve(static_cast<std::size_t>(n));
    st.columns.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        st.columns.push_back(static_cast<int>(base + split.commandStart) + columns[i]);
        g_wordColumns[i] = st.columns.back();
    }
    if (split.assignment) st.token.assign(text + base + split.start, text + base + split.tokenEnd);
    if (st.count > 0 && st.count < kArgWords) {
        st.row = FindCommandWord(argv[0]);
        if (st.row >= 0) {
            if (lang::CommandPreparer prepare = PreparerFor(g_Commands[st.row].handler)) {
                g_haveColumns = true;  // as while the handler runs
                st.command = prepare(st.count, argv);
                g_haveColumns = false;
                st.needsController = !g_Commands[st.row].runsWithoutController;
            }
        }
    }
    for (int i = 0; i < n; ++i) st.words.emplace_back(argv[i]);
}

bool RunStatement(const PreparedStatement& st, bool* ran, Value* last) {
    if (st.split.Empty()) return true;
    // A prepared command knows its words and their columns; anything else gets
    // them in the vector, as the handler expects.
    const bool prepared = st.command && (!st.needsController || Shell().controllerPresent);
    if (!prepared) {
        ArgVector& argv = *Shell().argv;
        const int n = st.count < kArgWords ? st.count : kArgWords;
        argv.Clear();
        for (int i = 0; i < n; ++i) {
            const std::string& word = st.words[static_cast<std::size_t>(i)];
            std::memcpy(argv[i], word.c_str(), word.size() + 1);
            g_wordColumns[i] = st.columns[static_cast<std::size_t>(i)];
        }
        g_haveColumns = true;
    }
    if (st.count >= kArgWords) return LogPrint(MSG_ERR, "ERROR: Too many arguments (max %u).\n", kArgWords - 1);
    if (st.count == 0) return true;
    Value result(kScratch);
    result.Clear();
    if (ran) *ran = true;
    const bool ok = prepared ? st.command->Run(result) : RunCommandRow(st.row, st.count, *Shell().argv, result);
    g_haveColumns = false;  // the words may have been replaced by nested statements
    if (last) *last = result;
    if (!ok) return false;
    if (st.split.assignment)
        return AssignResult(st.token.c_str(), static_cast<int>(st.base + st.split.start), result);
    return true;
}

// Lines longer than this are run as they are cut and not kept.
constexpr std::size_t kKeptLineLength = 16384;
// When the kept lines hold more statements than this, the cache starts afresh.
constexpr std::size_t kKeptStatements = 100000;

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

PreparedLine::~PreparedLine() { g_preparedStatements -= statements.size(); }

std::shared_ptr<PreparedLine> PrepareLine(std::string_view text) {
    if (text.size() > kKeptLineLength) return nullptr;
    static std::unordered_map<std::string, std::shared_ptr<PreparedLine>, TextHash, std::equal_to<>> cache;
    if (auto it = cache.find(text); it != cache.end()) return it->second;
    if (g_preparedStatements > kKeptStatements) cache.clear();  // lines still running live on
    auto line = std::make_shared<PreparedLine>();
    line->text.assign(text);
    cache.emplace(line->text, line);
    return line;
}

bool RunPreparedLine(PreparedLine& line, bool* ran, Value* last) {
    for (std::size_t i = 0;; ++i) {
        if (i == line.statements.size()) {
            auto st = std::make_unique<PreparedStatement>();
            PrepareStatement(line.text.data(), line.text.size(), line.next, *st);
            if (st->split.rest != std::string::npos) line.next += st->split.rest;
            line.statements.push_back(std::move(st));
            ++g_preparedStatements;
        }
        // A statement stays where it is while a nested run of the same line adds more.
        const PreparedStatement& st = *line.statements[i];
        if (st.command && !st.needsController && !st.split.assignment) {
            // The usual case of a loop, in short: a prepared command on its own.
            Value result(kScratch);
            result.Clear();
            if (ran) *ran = true;
            const bool ok = st.command->Run(result);
            g_haveColumns = false;
            if (last) *last = result;
            if (!ok) return false;
        } else if (!RunStatement(st, ran, last)) {
            return false;
        }
        if (st.split.rest == std::string::npos) return true;
    }
}

bool ExecuteLine(const char* text, std::size_t length, bool* ran, Value* last) {
    if (!text) return true;
    const std::string_view line(text, strnlen(text, length));  // a NUL ends the line
    if (std::shared_ptr<PreparedLine> prepared = PrepareLine(line)) return RunPreparedLine(*prepared, ran, last);
    // Too long to keep: one statement after the other, each forgotten once it ran.
    std::size_t base = 0;
    for (;;) {
        PreparedStatement st;
        PrepareStatement(line.data(), line.size(), base, st);
        if (!RunStatement(st, ran, last)) return false;
        if (st.split.rest == std::string::npos) return true;
        base += st.split.rest;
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
    return RunCommandRow(FindCommandWord(argv[0]), argc, argv, result);
}

}  // namespace shell
