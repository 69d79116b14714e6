#include "lang/SetCommand.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/Log.h"
#include "console/OutputState.h"
#include "lang/Evaluator.h"
#include "lang/ScriptLevel.h"
#include "lang/Variables.h"

namespace {

int WordColumn(const ArgVector& argv, int n) {
    int column = 0;
    for (int i = 0; i < n; ++i) column += static_cast<int>(std::strlen(argv[i])) + 1;
    return column;
}

bool PrintVariable(const char* name, const Value& v) {
    if (v.isText) return LogPrint(MSG_SET, "%s = \"%s\"\n", name, v.text);
    return LogPrint(MSG_SET, "%s = %Xh (%lut)\n", name, v.number, static_cast<unsigned long>(v.number));
}

bool ListVariables() {
    const char* scope = CurrentScope();
    std::size_t n = 0;
    while (const char* name = EnumerateVariable(n, scope)) {
        const std::string copy = name;
        Value v;
        GetVariable(copy, v, scope);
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
    const std::size_t close = word.rfind(']');
    if (close == std::string::npos || close < open)
        return LogErrorAt(column + static_cast<int>(open), "ERROR: %s\n", "Missing closing bracket.");
    if (close == open + 1)
        return LogErrorAt(column + static_cast<int>(close), "ERROR: %s\n", "Missing contents in brackets.");
    if (open + 11 > kValueTextSize - 1) return LogErrorAt(column, "ERROR: %s\n", "Array name too long.");
    Value index;
    const char* message = nullptr;
    const std::string inner = word.substr(open + 1, close - open - 1);
    if (int error = Evaluate(inner, index, CurrentScope(), &message))
        return LogErrorAt(column + static_cast<int>(open) + error, "ERROR: %s\n", message);
    if (index.isText)
        return LogErrorAt(column + static_cast<int>(open) + 1, "ERROR: %s\n", "Value cannot be a string.");
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "[%08Xh]", index.number);
    name = word.substr(0, open) + suffix;
    return true;
}

bool SetUserVariable(int argc, ArgVector& argv) {
    std::string name;
    if (!VariableName(argv, name)) return false;
    const char* scope = CurrentScope();
    Value v;
    if (argc == 3) {
        const char* message = nullptr;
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

bool SetToken(int argc, ArgVector& argv) {
    const bool show = (EffectiveConsoleMask() & MSG_SET) != 0 || SingleSteppingScript();
    const std::string token = argv[1];
    const int column = WordColumn(argv, 1);
    const char* message = nullptr;
    int error = 0;
    if (argc == 2) {
        Value v;
        error = ReadTokenValue(token.c_str(), token.size(), v, show, &message);
    } else if (std::strcmp(argv[2], ".") == 0) {
        return LogPrint(MSG_ERR, "ERROR: This command is not implemented yet.\n");
    } else {
        Value v;
        if (int e = Evaluate(argv[2], kArgWordSize, v, CurrentScope(), &message))
            return LogErrorAt(WordColumn(argv, 2) + e - 1, "ERROR: %s\n", message);
        error = WriteTokenValue(token.c_str(), token.size(), v, show, &message);
    }
    if (error) return LogErrorAt(column + error - 1, "ERROR: %s\n", message);
    return true;
}

}  // namespace

bool CmdSet(int argc, ArgVector& argv, Value&) {
    if (argv[1][0] == '?') {
        const char* w = argv[0];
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
    if (argv[1][0] == '$') return SetUserVariable(argc, argv);
    return SetToken(argc, argv);
}
