#include "shell/ScriptCommands.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/Log.h"
#include "lang/Evaluator.h"
#include "value/Helper.h"
#include "lang/ScriptLevel.h"
#include "platform/Files.h"
#include "shell/Dispatcher.h"
#include "shell/Script.h"
#include "shell/ScriptFrame.h"
#include "shell/ShellState.h"

namespace shell {

namespace {

// Written in one place, PreparedIf::Run, after the condition evaluated without error, so a failing
// IF leaves the earlier value for ELSE.
Value g_lastIf;  // shared by every level and the prompt

// Reads word 1 whatever argc says, so the vector must hold a terminated word there even when the
// command stands alone. Any word that begins with "?" counts.
bool AskedForHelp(const ArgVector& argv) { return argv[1][0] == '?'; }

// The first line of a script file, as the RUN listing reads it.
std::string FirstLine(const std::string& path) {
    // An unreadable file gives an empty line, which ListingLine rejects, so such a file is left
    // out of the listing without an error.
    std::string text;
    if (!platform::ReadFilePrefix(path, 65536, text)) return {};
    // A form feed ends the line as well as a newline. The carriage return of a CR LF ending is
    // taken off below, or it would end up in the printed description.
    const std::size_t end = text.find_first_of("\n\f");
    if (end != std::string::npos) text.resize(end);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

// The listing line of a self-describing script ("'name - description"), or
// empty when the first line does not describe the script.
std::string ListingLine(const std::string& first, std::size_t width) {
    if (first.empty() || first[0] != '\'') return {};
    // The first dash separates, even one inside the name: "'a-b - text" gives the name "a" and the
    // description "b - text".
    const std::size_t dash = first.find('-', 1);
    if (dash == std::string::npos) return {};
    std::string line = first.substr(1, dash - 1);
    // Pads a short name and cuts a long one to 42 characters, so that with " - " behind it every
    // description starts at column 45, counted from 0.
    line.resize(42, ' ');
    line += " - ";
    std::size_t desc = dash + 1;
    while (desc < first.size() && (first[desc] == ' ' || first[desc] == '\t')) ++desc;
    line += first.substr(desc);
    // Width 0 means no limit. With width 79 a longer line keeps 76 characters and ends in "...".
    // Below width 3 the dots themselves are cut by the last resize, so width 2 leaves "..".
    if (width > 0 && line.size() > width) {
        line.resize(width);
        line.replace(width >= 3 ? width - 3 : 0, 3, "...");
        line.resize(width);
    }
    return line;
}

// Lists the self-describing scripts of each run path entry. The result is the count so far,
// updated before each line is printed, so a listing that is broken off still returns a number.
bool ListScripts(Value& result) {
    ShellState& shell = Shell();
    // One column less than the page, 79 for the default 80. A page width of 1 or less becomes 0,
    // which ListingLine takes as no limit.
    const std::size_t width = shell.pageWidth > 1 ? static_cast<std::size_t>(shell.pageWidth - 1) : 0;
    uint32_t listed = 0;
    result.SetNumber(0);
    for (const std::string& dir : shell.runPath) {
        if (dir.empty()) continue;
        if (!LogPrint(MSG_OUT, "\n AVAILABLE SCRIPT FILES ::: %s*.txt\n", dir.c_str()) ||
            !LogPrint(MSG_OUT, " %s\n", std::string(78, '-').c_str()))
            return false;
        int listedHere = 0;
        for (const std::string& name : platform::ListFiles(dir, ".txt")) {
            // Directory and name are joined as they are, so a run path entry must end with its
            // separator. CmdRunPath appends it when it stores an entry.
            const std::string line = ListingLine(FirstLine(dir + name), width);
            if (line.empty()) continue;
            ++listed;
            ++listedHere;
            result.SetNumber(listed);
            if (!LogPrint(MSG_OUT, "%s\n", line.c_str())) return false;
        }
        // Counted per directory, and also printed when .txt files exist but none of them describes
        // itself in its first line.
        if (listedHere == 0 && !LogPrint(MSG_OUT, " No script files in current directory.\n")) return false;
    }
    return true;
}

// The statements of IF, ELSE and WHILE: words `first`.. joined with single
// blanks, behind as many blanks as word `first` stands into the statement, so
// that the carets of their errors point into the echoed line.
std::string ControlStatements(const ArgVector& argv, int first, int argc) {
    // For "IF 1 SLEEP 5" word 2 stands at column 5, so the result is five blanks followed by
    // "SLEEP 5".
    const int column = WordColumn(argv, first);
    std::string line(column > 0 ? static_cast<std::size_t>(column) : 0, ' ');
    line += JoinWords(argv, first, argc);
    return line;
}

// The statements of a prepared IF, ELSE or WHILE: the line prepared once, or
// the text itself when it is too long to keep.
struct ControlBody {
    // Must stay declared before `line`: members are initialized in this order, and PrepareLine
    // reads the finished text.
    std::string text;
    std::shared_ptr<PreparedLine> line;

    ControlBody(const ArgVector& argv, int first, int argc)
        : text(ControlStatements(argv, first, argc)), line(PrepareLine(text)) {}
    // Without a prepared line the text goes through ExecuteLine afresh on each run, so a WHILE
    // with long statements still works.
    bool Run() { return line ? RunPreparedLine(*line) : ExecuteLine(text.c_str(), text.size()); }
};

lang::PreparedExpression WordExpression(const ArgVector& argv, int n) {
    return lang::PrepareExpression(std::string_view(argv[n], strnlen(argv[n], kArgWordSize)));
}

// IF: the condition is word 1 alone; its value is kept as the last IF
// condition; when true, the statements run (all of them belong to the IF).
struct PreparedIf final : lang::PreparedCommand {
    lang::PreparedExpression condition;
    int column;
    ControlBody body;

    PreparedIf(const ArgVector& argv, int first, int argc)
        : condition(WordExpression(argv, 1)), column(WordColumn(argv, 1)), body(argv, first, argc) {}
    bool Run(Value&) override {
        Value v;
        const char* message = nullptr;
        if (int error = Evaluate(condition, v, lang::CurrentScope(), &message))
            return LogErrorAt(column + error - 1, "ERROR: %s\n", message);
        g_lastIf = v;
        if (!v.IsTrue()) return true;
        return body.Run();
    }
};

// ELSE: the statements run when the last IF condition, wherever it was, is false.
struct PreparedElse final : lang::PreparedCommand {
    ControlBody body;

    PreparedElse(const ArgVector& argv, int argc) : body(argv, 1, argc) {}
    // Does not change the stored condition, so a second ELSE after this one follows the same IF,
    // unless the statements run here contain an IF of their own.
    bool Run(Value&) override { return g_lastIf.IsTrue() ? true : body.Run(); }
};

// WHILE: the statements run while the condition holds; an error of the
// condition after the first round is printed without a caret.
struct PreparedWhile final : lang::PreparedCommand {
    lang::PreparedExpression condition;
    int column;
    ControlBody body;

    PreparedWhile(const ArgVector& argv, int first, int argc)
        : condition(WordExpression(argv, 1)), column(WordColumn(argv, 1)), body(argv, first, argc) {}
    bool Run(Value&) override {
        Value v(kScratch);
        const char* message = nullptr;
        if (int error = Evaluate(condition, v, lang::CurrentScope(), &message))
            return LogErrorAt(column + error - 1, "ERROR: %s\n", message);
        while (v.IsTrue()) {
            if (!body.Run()) return false;
            if (Shell().quit) return true;
            if (Evaluate(condition, v, lang::CurrentScope(), &message)) return LogPrint(MSG_ERR, "ERROR: %s\n", message);
        }
        return true;
    }
};

// Finds a section by name without regard to case. Of duplicate names the first wins, and unnamed
// sections never match, not even an empty name. The pointer leads into the frame's own vector, so
// it holds only until that vector changes.
const ScriptSection* FindSection(const ScriptFrame& frame, std::string_view name) {
    for (const ScriptSection& section : frame.sections)
        if (!section.name.empty() && EqualNoCase(section.name, name)) return &section;
    return nullptr;
}

}  // namespace

// Each line is itself the format string and gets one argument, so it may contain at most one "%s",
// and a literal percent sign must be doubled.
bool Help(const char* word, std::initializer_list<const char*> lines) {
    for (const char* line : lines)
        if (!LogPrint(MSG_OUT, line, word)) return false;
    return true;
}

int WordColumn(const ArgVector& argv, int n) {
    // The dispatcher knows where the words of the running statement really stand.
    if (&argv == Shell().argv) {
        if (int recorded = StatementWordColumn(n); recorded >= 0) return recorded;
    }
    // Exact when the words were separated by single blanks: in "GOTO foo" word 1 gets 4 + 1 = 5.
    int column = 0;
    for (int i = 0; i < n && i < kArgWords; ++i) column += static_cast<int>(std::strlen(argv[i])) + 1;
    return column;
}

std::string JoinWords(const ArgVector& argv, int first, int argc) {
    std::string line;
    // Stops at the end of the vector even if argc is larger, and gives an empty string when
    // `first` is not below argc.
    for (int i = first; i < argc && i < kArgWords; ++i) {
        if (i > first) line += ' ';
        line += argv[i];
    }
    return line;
}

std::string UpperWord(const char* word) {
    std::string upper(word);
    // toupper is defined only for unsigned char values and EOF, so a character above 127 must not
    // reach it as a negative number.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// A reference to the live value: the next IF changes what the caller sees, so copy it to keep it.
const Value& LastIfCondition() { return g_lastIf; }

bool CmdRun(int argc, ArgVector& argv, Value& result) {
    if (AskedForHelp(argv)) {
        return LogPrint(MSG_OUT, "\n") && LogPrint(MSG_OUT, " RUN foo.txt\n") && LogPrint(MSG_OUT, " foo\n") &&
               LogPrint(MSG_OUT, "\n") &&
               LogPrint(MSG_OUT, " Runs a script file. Text consists of legal VORN commands. Typing 'RUN' and\n") &&
               LogPrint(MSG_OUT, " suffixing the script file with '.txt' is optional. ALSO NOTE: If you create\n") &&
               LogPrint(MSG_OUT, " a script file named '%s', it will be loaded when VORN first starts\n",
                        Shell().startupScript.c_str()) &&
               LogPrint(MSG_OUT, " up.\n") && LogPrint(MSG_OUT, " scriptfile - Filename of text scriptfile.\n");
    }
    if (argc < 2) return ListScripts(result);
    // Moves the words down by one so that the script name becomes word 0 and its arguments follow:
    // "RUN foo 1" arrives at RunScript as "foo", "1" with argc 2.
    for (int i = 0; i + 1 < argc && i + 1 < kArgWords; ++i) std::memcpy(argv[i], argv[i + 1], kArgWordSize);
    // The old last word would otherwise still stand behind the shortened list, as a second copy.
    argv[argc - 1][0] = '\0';
    return RunScript(true, argc - 1, argv, result);
}

bool CmdRunPath(int argc, ArgVector& argv, Value&) {
    if (AskedForHelp(argv)) {
        return LogPrint(MSG_OUT, "\n") && LogPrint(MSG_OUT, " RUNPATH [path1[ path2 path3 .. pathN]]\n") &&
               LogPrint(MSG_OUT, " RUNPATH c:\\ ..\\Scripts \"D:\\work\\My Vorn Scripts\"\n") &&
               LogPrint(MSG_OUT, "\n") &&
               LogPrint(MSG_OUT, " Sets path of where to RUN scripts from. Up to %d paths can be specified.\n",
                        kRunPathEntries);
    }
    if (argc - 1 > kRunPathEntries)
        return LogPrint(MSG_ERR, "ERROR: RUNPATH takes only up to %d arguments.\n", kRunPathEntries);
    ShellState& shell = Shell();
    if (argc > 1) {
        std::vector<std::string> paths;
        for (int i = 1; i < argc; ++i) {
            Value v;
            const char* message = nullptr;
            std::string path = argv[i];
            if (Evaluate(argv[i], kArgWordSize, v, lang::CurrentScope(), &message) == 0) {
                if (!v.isText)
                    return LogErrorAt(WordColumn(argv, i),
                                      "ERROR: The Path argument must be text (not a numerical value).\n");
                path = v.text;
            }
            if (!path.empty() && path.back() != platform::kDirectorySeparator) path += platform::kDirectorySeparator;
            paths.push_back(path);
        }
        for (int i = 0; i < kRunPathEntries; ++i)
            shell.runPath[i] = i < static_cast<int>(paths.size()) ? paths[static_cast<std::size_t>(i)] : "";
    }
    for (const std::string& entry : shell.runPath)
        if (!entry.empty() && !LogPrint(MSG_SET, "RUNPATH = %s\n", entry.c_str())) return false;
    return true;
}

// Only checks its words when it runs. GOTO looks names up in the frame's section list, not here,
// and a section without a name is accepted.
bool CmdSection(int argc, ArgVector& argv, Value&) {
    if (AskedForHelp(argv)) {
        const std::string word = UpperWord(argv[0]);
        return Help(word.c_str(), {"\n", " %s sectionname\n\n", " Marks current location with the given sectionname.\n"});
    }
    if (argc > 2) return LogPrint(MSG_ERR, "ERROR: Invalid number of arguments.\n");
    if (argc == 2 && std::strlen(argv[1]) > kMaxSectionName)
        return LogPrint(MSG_ERR, "ERROR: Section name must not exceed %d characters.\n",
                        static_cast<int>(kMaxSectionName + 1));
    return true;
}

bool CmdGoto(int argc, ArgVector& argv, Value&) {
    if (AskedForHelp(argv)) {
        const std::string word = UpperWord(argv[0]);
        return Help(word.c_str(),
                    {"\n", " %s sectionname|expression\n\n",
                     " %s foo                                    - Goes to a section named \"foo\"\n",
                     " %s $var                                   - Goes to the section named in $var\n\n",
                     " Goes to the location marked with sectionname.\n"});
    }
    if (argc != 2) return LogPrint(MSG_ERR, "ERROR: Incorrect number of arguments.\n");
    ScriptFrame* frame = CurrentScriptFrame();
    if (!frame) return true;
    if (const ScriptSection* section = FindSection(*frame, argv[1])) {
        frame->position = section->offset;
        return true;
    }
    Value v;
    const char* message = nullptr;
    if (Evaluate(argv[1], kArgWordSize, v, lang::CurrentScope(), &message) != 0)
        return LogPrint(MSG_ERR, "ERROR: '%s' section not found.\n", argv[1]);
    if (!v.isText)
        return LogPrint(MSG_ERR,
                        "ERROR: The value for a section name must be a text value, not numerical ('%s'==%lXh).\n",
                        argv[1], static_cast<unsigned long>(v.number));
    if (const ScriptSection* section = FindSection(*frame, v.text)) {
        frame->position = section->offset;
        return true;
    }
    return LogPrint(MSG_ERR, "ERROR: No section named '%s' (nor it's value: '%s') were found.\n", argv[1], v.text);
}

// IF, ELSE and WHILE run as prepared commands (PrepareIf etc. below), once
// here, or again and again when the dispatcher keeps them with their line.
bool CmdIf(int argc, ArgVector& argv, Value& result) {
    if (AskedForHelp(argv))
        return Help(argv[0], {"\n", " IF expression [THEN] statements\n\n", " Conditional IF construct.\n"});
    const std::unique_ptr<lang::PreparedCommand> prepared = PrepareIf(argc, argv);
    if (!prepared) return LogPrint(MSG_ERR, "ERROR: Improper IF construct.\n");
    return prepared->Run(result);
}

bool CmdElse(int argc, ArgVector& argv, Value& result) {
    if (AskedForHelp(argv))
        return Help(argv[0], {"\n", " ELSE statements\n\n", " Contrary condition of the last IF statement.\n"});
    const std::unique_ptr<lang::PreparedCommand> prepared = PrepareElse(argc, argv);
    if (!prepared) return LogPrint(MSG_ERR, "ERROR: Missing statements in ELSE construct.\n");
    return prepared->Run(result);
}

bool CmdWhile(int argc, ArgVector& argv, Value& result) {
    if (AskedForHelp(argv))
        return Help(argv[0], {"\n", " WHILE expression [DO] statements\n\n", " Conditional WHILE construct.\n"});
    // The prepared command keeps what the loop needs: the statements overwrite the shared vector.
    const std::unique_ptr<lang::PreparedCommand> prepared = PrepareWhile(argc, argv);
    if (!prepared) return LogPrint(MSG_ERR, "ERROR: Improper WHILE construct.\n");
    return prepared->Run(result);
}

bool CmdSingleStep(int argc, ArgVector& argv, Value&) {
    // The temporary string from UpperWord lives until the whole return expression is done, so its
    // c_str() stays valid while Help prints.
    if (AskedForHelp(argv))
        return Help(UpperWord(argv[0]).c_str(), {"\n", " %s [ON|OFF]\n\n", " Runs scripts one line at a time.\n"});
    if (argc > 2) return LogPrint(MSG_ERR, "ERROR: Too many arguments.\n");
    ShellState& shell = Shell();
    // Without an argument the setting is shown and left alone.
    if (argc == 1) return LogPrint(MSG_SET, "SingleStep = %s\n", shell.singleStep ? "ON" : "OFF");
    if (EqualNoCase(argv[1], "ON")) {
        shell.singleStep = true;
        return true;
    }
    if (EqualNoCase(argv[1], "OFF")) {
        shell.singleStep = false;
        return true;
    }
    return LogPrint(MSG_ERR, "ERROR: %s accepts only ON or OFF\n", UpperWord(argv[0]).c_str());
}

// The forms the handlers above answer with help or an error run through the handlers.
std::unique_ptr<lang::PreparedCommand> PrepareIf(int argc, const ArgVector& argv) {
    if (AskedForHelp(argv)) return nullptr;
    const int first = argc > 2 && CompareNoCase(argv[2], "THEN", 4) == 0 ? 3 : 2;
    if (first >= argc) return nullptr;
    return std::make_unique<PreparedIf>(argv, first, argc);
}

std::unique_ptr<lang::PreparedCommand> PrepareElse(int argc, const ArgVector& argv) {
    if (AskedForHelp(argv) || argc < 2) return nullptr;
    return std::make_unique<PreparedElse>(argv, argc);
}

std::unique_ptr<lang::PreparedCommand> PrepareWhile(int argc, const ArgVector& argv) {
    if (AskedForHelp(argv)) return nullptr;
    const int first = argc > 2 && CompareNoCase(argv[2], "DO", 2) == 0 ? 3 : 2;
    if (first >= argc) return nullptr;
    return std::make_unique<PreparedWhile>(argv, first, argc);
}

}  // namespace shell
