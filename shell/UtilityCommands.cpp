#include "shell/UtilityCommands.h"

#include <string>

#include "console/Keyboard.h"
#include "console/LineEditor.h"
#include "console/Log.h"
#include "lang/Evaluator.h"
#include "value/Helper.h"
#include "lang/ScriptLevel.h"
#include "platform/CommandInterpreter.h"
#include "shell/ScriptCommands.h"

namespace shell {

namespace {

// Replaced only after an expression evaluated without error, so a mistyped one does not lose the
// earlier value.
Value g_lastCalc;  // CALC alone shows it again

bool AskedForHelp(const ArgVector& argv) { return argv[1][0] == '?'; }

}  // namespace

bool CmdCalc(int argc, ArgVector& argv, Value&) {
    const std::string word = UpperWord(argv[0]);
    if (AskedForHelp(argv)) return Help(word.c_str(), {"\n", " %s expression\n\n", " Built-in calculator.\n"});
    if (argc > 2) return LogPrint(MSG_ERR, "ERROR: %s only takes one parameter.\n", word.c_str());
    if (argc == 2) {
        Value v;
        const char* message = nullptr;
        if (int column = Evaluate(argv[1], kArgWordSize, v, lang::CurrentScope(), &message))
            return LogErrorAt(WordColumn(argv, 1) + column - 1, "ERROR: %s\n", message);
        g_lastCalc = v;
    }
    if (g_lastCalc.isText) return LogPrint(MSG_SET, "\"%s\"\n", g_lastCalc.text);
    return LogPrint(MSG_SET, "%lXh (%lut)\n", static_cast<unsigned long>(g_lastCalc.number),
                    static_cast<unsigned long>(g_lastCalc.number));
}

bool CmdPrint(int argc, ArgVector& argv, Value&) {
    if (AskedForHelp(argv)) {
        return Help(argv[0],
                    {"\n",
                     " %s \"Hello world\\n\"                     = \"Hello world\" (linewrap)\n",
                     " %s $usertext                           = \"hi mom\"\n",
                     " %s $var.s                              = \"4\"\n",
                     " %s $var.s10                            = \"0000000004\"\n",
                     " %s 3c.s                                = \"3C\"\n",
                     " %s 3c.st                               = \"60\"\n",
                     " %s 3c.sh4                              = \"  3C\"\n",
                     " %s 3c.sh04                             = \"003C\"\n",
                     " %s REG[0104h].sh4 \"h\"                  = \"1234h\"\n",
                     " %s \"coords=\" $x.st \",\" $y.st \"\\n\"      = \"coords=4,6\" (linewrap)\n",
                     " %s \"coords={$x.st},{$y.st}\\n\"          = \"coords=4,6\" (linewrap)\n\n",
                     " Prints a message, text token, or any expression that evaluates to text.\n",
                     " Use \"\\n\" to wrap to the next line. Any valid expression within {braces}\n",
                     " will be processed and substituted by the results.\n"});
    }
    for (int i = 1; i < argc; ++i) {
        Value v;
        const char* message = nullptr;
        const int column = WordColumn(argv, i);
        if (int error = Evaluate(argv[i], kArgWordSize, v, lang::CurrentScope(), &message)) {
            LogPrint(MSG_ERR, "\n");
            return LogErrorAt(column + error - 1, "\nERROR: %s\n", message);
        }
        if (!v.isText) {
            LogPrint(MSG_ERR, "\n");
            return LogErrorAt(column, "\nERROR: Expected a text expression here (not numerical).\n");
        }
        ApplyEscapes(v.text);
        if (!LogPrint(MSG_OUT, "%s", v.text)) return false;
    }
    return true;
}

bool CmdInput(int argc, ArgVector& argv, Value& result) {
    const std::string word = UpperWord(argv[0]);
    if (AskedForHelp(argv)) {
        return Help(word.c_str(),
                    {"\n", " %s LINE|KEY|PEEK\n", " %s PEEK\n\n", " $var = %s PEEK\n", " $var = %s LINE\n",
                     " Gets user keyboard input. KEY waits for only one keystroke, where LINE will\n",
                     " cause this command to wait until the user types the Enter key. PEEK is\n",
                     " similar to KEY, but returns immediately (with $var=) if user had not\n",
                     " hit any key. If user did hit a key, then $var will contain that value.\n"});
    }
    if (argc < 2) return LogPrint(MSG_ERR, "ERROR: Not enough arguments.\n");
    if (argc > 2) return LogPrint(MSG_ERR, "ERROR: Too many arguments.\n");
    if (EqualNoCase(argv[1], "key")) {
        result.SetText(console::ReadKeyName());
        return true;
    }
    if (EqualNoCase(argv[1], "peek")) {
        result.SetText(console::KeyWaiting() ? console::ReadKeyName() : std::string());
        return true;
    }
    if (EqualNoCase(argv[1], "line")) {
        char line[kValueTextSize] = {};
        const char* got = console::ReadLineNoHistory(line, sizeof line);
        result.SetText(got ? got : "");
        return true;
    }
    return LogErrorAt(WordColumn(argv, 1), "ERROR: Invalid argument.\n");
}

bool CmdShell(int argc, ArgVector& argv, Value& result) {
    const std::string word = UpperWord(argv[0]);
    if (AskedForHelp(argv)) {
        return Help(word.c_str(),
                    {"\n", " [$retval =] %s\n", " [$retval =] %s \"command-line\"\n",
                     " [$retval =] %s \"command\" [\"arg1\"] [\"arg2\"] [..]\n\n", "\n", " %s\n", " %s \"dir\"\n",
                     " %s \"dir /b \"+$filemask\n", " %s \"dir\" \"/b\" $filemask\n",
                     " $ProgErrorCode = %s \"prog /x /y /z\"\n", "\n",
                     "Start a command line shell, or execute one command line and return to VORN.\n",
                     "To get the return value of the executable, place a user variable after\n",
                     "the expression.\n"});
    }
    int status = 0;
    if (argc < 2) {
        if (!LogPrint(MSG_OUT, "\n") || !LogPrint(MSG_OUT, "Starting command line shell.\n") ||
            !LogPrint(MSG_OUT, "To return to VORN, type:  EXIT <ENTER>\n"))
            return false;
        if (!platform::RunInteractiveShell(&status))
            return LogPrint(MSG_ERR, "ERROR: Could not start the command line shell.\n");
        result.SetNumber(static_cast<uint32_t>(status));
        return true;
    }
    std::string line;
    for (int i = 1; i < argc; ++i) {
        Value v;
        const char* message = nullptr;
        const int column = WordColumn(argv, i);
        if (int error = Evaluate(argv[i], kArgWordSize, v, lang::CurrentScope(), &message))
            return LogErrorAt(column + error - 1, "ERROR: %s\n", message);
        if (!v.isText) return LogErrorAt(column, "ERROR: All SHELL arguments must be text (not numbers).\n");
        if (i > 1) line += ' ';
        line += v.text;
    }
    if (!platform::RunCommandLine(line, &status))
        return LogPrint(MSG_ERR, "ERROR: Could not start the command line shell.\n");
    result.SetNumber(static_cast<uint32_t>(status));
    return true;
}

}  // namespace shell
