/*
 * Runs the SET command, which lists, shows and assigns script variables and chip tokens, and
 * supplies the feature setter and prompts behind it. CmdSet sorts the forms: plain "$name
 * expression" goes through a prepared object, other "$" words to SetUserVariable, the rest to
 * SetToken. Errors come back as columns counted from 1 within a word or token, and WordColumn
 * moves them to their place on the line. The prompts lead from PromptToken to PromptFeature to
 * SetFeature and return 0, a column, or kPromptStopped when printing reports a stop.
 */
#include "lang/SetCommand.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "chipdef/ChipDef.h"
#include "chipdef/ChipDefInfo.h"
#include "console/LineEditor.h"
#include "console/Log.h"
#include "console/OutputState.h"
#include "lang/Evaluator.h"
#include "value/Helper.h"
#include "lang/ScriptLevel.h"
#include "lang/Tokens.h"
#include "lang/Variables.h"

namespace lang {

namespace {

// Null until SetWordColumnSource is called; WordColumn then works from the words alone.
WordColumnSource g_wordColumns = nullptr;

int WordColumn(const ArgVector& argv, int n) {
    if (g_wordColumns) return g_wordColumns(argv, n);
    int column = 0;
    // Assumes one blank between words: in "set hdp 5" word 2 starts at 3 + 1 + 3 + 1 = 8, counted
    // from 0.
    for (int i = 0; i < n; ++i) column += static_cast<int>(std::strlen(argv[i])) + 1;
    return column;
}

bool PrintVariable(const char* name, const Value& v) {
    if (v.isText) return LogPrint(MSG_SET, "%s = \"%s\"\n", name, v.text);
    // Shows both bases: the number 10 prints as "Ah (10t)". The cast makes the argument fit %lu.
    return LogPrint(MSG_SET, "%s = %Xh (%lut)\n", name, v.number, static_cast<unsigned long>(v.number));
}

bool ListVariables() {
    const char* scope = CurrentScope();
    std::size_t n = 0;
    while (const char* name = EnumerateVariable(n, scope)) {
        // Copied so that the lookup and the printing do not depend on the pointer the enumeration
        // returned.
        const std::string copy = name;
        Value v;
        GetVariable(copy, v, scope);
        // LogPrint returning false ends the listing, and the false is passed up as the command's
        // result.
        if (!PrintVariable(copy.c_str(), v)) return false;
        ++n;
    }
    if (n == 0) return LogPrint(MSG_SET, "No user variables were found.\n");
    return true;
}

// "$name[index]" -> "$name[XXXXXXXXh]" by the rules of SET: the last "]" of
// the word closes the index. False after printing the error.
bool VariableName(const ArgVector& argv, std::string& name) {
    const std::string word = argv[1];
    const int column = WordColumn(argv, 1);
    const std::size_t open = word.find('[');
    if (open == std::string::npos) {
        name = word;
        return true;
    }
    // Searching from the end lets an index contain brackets itself: "$a[$b[0]]" has the index
    // "$b[0]".
    const std::size_t close = word.rfind(']');
    if (close == std::string::npos || close < open)
        return LogErrorAt(column + static_cast<int>(open), "ERROR: %s\n", "Missing closing bracket.");
    if (close == open + 1)
        return LogErrorAt(column + static_cast<int>(close), "ERROR: %s\n", "Missing contents in brackets.");
    // The suffix "[XXXXXXXXh]" is 11 characters long, and the 1 leaves room for the terminating
    // zero. Checked before the index is evaluated, so a name that is too long does not run the
    // expression.
    if (open + 11 > kValueTextSize - 1) return LogErrorAt(column, "ERROR: %s\n", "Array name too long.");
    Value index;
    const char* message = nullptr;
    const std::string inner = word.substr(open + 1, close - open - 1);
    // The index text starts at open + 1 and error counts from 1, so the two ones cancel and the
    // place is column + open + error.
    if (int error = Evaluate(inner, index, CurrentScope(), &message))
        return LogErrorAt(column + static_cast<int>(open) + error, "ERROR: %s\n", message);
    if (index.isText)
        return LogErrorAt(column + static_cast<int>(open) + 1, "ERROR: %s\n", "Value cannot be a string.");
    char suffix[16];
    // A fixed width makes equal indexes one variable: "$a[1+1]" and "$a[2]" both become
    // "$a[00000002h]".
    std::snprintf(suffix, sizeof suffix, "[%08Xh]", index.number);
    name = word.substr(0, open) + suffix;
    return true;
}

// Three words assign and two only read; both end by printing the variable. From CmdSet the
// assigning form arrives here only for names with an index, because PrepareSet takes the others.
bool SetUserVariable(int argc, ArgVector& argv) {
    std::string name;
    if (!VariableName(argv, name)) return false;
    const char* scope = CurrentScope();
    Value v;
    if (argc == 3) {
        const char* message = nullptr;
        // Nothing is stored when the expression fails. The 1 taken off below turns a column
        // counted from 1 into an offset on the line.
        if (int error = Evaluate(argv[2], kArgWordSize, v, scope, &message))
            return LogErrorAt(WordColumn(argv, 2) + error - 1, "ERROR: %s\n", message);
        if (!SetVariable(name, v, scope))
            return LogErrorAt(WordColumn(argv, 1),
                              "ERROR: Failed to create user variable; exceeded maximum number of variables.\n");
    } else if (!GetVariable(name, v, scope)) {
        return LogErrorAt(WordColumn(argv, 1), "ERROR: Variable does not exist.\n");
    }
    return PrintVariable(name.c_str(), v);
}

// A number literal names a register: "28" -> "REG[28h]". *rewritten tells
// whether the word was replaced.
std::string RegisterWord(const char* word, bool* rewritten) {
    uint32_t index = 0;
    *rewritten = false;
    // A word that does not parse as a number is returned unchanged and is left to the token
    // functions.
    if (!ParseNumber(word, std::strlen(word), 16, nullptr, &index)) return word;
    char text[32];
    // The index is padded to the chip's width: with a width of 4, "28" becomes "REG[0028h]".
    std::snprintf(text, sizeof text, "REG[%0*Xh]", chipdef::TheChipDef().GetIndexWidth(), index);
    *rewritten = true;
    return text;
}

// Maps a 0-based offset within the token as rewritten back onto the word as
// typed: "REG[" stands for the word's start and the index for its digits;
// offsets past the token keep their distance from its end.
int TypedOffset(int offset, int tokenLength, int wordLength) {
    constexpr int kPrefix = 4;  // "REG["
    // With "28" rewritten to "REG[28h]" the token length is 8 and the word length 2, so offset 9,
    // one past the token's end, becomes 3, one past the word's end.
    if (offset >= tokenLength) return wordLength + (offset - tokenLength);
    offset -= kPrefix;
    if (offset < 0) return 0;
    // The closing "h]" has no counterpart in the typed word, so offsets there fall on its last
    // character: offset 6 of "REG[28h]" gives 1. Offset 5, the digit 8, also gives 1.
    return offset < wordLength ? offset : (wordLength > 0 ? wordLength - 1 : 0);
}

bool SetToken(int argc, ArgVector& argv) {
    // Single stepping shows the access even when the verbose mask hides class SET.
    const bool show = (console::EffectiveConsoleMask() & MSG_SET) != 0 || console::SingleSteppingScript();
    bool rewritten = false;
    // Done before the forms are told apart, so reading, prompting and writing all see the same
    // token, while columns still refer to the word as typed.
    const std::string token = RegisterWord(argv[1], &rewritten);
    const int column = WordColumn(argv, 1);
    const int wordLength = static_cast<int>(std::strlen(argv[1]));
    const char* message = nullptr;
    int error = 0;
    if (argc == 2) {
        Value v;
        error = ReadTokenValue(token.c_str(), token.size(), v, show, &message);
    } else if (std::strcmp(argv[2], ".") == 0) {
        const int e = PromptToken(token.c_str(), &message);
        // A stop is passed on without a message. Other prompt errors are printed below without a
        // column, and 0 counts as success even if the user gave no answer.
        if (e == kPromptStopped) return false;
        if (e) return message ? LogPrint(MSG_ERR, "ERROR: %s\n", message) : false;
        return true;
    } else {
        Value v;
        // An error in the value expression returns at once, with its column in word 2; the code
        // after the branches handles errors from reading or writing the token.
        if (int e = Evaluate(argv[2], kArgWordSize, v, CurrentScope(), &message))
            return LogErrorAt(WordColumn(argv, 2) + e - 1, "ERROR: %s\n", message);
        error = WriteTokenValue(token.c_str(), token.size(), v, show, &message);
    }
    if (error) {
        // Columns past the token and its blank (length + 2 and on) lie in the
        // value, wherever the user typed it.
        const int offset = error > 0 ? error - 1 : 0;
        const int tokenLength = static_cast<int>(token.size());
        // For "REG[28h]", length 8, error 10 gives offset 9, and 9 - 8 - 1 = 0 is the first
        // character of the value. Offsets up to the token's length stay with word 1 and are mapped
        // back if the word was rewritten.
        const int at = argc == 3 && offset > tokenLength
                           ? WordColumn(argv, 2) + (offset - tokenLength - 1)
                           : column + (rewritten ? TypedOffset(offset, tokenLength, wordLength) : offset);
        return LogErrorAt(at, "ERROR: %s\n", message ? message : "");
    }
    return true;
}

// Whether a line of class SET would reach the console or the log file; when
// it would not, LogPrint would only return true, and the echo of a prepared
// SET is not even handed to it.
bool EchoReachesAnyone() {
    // A log file or single stepping is enough by itself; only without both does the mask decide.
    if (console::Output().logFile || console::SingleSteppingScript()) return true;
    return (console::EffectiveConsoleMask() & MSG_SET) != 0;
}

// SET $name expression, with the expression prepared and the variable found once.
struct PreparedSetVariable final : PreparedCommand {
    std::string name;
    PreparedExpression value;
    // Both columns are worked out in the constructor, while the dispatcher still knows where the
    // words stand; Run can come much later.
    int nameColumn;
    int valueColumn;
    // Handed to SetVariable and then to HeldVariable on later runs, so that a repeated SET can
    // skip the lookup by name.
    VariableRef ref;

    PreparedSetVariable(const ArgVector& argv)
        : name(argv[1]),
          value(PrepareExpression(std::string_view(argv[2], strnlen(argv[2], kArgWordSize)))),
          nameColumn(WordColumn(argv, 1)),
          valueColumn(WordColumn(argv, 2)) {}
    bool Run(Value&) override {
        // Read again on each run, because the running script level may have changed since the last
        // one.
        const char* scope = CurrentScope();
        Value v(kScratch);
        const char* message = nullptr;
        // The value is computed before the variable is touched, so a failing expression leaves the
        // old value in place.
        if (int error = Evaluate(value, v, scope, &message))
            return LogErrorAt(valueColumn + error - 1, "ERROR: %s\n", message);
        // Short cut for numbers when the reference still yields a cell. A text, or a reference
        // that yields none, takes the full path through SetVariable, which can also create the
        // variable.
        if (VariableCell* cell = v.isText ? nullptr : HeldVariable(ref, scope)) {
            // The variable may have held a text until now, so the kind has to be set along with
            // the number.
            cell->isText = false;
            cell->number = v.number;
        } else if (!SetVariable(name, v, scope, ref)) {
            return LogErrorAt(nameColumn,
                              "ERROR: Failed to create user variable; exceeded maximum number of variables.\n");
        }
        if (!EchoReachesAnyone()) return true;
        return PrintVariable(name.c_str(), v);
    }
};

}  // namespace

std::unique_ptr<PreparedCommand> PrepareSet(int argc, const ArgVector& argv) {
    // The word count is tested first, so argv[1] and argv[2] are known to be there. Names with "["
    // are refused because their index is an expression that must be evaluated anew each time.
    if (argc != 3 || argv[1][0] != '$' || std::strchr(argv[1], '[')) return nullptr;
    return std::make_unique<PreparedSetVariable>(argv);
}

void SetWordColumnSource(WordColumnSource source) { g_wordColumns = source; }

bool CmdSet(int argc, ArgVector& argv, Value& result) {
    // argv[1] is read before argc is looked at, so the vector must offer a readable word there
    // even for a bare SET.
    if (argv[1][0] == '?') {
        const char* w = argv[0];
        // The lines are chained with && so that the help ends at the first one LogPrint answers
        // with false.
        return LogPrint(MSG_OUT, "\n") && LogPrint(MSG_OUT, " %s token    [expression]\n", w) &&
               LogPrint(MSG_OUT, " %s 28       14                          = Sets REG[28] to 14h\n", w) &&
               LogPrint(MSG_OUT, " %s 28       .                           = Prompts user for value\n", w) &&
               LogPrint(MSG_OUT, " %s reg[28]  35                          = Sets REG[28] to 35h\n", w) &&
               LogPrint(MSG_OUT, " %s hdp      320t                        = Sets HDP feature to 320 (dec)\n", w) &&
               LogPrint(MSG_OUT, " %s clki     \"27.000 MHz\"                = Sets CLKI feature's frequency\n", w) &&
               LogPrint(MSG_OUT, " %s $MyVar   42                          = Sets/creates local variable\n", w) &&
               LogPrint(MSG_OUT, " %s $a[0]    95                          = Sets/creates 1-D array variable\n", w) &&
               LogPrint(MSG_OUT, " %s $$Foo    38t                         = Sets/creates global variable\n", w) &&
               LogPrint(MSG_OUT, "\n") && LogPrint(MSG_OUT, " Set [or view] tokens.\n") &&
               LogPrint(MSG_OUT, " token      - Registers, features (bitfields), $variables, $$globals.\n") &&
               LogPrint(MSG_OUT, " expression - Value to write to token or period (.) to prompt user.\n");
    }
    if (argc > 3) return LogPrint(MSG_ERR, "ERROR: Too many arguments.\n");
    if (argc == 1) return ListVariables();
    // SET $name expression runs as the dispatcher runs it when it keeps the line prepared.
    if (const std::unique_ptr<PreparedCommand> prepared = PrepareSet(argc, argv)) return prepared->Run(result);
    // What is left here for "$" words is showing a variable and anything with an index.
    if (argv[1][0] == '$') return SetUserVariable(argc, argv);
    return SetToken(argc, argv);
}

// ---- the feature setter and the prompts ---------------------------------------

namespace {

constexpr const char* kNotANumber = "Not a number.";
constexpr const char* kSetFailed = "Failed to set feature. (Invalid value?)";
constexpr const char* kNotSupported = "Not supported.";
constexpr const char* kArgReadOnly = "ARG[] is read-only and cannot be set.";
constexpr const char* kArgnReadOnly = "ARGN is read-only and cannot be set.";
constexpr const char* kNotARegister = "Not a valid register.";
constexpr std::size_t kPromptLineSize = 256;

// Messages built from numbers live here until the next call.
std::string g_message;

// Returns the column so that callers can report and leave in one statement. message may be null
// when the caller does not want the text.
int Fail(const char** message, const char* text, int column) {
    if (message) *message = text;
    return column;
}

int FailWith(const char** message, std::string text, int column) {
    // The caller gets only a pointer, so the text must outlive this call. The next message built
    // this way replaces it.
    g_message = std::move(text);
    return Fail(message, g_message.c_str(), column);
}

std::string Lower(std::string_view text) {
    std::string s(text);
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool StartsNoCase(std::string_view text, std::string_view keyword) {
    // The length is compared first, so the comparison does not read past the end of the view,
    // which need not be terminated. Only the beginning has to agree: "registers" also starts with
    // "reg".
    return text.size() >= keyword.size() && CompareNoCase(text.data(), keyword.data(), keyword.size()) == 0;
}

const char* RadixWord(int radix) {
    switch (radix) {
        case 2: return "binary";
        case 8: return "octal";
        case 16: return "hexidecimal";
        default: return "decimal";
    }
}

// Reads one answer line; false for an empty answer or ended input.
bool ReadAnswer(char (&line)[kPromptLineSize]) {
    std::memset(line, 0, sizeof line);
    bool ended = false;
    // line is a reference to the array, so sizeof gives the full 256 bytes and not the size of a
    // pointer.
    const char* text = console::ReadLineNoHistory(line, sizeof line, &ended);
    return text && *text;
}

}  // namespace

int SetFeature(const char* name, const Value& value, bool show, const char** message) {
    ChipDef& chip = chipdef::TheChipDef();
    if (!name || !chip.IsFeatureAvailable(name)) return Fail(message, tokenmsg::kUnknownFeature, 1);
    const int type = chip.GetFeatureType(name);
    // Column of the value in "name value", counted from 1: for "hdp" it is 3 + 2 = 5. SetToken
    // relies on this to move the error to the value's own word.
    const int column = static_cast<int>(std::strlen(name)) + 2;
    if (type == FT_NUMB || type == FT_ADDR) {
        const int radix = chip.GetFeatureRadix(name);
        uint32_t v = value.number;
        // A text is read in the feature's own radix, and an empty one is refused before parsing. A
        // value that is already a number skips this.
        if (value.isText && (value.text[0] == '\0' || !ParseNumber(value.text, std::strlen(value.text), radix, nullptr, &v)))
            return Fail(message, kNotANumber, column);
        const uint32_t min = chip.GetMin(name);
        const uint32_t max = chip.GetMax(name);
        uint32_t step = chip.GetStep(name);
        if (step == 0) step = 1;  // a step of 0 would divide by zero: every value is aligned
        // This must come before the alignment test, where v - min would wrap for a v below min.
        if (v < min || v > max) {
            std::string text = "Must be between ";
            AppendNumber(text, min, radix);
            text += " and ";
            AppendNumber(text, max, radix);
            text += "!";
            return FailWith(message, std::move(text), column);
        }
        // Steps count from the minimum, not from 0: with a minimum of 4 and a step of 8, 12 is
        // accepted and 16 is refused.
        if ((v - min) % step != 0) {
            std::string text = "Must be aligned by ";
            AppendNumber(text, step, radix);
            text += "!";
            return FailWith(message, std::move(text), column);
        }
        if (!chip.SetValue(name, v)) return Fail(message, kSetFailed, 1);
        // show governs only the echo; the value has been written by now, and the result of
        // printing does not change the outcome.
        if (show)
            LogPrint(MSG_SET, "%s (%s) <- %s\n", name, chip.GetFeatureTitle(name, TF_REG | TF_ACCESS | TF_SHORT),
                     FormatNumber(v, radix).c_str());
        return 0;
    }
    if (type == FT_FREQ || type == FT_TEXT || type == FT_LIST || type == FT_BOOL || type == FT_SEQU) {
        // A read-only text (chip id, name, description) has nothing that could take the write.
        if (type == FT_TEXT && chip.IsFeatureReadOnly(name)) return Fail(message, kSetFailed, 1);
        // The chip takes these types as text, so a number is first written out in radix 16.
        const std::string text = value.isText ? std::string(value.text) : FormatNumber(value.number, 16, 0);
        if (!chip.SetValueText(name, text.c_str())) return Fail(message, kSetFailed, 1);
        if (show)
            LogPrint(MSG_SET, "%s (%s) <- \"%s\"\n", name, chip.GetFeatureTitle(name, TF_REG | TF_ACCESS | TF_SHORT),
                     text.c_str());
        return 0;
    }
    // Types in neither group are left alone and count as success.
    return 0;
}

int ShowFeatureInfo(const char* name, const char* prefix, const char** message) {
    const std::string key = Lower(name ? name : "");
    ChipDef& chip = chipdef::TheChipDef();
    if (key.empty() || key.size() > kMaxFeatureNameLen || !chip.IsFeatureAvailable(key.c_str()))
        return Fail(message, tokenmsg::kUnknownFeature, 1);
    std::string page;
    chipdef::GetFeatureInfo(chip, key.c_str(), page, prefix, "\n", false, kInfoPageColumns);
    // The page is passed as an argument to "%s" so that a percent sign in it is not read as a
    // format.
    if (!LogPrint(MSG_OUT, "%s", page.c_str()) || !LogPrint(MSG_OUT, "\n")) return kPromptStopped;
    const int type = chip.GetFeatureType(key.c_str());
    // The line of limits below is for numeric features; the other types end with the page.
    if (type != FT_NUMB && type != FT_ADDR) return 0;
    const int radix = chip.GetFeatureRadix(key.c_str());
    std::string limits = prefix ? prefix : "";
    limits += "  " + key + " = MIN:";
    AppendNumber(limits, chip.GetMin(key.c_str()), radix);
    limits += ", MAX:";
    AppendNumber(limits, chip.GetMax(key.c_str()), radix);
    const uint32_t step = chip.GetStep(key.c_str());
    // A step of 0 or 1 restricts nothing, so it is not mentioned.
    if (step > 1) {
        limits += ", STEP:";
        AppendNumber(limits, step, radix);
    }
    if (!LogPrint(MSG_OUT, "%s", limits.c_str()) || !LogPrint(MSG_OUT, "\n")) return kPromptStopped;
    return 0;
}

int PromptFeature(const char* name, const char** message) {
    const std::string key = Lower(name ? name : "");
    // Also checks the name, so the chip calls below work on a feature known to exist.
    if (int e = ShowFeatureInfo(key.c_str(), nullptr, message)) return e;
    ChipDef& chip = chipdef::TheChipDef();
    // Only a warning: the prompt still follows, and it is SetFeature that decides whether the
    // write succeeds.
    if (chip.IsFeatureReadOnly(key.c_str()) &&
        !LogPrint(MSG_OUT, "WARNING: This feature is read-only and should not be set.\n"))
        return kPromptStopped;
    bool printed = true;
    switch (chip.GetFeatureType(key.c_str())) {
        case FT_NUMB:
            printed = LogPrint(MSG_OUT, "New NUMB%s in %s>", chip.GetFeatureUnit(key.c_str()),
                               RadixWord(chip.GetFeatureRadix(key.c_str())));
            break;
        case FT_ADDR: printed = LogPrint(MSG_OUT, "New ADDR in hexidecimal>"); break;
        case FT_FREQ: printed = LogPrint(MSG_OUT, "New FREQ in NN.NNN XHz>"); break;
        case FT_TEXT: printed = LogPrint(MSG_OUT, "New TEXT>"); break;
        case FT_LIST: printed = LogPrint(MSG_OUT, "New LIST in hexidecimal>"); break;
        case FT_BOOL: printed = LogPrint(MSG_OUT, "New BOOL in hexidecimal>"); break;
        case FT_SEQU: printed = LogPrint(MSG_OUT, "New SEQU>"); break;
        default: break;
    }
    if (!printed) return kPromptStopped;
    char line[kPromptLineSize];
    // An empty answer leaves the feature as it is and is not an error.
    if (!ReadAnswer(line)) return 0;
    Value v;
    // The answer stays text so that SetFeature reads it in the feature's radix: "10" means ten for
    // a decimal feature and sixteen for a hexadecimal one.
    v.SetText(line);
    return SetFeature(key.c_str(), v, true, message);
}

int PromptToken(const char* token, const char** message) {
    const std::string_view text = token ? token : "";
    const std::size_t open = text.find('[');
    if (open == std::string_view::npos) {
        if (!text.empty() && CompareNoCase(text.data(), "argn", text.size()) == 0) return Fail(message, kArgnReadOnly, 1);
        return PromptFeature(std::string(text).c_str(), message);
    }
    const std::size_t close = text.rfind(']');
    if (close == std::string_view::npos || close < open)
        return Fail(message, tokenmsg::kMissingBracket, static_cast<int>(open) + 1);
    if (close == open + 1) return Fail(message, tokenmsg::kEmptyBrackets, static_cast<int>(close) + 1);
    const std::string_view name = text.substr(0, open);
    if (StartsNoCase(name, "disp") || StartsNoCase(name, "sys")) return Fail(message, kNotSupported, 1);
    if (StartsNoCase(name, "arg")) return Fail(message, kArgReadOnly, 1);
    // Only registers are left after the refusals above, so another array name is reported as
    // unknown before its index is evaluated.
    if (!StartsNoCase(name, "reg")) return Fail(message, tokenmsg::kUnknownArray, 1);

    Value index;
    const std::string_view contents = text.substr(open + 1, close - open - 1);
    // The index begins at column open + 2 and e counts from 1, hence open + 1 + e: in "reg[zz]"
    // open is 3, so an error at the first z is column 5.
    if (int e = Evaluate(contents, index, CurrentScope(), message)) return static_cast<int>(open) + 1 + e;
    if (index.isText) return Fail(message, "Value cannot be a string.", static_cast<int>(open) + 2);
    ChipDef& chip = chipdef::TheChipDef();
    if (!chip.RegisterExists(index.number, false)) return Fail(message, kNotARegister, 1);
    std::string page;
    chipdef::GetRegisterInfo(chip, index.number, page, false, nullptr, "\n", kInfoPageColumns, true);
    if (!LogPrint(MSG_OUT, "%s", page.c_str()) || !LogPrint(MSG_OUT, "\n")) return kPromptStopped;
    if (chip.IsRegisterReadOnly(index.number, false) &&
        !LogPrint(MSG_OUT, "WARNING: This register is read-only and should not be set.\n"))
        return kPromptStopped;
    if (!LogPrint(MSG_OUT, "Select bit location>")) return kPromptStopped;
    char line[kPromptLineSize];
    if (!ReadAnswer(line)) return 0;
    uint32_t bit = 0;
    // Wrong answers to this question are reported here and return 0, so the caller does not print
    // a second message.
    if (!ParseNumber(line, std::strlen(line), 10, nullptr, &bit)) {
        LogPrint(MSG_ERR, "ERROR: Not a valid bit location.\n");
        return 0;
    }
    // Registers are asked for bits 0 to 31 only; a larger number goes straight to the "no feature"
    // message.
    const char* feature = bit < 32 ? chip.GetBitFeature(index.number, false, static_cast<int>(bit)) : nullptr;
    if (!feature) {
        LogPrint(MSG_ERR, "ERROR: No feature exists at that bit location.\n");
        return 0;
    }
    // Copied because the printing and the prompt that follow make further calls before the name is
    // last used.
    const std::string featureName = feature;
    // Echoes the command that would have led to the same prompt directly, then carries on as that
    // command does.
    if (!LogPrint(MSG_OUT, "\n") || !LogPrint(MSG_OUT, "=set %s .\n", featureName.c_str())) return kPromptStopped;
    return PromptFeature(featureName.c_str(), message);
}

}  // namespace lang
