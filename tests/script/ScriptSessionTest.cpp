// Scripts, control flow and the utility commands, through the real program
// with its input from a pipe. Each test writes its scripts into a fresh
// folder, which is also the start-up directory (RUNPATH entry 0).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/ScriptFolder.h"
#include "support/PtySession.h"
#include "support/SessionText.h"

namespace {

using vorntest::Count;
using vorntest::Has;
using vorntest::RunPiped;
using vorntest::RunResult;
using vorntest::SessionOptions;
using vorntest::TempDir;

// Feeds lines of input to the program and searches what comes back, where each command shows up as
// "=" plus its text, followed by whatever it printed. Most tests store their scripts with Write,
// pass the prompt lines to Run and look for an echo joined to its result, so one match proves both
// the text and the order. A script has to be written before the Run that names it. The two tests
// that depend on terminal behaviour drive a PtySession instead, and there they wait for the next
// prompt before typing on.
class ScriptSession : public scripttest::ScriptFolder {};

TEST_F(ScriptSession, AMistakeStopsTheScriptWithACaretAndThePromptGoesOn) {
    // The doubled backslash puts the two characters \n into the script, for PRINT to turn into a
    // line end; the plain \n ends the script line itself.
    Write("broken.txt", "print \"one\\n\"\ncalc 1+\"a\"\nprint \"never\\n\"\n");
    Write("unknown.txt", "print \"one\\n\"\nnosuchword 1 2\nprint \"never\\n\"\n");
    // A line follows each failing script at the prompt, so "after" and "still" can only appear if
    // the error ended the script and not the session.
    const RunResult run = Run("broken\nprint \"after\\n\"\nunknown\nprint \"still\\n\"\n");
    EXPECT_EQ(run.status, 0);
    // The script echoes the line; the caret stands under the "+" that cannot mix its operands.
    EXPECT_TRUE(Has(run.output, "=calc 1+\"a\"\n       ^\nERROR: Cannot mix numerical and string values here.\n"))
        << run.output;
    // No caret here: an unknown word is taken for a script name, and the message shows the last
    // name tried, with ".txt" added.
    EXPECT_TRUE(Has(run.output, "=nosuchword 1 2\nERROR: 'nosuchword.txt' is not a valid command or script file "
                                "which can be opened.\n"))
        << run.output;
    // An echoed line would contain the word too, so its absence shows that the rest of the script
    // was neither run nor echoed.
    EXPECT_FALSE(Has(run.output, "never"));
    EXPECT_TRUE(Has(run.output, "after"));
    EXPECT_TRUE(Has(run.output, "still"));
}

TEST_F(ScriptSession, ErrorsInsideIfAndPrintPointIntoTheirWords) {
    // PRINT writes "a" before it evaluates the second argument, so the output holds the "a" and
    // then the error. The caret has 13 blanks before it: "=" is column 0 of the echoed line and
    // the "+" is column 13.
    Write("cols.txt", "print \"a\" (1+\"b\")\n");
    const RunResult run = Run("cols\nif (1+) then print \"x\"\n");
    // PRINT: "\n", the caret under the operator's error column, then the message.
    EXPECT_TRUE(Has(run.output, "=print \"a\" (1+\"b\")\na\n             ^\n\nERROR: Cannot mix numerical and string "
                                "values here.\n"))
        << run.output;
    // The caret marks where the missing operand was expected: in "=if (1+)" the closing bracket is
    // at column 7, after 7 blanks.
    EXPECT_TRUE(Has(run.output, "=if (1+) then print \"x\"\n       ^\nERROR: Expected an expression here.\n"))
        << run.output;

    // The statements of IF, ELSE and WHILE point into the echoed line too.
    Write("ctl.txt", "if 1 then calc 1+\"a\"\n");
    // "if 0 then h" is there to make the following ELSE run; its own statement is skipped.
    const RunResult ctl = Run(
        "ctl\n"
        "if 0 then h\n"
        "else calc 1+\"a\"\n"
        "while 1 do calc 2+\"a\"\n"
        "if 1 then if (1+) then h\n"
        "if 1 then $$v[] = calc\n");
    const std::string& out = ctl.output;
    // Each caret stands under the character the error names (blanks: its column plus the prompt).
    const auto caret = [](int column) { return std::string(static_cast<std::size_t>(column) + 1, ' ') + "^\n"; };
    // Columns count from 0 in the typed line: the "+" of "if 1 then calc 1+" is number 16, and the
    // "=" in front shifts it to 17 blanks.
    EXPECT_TRUE(Has(out, "=if 1 then calc 1+\"a\"\n" + caret(16) + "ERROR: Cannot mix")) << out;
    EXPECT_TRUE(Has(out, "=else calc 1+\"a\"\n" + caret(11) + "ERROR: Cannot mix")) << out;
    EXPECT_TRUE(Has(out, "=while 1 do calc 2+\"a\"\n" + caret(17) + "ERROR: Cannot mix")) << out;
    // The error lies in the condition of the inner IF, yet its column still counts from the start
    // of the whole line: the ")" is number 16.
    EXPECT_TRUE(Has(out, "=if 1 then if (1+) then h\n" + caret(16) + "ERROR: Expected an expression here.\n")) << out;
    // The 0h line comes first because the CALC on the right runs before the empty brackets of the
    // target are rejected. The caret stands under the "]", column 14.
    EXPECT_TRUE(Has(out, "=if 1 then $$v[] = calc\n0h (0t)\n" + caret(14) + "ERROR: Missing contents in brackets.\n"))
        << out;
}

TEST_F(ScriptSession, NestingStopsAtTenLevels) {
    // A script reaches the prompt's variable with "$$", while the prompt itself writes "$". Each
    // level adds one before it calls the next.
    Write("rec.txt", "set $$depth $$depth+1\nrec\n");
    const RunResult run = Run("set $depth 0\nrec\ncalc $depth\n");
    // Exactly one message: the levels above the refused call do not report the error again as they
    // unwind.
    EXPECT_EQ(Count(run.output, "ERROR: Exceeded allowed number of nested scripts.\n"), 1) << run.output;
    // Ten levels ran their SET and the eleventh call was refused, so the counter stands at 10,
    // shown as Ah.
    EXPECT_TRUE(Has(run.output, "=calc $depth\nAh (10t)\n")) << run.output;
}

TEST_F(ScriptSession, NamesExtensionsAndRun) {
    Write("foo.txt", "print \"txt\\n\"\n");
    Write("cafe.txt", "print \"cafe\\n\"\n");  // a name that reads as a hexadecimal number
    RunResult run = Run("foo\nrun foo\nRUN foo.txt\ncafe\nMyScript\n");
    // The leading line end restricts the count to printed output. In the echo, "txt" follows a
    // quote and is followed by a backslash, so it cannot match.
    EXPECT_EQ(Count(run.output, "\ntxt\n"), 3) << run.output;
    // If the name were read as the number CAFEh the script would not start. The blank line stands
    // between the command's echo and the script's first echoed line.
    EXPECT_TRUE(Has(run.output, "=cafe\n\n=print \"cafe\\n\"\ncafe\n")) << run.output;
    EXPECT_TRUE(Has(run.output, "ERROR: 'MyScript.txt' is not a valid command")) << run.output;

    Write("foo", "print \"bare\\n\"\n");  // a file without extension is preferred
    // Both files exist now: "foo" takes the bare file, while "foo.txt" still reaches the other one
    // because that is its exact name.
    run = Run("foo\nrun foo.txt\n");
    EXPECT_TRUE(Has(run.output, "=foo\n\n=print \"bare\\n\"\nbare\n")) << run.output;
    EXPECT_TRUE(Has(run.output, "=run foo.txt\n\n=print \"txt\\n\"\ntxt\n")) << run.output;
}

TEST_F(ScriptSession, ScriptNamesIgnoreCaseWhenNoExactNameExists) {
    // A name is tried as typed first; when no file has exactly that name,
    // the one whose name differs only in case (the first in byte order).
    Write("MixedCase.txt", "print \"mixed\\n\"\n");
    // The file lies in a subfolder and differs from the typed name in both stem and extension, so
    // the case-blind match has to cover the whole file name after the folder.
    dir.Write("Lib/Tool.TXT", "print \"tool\\n\"\n");
    Write("same.txt", "print \"exact\\n\"\n");
    // This needs a file system that tells case apart; otherwise it would overwrite same.txt and
    // the exact-name check below would fail.
    Write("SAME.txt", "print \"other\\n\"\n");
    const RunResult run = Run("MixedCase\nrun MIXEDCASE.TXT\nrun Lib/tool.txt\nSame\nrun same\nnomatch\n");
    const std::string& out = run.output;
    EXPECT_EQ(Count(out, "\nmixed\n"), 2) << out;
    EXPECT_TRUE(Has(out, "=run Lib/tool.txt\n\n=print \"tool\\n\"\ntool\n")) << out;
    EXPECT_TRUE(Has(out, "=run same\n\n=print \"exact\\n\"\nexact\n")) << "an exact name comes first\n" << out;
    // "Same.txt" does not exist and two files match without case. In byte order "A" (41h) comes
    // before "a" (61h), so SAME.txt wins and prints "other".
    EXPECT_TRUE(Has(out, "=Same\n\n=print \"other\\n\"\nother\n")) << out;
    EXPECT_TRUE(Has(out, "ERROR: 'nomatch.txt' is not a valid command or script file")) << out;
}

TEST_F(ScriptSession, LocalAndGlobalVariables) {
    Write("scope.txt",
          "print \"inside {$x}\\n\"\n"
          "set $x 7\n"
          "set $$g 8\n"
          "print \"local {$x} global {$$x}\\n\"\n");
    const RunResult run = Run("set $x 5\nscope\ncalc $x\ncalc $$g\nscope\n");
    // A name that is not set stays in the text as typed, braces included. The second run shows
    // this again, so the 7 set by the first run did not survive into it.
    EXPECT_EQ(Count(run.output, "inside {$x}\n"), 2) << "a script never sees the prompt's $x\n" << run.output;
    // Inside the script "$x" and "$$x" are two variables: the local one just set to 7 and the
    // prompt's, still 5.
    EXPECT_EQ(Count(run.output, "local 7 global 5\n"), 2) << run.output;
    EXPECT_TRUE(Has(run.output, "=calc $x\n5h (5t)\n")) << run.output;
    // At the prompt "$$g" works as well and finds the value that the script stored.
    EXPECT_TRUE(Has(run.output, "=calc $$g\n8h (8t)\n")) << run.output;
}

TEST_F(ScriptSession, SectionsGotoAndLoopsAcrossLines) {
    // The loop body runs with $n at 1, 2 and 3; the first two jump back to top and the third falls
    // through. The second GOTO takes its target from a variable's text, "done", and not from the
    // name written after it.
    Write("loop.txt",
          "set $n 0\n"
          "section top\n"
          "set $n $n+1\n"
          "if ($n < 3) then goto top\n"
          "set $t \"done\"\n"
          "goto $t\n"
          "print \"skipped\\n\"\n"
          "section done\n"
          "print \"n={$n}\\n\"\n");
    const RunResult run = Run("loop\n");
    EXPECT_TRUE(Has(run.output, "n=3\n")) << run.output;
    EXPECT_FALSE(Has(run.output, "skipped"));
    // Three echoes of the SET line mean three passes, so a jump back re-reads and echoes the lines
    // it passes again.
    EXPECT_EQ(Count(run.output, "=set $n $n+1\n"), 3);

    Write("miss.txt", "goto nowhere\nprint \"never\\n\"\n");
    Write("num.txt", "goto 12\n");
    // When neither the name as written nor the variable's text is a section, the message has to
    // give both.
    Write("text.txt", "set $s \"elsewhere\"\ngoto $s\n");
    const RunResult bad = Run("miss\nnum\ntext\ngoto x y\ngoto anything\n");
    EXPECT_TRUE(Has(bad.output, "ERROR: 'nowhere' section not found.\n")) << bad.output;
    // Digits are read as a hexadecimal number, hence 12h, and a number is refused as a section
    // name even before any search.
    EXPECT_TRUE(Has(bad.output,
                    "ERROR: The value for a section name must be a text value, not numerical ('12'==12h).\n"))
        << bad.output;
    EXPECT_TRUE(Has(bad.output, "ERROR: No section named '$s' (nor it's value: 'elsewhere') were found.\n"))
        << bad.output;
    EXPECT_TRUE(Has(bad.output, "=goto x y\nERROR: Incorrect number of arguments.\n")) << bad.output;
    EXPECT_TRUE(Has(bad.output, "=goto anything\n\n")) << "at the prompt GOTO does nothing\n" << bad.output;
    EXPECT_FALSE(Has(bad.output, "never"));
}

TEST_F(ScriptSession, SectionsInCommentsAndDuplicates) {
    Write("dup.txt",
          "' start section here\n"
          "goto fin\n"
          "print \"skipped\\n\"\n"
          "' here is section fin\n"
          "print \"reached\\n\"\n"
          "' section here\n");
    const RunResult run = Run("dup\n");
    // The duplicate is reported once and does not stop the script, which still carries out its
    // GOTO.
    EXPECT_EQ(Count(run.output, "ERROR: Section name \"here\" is defined more than once.\n"), 1) << run.output;
    // The jump lands on the word "section" inside the comment; the rest of that line runs.
    EXPECT_TRUE(Has(run.output, "=section fin\n\n=print \"reached\\n\"\nreached\n")) << run.output;
    EXPECT_FALSE(Has(run.output, "skipped"));

    // "sections" defines the section s, whose line then runs as the word "sections".
    Write("plural.txt", "goto s\n' sections\n");
    const RunResult plural = Run("plural\n");
    EXPECT_TRUE(Has(plural.output, "=sections\nERROR: 'sections.txt' is not a valid command")) << plural.output;
}

TEST_F(ScriptSession, IfElseWhile) {
    // The order of the lines matters: the first ELSE has to come before any IF, the second
    // directly after a false one, and the later loops continue from the $i that the first loop
    // left.
    const RunResult run = Run(
        "else print \"before any if\\n\"\n"
        "if 0 then print \"no\\n\"\n"
        "else print \"else ran\\n\"\n"
        "if 1 THEN print \"one\"; print \" two\\n\"\n"
        "if 0 print \"three\"; print \"four\\n\"\n"
        "set $a 1\n"
        "if $a==1 then print \"compact\\n\"\n"
        "if $a == 3 then print \"x\"\n"
        "set $i 0\n"
        "while ($i < 5) do set $i $i+1\n"
        "calc $i\n"
        "while ($i < 8) set $i $i+1; set $j $i\n"
        "calc $j\n"
        "while 0 do print \"never\"\n"
        "if 1\n"
        "if 1 then\n"
        "else\n"
        "while 1\n"
        "while (1+) do h\n");
    const std::string& out = run.output;
    // With no IF before it, ELSE runs its statements.
    EXPECT_TRUE(Has(out, "before any if\n")) << out;
    EXPECT_TRUE(Has(out, "else ran\n"));
    EXPECT_FALSE(Has(out, "no\n"));
    // THEN is accepted in capitals, and the second PRINT adds to the same line, so both parts
    // after the semicolon belong to the IF.
    EXPECT_TRUE(Has(out, "one two\n"));
    // THEN may be left out, and a false condition skips the whole rest of the line. Had only the
    // first statement been skipped, "four" would print alone; had none been, "threefour".
    EXPECT_FALSE(Has(out, "threefour")) << out;
    EXPECT_TRUE(Has(out, "compact\n"));
    // With blanks, the condition is $a alone and "== 3 ..." runs as a statement.
    EXPECT_TRUE(Has(out, "ERROR: '==.txt' is not a valid command or script file which can be opened.\n")) << out;
    EXPECT_TRUE(Has(out, "=calc $i\n5h (5t)\n")) << out;
    // This loop has no DO and starts with $i at 5. It passes through 6, 7 and 8, and $j, set last
    // in each pass, ends at 8.
    EXPECT_TRUE(Has(out, "=calc $j\n8h (8t)\n")) << out;
    // The echo holds the word as well, so the pattern asks for it after the closing quote and a
    // line end, where only printed text can stand.
    EXPECT_FALSE(Has(out, "\"\nnever")) << out;
    // One for "if 1" and one for "if 1 then": a condition without a statement is refused with or
    // without THEN.
    EXPECT_EQ(Count(out, "ERROR: Improper IF construct.\n"), 2);
    EXPECT_EQ(Count(out, "ERROR: Missing statements in ELSE construct.\n"), 1);
    EXPECT_EQ(Count(out, "ERROR: Improper WHILE construct.\n"), 1);
    // A faulty condition gives the expression's own error and not the WHILE message; the ")" is at
    // column 10 of the echoed line.
    EXPECT_TRUE(Has(out, "=while (1+) do h\n          ^\nERROR: Expected an expression here.\n")) << out;
}

TEST_F(ScriptSession, WhileStopsWhenAStatementFailsOrQuitIsGiven) {
    // The condition never turns false, so only the failure of "nosuch", passed out through the
    // inner IF, can end the loop. If it were lost there, the test would hang.
    const RunResult run = Run("set $i 0\nwhile 1 do set $i $i+1; if ($i == 3) then nosuch\ncalc $i\nwhile 1 do q\n");
    // The third pass raised $i to 3 before its IF failed, and the prompt goes on with that value.
    EXPECT_TRUE(Has(run.output, "=calc $i\n3h (3t)\n")) << run.output;
    EXPECT_EQ(run.status, 0) << "Q inside WHILE ends the loop and the program";
}

TEST_F(ScriptSession, SingleStepWithEsc) {
    Write("steps.txt", "print \"1\\n\"\nprint \"2\\n\"\nprint \"3\\n\"\n");
    Write("outer.txt", "steps\nprint \"outer goes on\\n\"\n");
    // Keys: one after "1", ESC after "2" (ends steps), then one after each line of outer.
    const RunResult run = Run("singlestep\nSINGLESTEP ON\nsinglestep\nouter\nx\x1byzsinglestep off\nh\n");
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, "SingleStep = OFF\n")) << out;
    EXPECT_TRUE(Has(out, "SingleStep = ON\n")) << out;
    // Two pauses come from steps and two from outer, which matches the four keys x, ESC, y and z.
    // One pause more would swallow the first letter of "singlestep off".
    EXPECT_EQ(Count(out, "Press any key to continue or ESC to exit..."), 4) << out;
    EXPECT_TRUE(Has(out, "1\n")) << out;
    EXPECT_TRUE(Has(out, "2\n")) << out;
    EXPECT_FALSE(Has(out, "=print \"3\\n\"")) << "ESC ended the inner script\n" << out;
    EXPECT_TRUE(Has(out, "outer goes on\n")) << out;  // the caller continues
    // The H command only works if every key before it was used up exactly, so this also shows that
    // the input is still in step.
    EXPECT_TRUE(Has(out, "Current Halt setting: 0 lines")) << out;

    const RunResult bad = Run("singlestep maybe\nsinglestep on off\n");
    EXPECT_TRUE(Has(bad.output, "ERROR: SINGLESTEP accepts only ON or OFF\n")) << bad.output;
    EXPECT_TRUE(Has(bad.output, "ERROR: Too many arguments.\n"));
}

TEST_F(ScriptSession, EarlyVerboseSilencesTheEcho) {
    Write("quiet.txt", "\n\nVERBOSE CMD=OFF\nprint \"shown\\n\"\n");
    Write("loud.txt", "print \"a\\n\"\nprint \"b\\n\"\nprint \"c\\n\"\nprint \"d\\n\"\nprint \"e\\n\"\n"
                      "verbose cmd=off\n");
    // The order is deliberate: loud still echoes after quiet has run, so the silence must end with
    // the script that asked for it.
    const RunResult run = Run("quiet\nloud\n");
    EXPECT_TRUE(Has(run.output, "shown\n"));
    EXPECT_FALSE(Has(run.output, "=print \"shown")) << run.output;
    EXPECT_TRUE(Has(run.output, "=print \"e\\n\"")) << "only the first five lines are looked at\n" << run.output;

    Write("fails.txt", "verbose nonsense\nprint \"never\\n\"\n");
    const RunResult bad = Run("fails\n");
    EXPECT_TRUE(Has(bad.output, "ERROR: \"nonsense\" is unknown.")) << bad.output;
    EXPECT_FALSE(Has(bad.output, "never"));
}

TEST_F(ScriptSession, RunListsSelfDescribingScripts) {
    Write("alpha.txt", "' alpha - the first script\nprint \"a\"\n");
    Write("beta.txt", "no description here\n");
    // The title is recognised without blanks around the name or the dash. Its 60 letters are too
    // long for the list, which keeps 31 and adds "...".
    Write("gamma.txt", "'gamma-" + std::string(60, 'x') + "\n");
    Write("delta.txt", "' no dash at all\n");
    Write("notes.dat", "' notes - not a script\n");
    const RunResult run = Run("$n = run\nset $n\n");
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, "\n AVAILABLE SCRIPT FILES ::: " + dir.path() + "/*.txt\n " + std::string(78, '-') + "\n"))
        << out;
    // The name column is 42 wide: "alpha" with the blank in front of it takes 6 and 36 blanks fill
    // it, while "gamma" below takes 5 and needs 37.
    EXPECT_TRUE(Has(out, " alpha" + std::string(36, ' ') + " - the first script\n")) << out;
    const std::string gamma = "gamma" + std::string(37, ' ') + " - " + std::string(31, 'x') + "...\n";
    EXPECT_TRUE(Has(out, gamma)) << out;
    EXPECT_FALSE(Has(out, "notes"));
    EXPECT_FALSE(Has(out, "no dash"));
    // The value of RUN without a name is the number of scripts listed, here alpha and gamma. The
    // others lack a title line, a dash or the .txt extension.
    EXPECT_TRUE(Has(out, "$n = 2h (2t)\n")) << out;

    // The fixture's folder already holds scripts, so the empty case needs a folder and options of
    // its own.
    TempDir empty;
    SessionOptions options;
    options.args = {"/nocard"};
    options.workDir = empty.path();
    const RunResult none = RunPiped(options, "run\n");
    EXPECT_TRUE(Has(none.output, " No script files in current directory.\n")) << none.output;
}

TEST_F(ScriptSession, RunPath) {
    dir.Write("lib/tool.txt", "print \"from lib\\n\"\n");
    const RunResult run = Run(
        "tool\n"
        "runpath lib \"" + dir.path() + "/\"\n"
        "tool\n"
        "runpath\n"
        "runpath 5\n"
        "runpath a b c d e f g h i\n");
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, "ERROR: 'tool.txt' is not a valid command")) << out;
    // A slash is added to "lib", but the second path, which already ends in one, does not get
    // another.
    EXPECT_TRUE(Has(out, "RUNPATH = lib/\nRUNPATH = " + dir.path() + "/\n")) << out;
    EXPECT_TRUE(Has(out, "from lib\n")) << out;
    EXPECT_TRUE(Has(out, "=runpath 5\n         ^\nERROR: The Path argument must be text (not a numerical value).\n"))
        << out;
    // Nine arguments are given, a to i, one more than the limit.
    EXPECT_TRUE(Has(out, "ERROR: RUNPATH takes only up to 8 arguments.\n")) << out;
    EXPECT_EQ(Count(out, "RUNPATH = lib/\n"), 2) << "errors leave RUNPATH as it was\n" << out;
}

TEST_F(ScriptSession, CalcPrintAndHelp) {
    // The bare CALC has to follow "calc 1+2" directly, since it shows the last result again.
    const RunResult run = Run(
        "calc 1+2\ncalc\ncalc \"a\"+\"b\"\ncalc 1 2\ncalc 5/0\n"
        "print \"a\\tb\\n\"\nprint 5\nprint \"x\" 5\nprint \"100%\\n\"\n"
        "set $x 4\nset $y 6\nprint \"coords={$x.st},{$y.st}\\n\"\nprint \"coords=\" $x.st \",\" $y.st \"\\n\"\n"
        "calc ?\n");
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, "=calc 1+2\n3h (3t)\n")) << out;
    EXPECT_TRUE(Has(out, "=calc\n3h (3t)\n")) << out;
    EXPECT_TRUE(Has(out, "=calc \"a\"+\"b\"\n\"ab\"\n")) << out;
    EXPECT_TRUE(Has(out, "ERROR: CALC only takes one parameter.\n"));
    EXPECT_TRUE(Has(out, "=calc 5/0\n       ^\nERROR: Cannot divide by zero.\n")) << out;
    EXPECT_TRUE(Has(out, "a\tb\n"));
    // PRINT starts its line before it evaluates anything, so a failing first argument leaves an
    // empty line above the caret.
    EXPECT_TRUE(Has(out, "=print 5\n\n       ^\n\nERROR: Expected a text expression here (not numerical).\n")) << out;
    EXPECT_TRUE(Has(out, "=print \"x\" 5\nx\n           ^\n")) << out;
    // The percent sign comes out unchanged, so the text must not be used as a format string.
    EXPECT_TRUE(Has(out, "100%\n"));
    // The same result from two routes: variables in braces inside one text, and separate text
    // arguments. The ".st" form gives plain digits, without the h and t that CALC shows.
    EXPECT_EQ(Count(out, "coords=4,6\n"), 2) << out;
    EXPECT_TRUE(Has(out, "\n CALC expression\n\n Built-in calculator.\n")) << out;
}

TEST_F(ScriptSession, InputKeyLineAndPeek) {
    // On a terminal, so that PEEK finds no key waiting.
    vorntest::PtySession session;
    SessionOptions options;
    options.args = {"/nocard"};
    options.workDir = dir.path();
    ASSERT_TRUE(session.Start(options));
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("$k = input peek\r");
    // The prompt comes back although no key was sent: PEEK does not wait and gives an empty text.
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("set $k\r");
    EXPECT_TRUE(session.Expect("$k = \"\"")) << session.Output();
    session.Type("$l = input line\r");
    // INPUT shows no text that the test could wait for, so Settle stands between the command and
    // its answer.
    session.Settle();
    session.Type("hello there\r");
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("set $l\r");
    EXPECT_TRUE(session.Expect("$l = \"hello there\"")) << session.Output();
    session.Type("$c = input key\r");
    session.Settle();
    // No Enter is sent, and the prompt still has to return after the single key.
    session.Type("z");
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("set $c\r");
    EXPECT_TRUE(session.Expect("$c = \"z\"")) << session.Output();
    session.Type("q\r");
    EXPECT_EQ(session.WaitExit(), 0);

    const RunResult bad = Run("input\ninput a b\ninput nonsense\n");
    EXPECT_TRUE(Has(bad.output, "ERROR: Not enough arguments.\n"));
    EXPECT_TRUE(Has(bad.output, "ERROR: Too many arguments.\n"));
    // The caret stands under the first letter of the bad argument, column 7.
    EXPECT_TRUE(Has(bad.output, "=input nonsense\n       ^\nERROR: Invalid argument.\n")) << bad.output;
}

TEST_F(ScriptSession, ShellRunsCommandLines) {
    // SHELL gives the exit status of the command as its value. Several arguments are joined with
    // blanks into one command line, so the third line runs "echo hi there".
    const RunResult run = Run("$r = shell \"exit 3\"\nset $r\nshell \"echo\" \"hi\" \"there\"\n"
                              "$r = shell \"echo \"+\"joined\"\nset $r\nshell 5\n");
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, "$r = 3h (3t)\n")) << out;
    EXPECT_TRUE(Has(out, "hi there\n")) << out;
    EXPECT_TRUE(Has(out, "joined\n")) << out;
    // The successful command replaces the 3 stored earlier with 0.
    EXPECT_TRUE(Has(out, "$r = 0h (0t)\n")) << out;
    EXPECT_TRUE(Has(out, "=shell 5\n       ^\nERROR: All SHELL arguments must be text (not numbers).\n")) << out;
}

TEST_F(ScriptSession, ShellGivesTheTerminalBackInNormalMode) {
    vorntest::PtySession session;
    SessionOptions options;
    options.args = {"/nocard"};
    options.workDir = dir.path();
    // A fixed shell and prompt give the test a known text to wait for, whatever the user's own
    // settings are.
    options.env["SHELL"] = "/bin/sh";
    options.env["PS1"] = "child$ ";
    ASSERT_TRUE(session.Start(options));
    ASSERT_TRUE(session.Expect("\n="));
    // While the child runs the terminal is canonical and echoes.
    session.Type("shell \"stty -a > stty.txt\"\r");
    ASSERT_TRUE(session.Expect("\n="));
    // stty writes a mode that is off with a minus, as in "-icanon", so the search includes the
    // blank before the word. The blanks added at both ends let a first or last word match too.
    const std::string modes = " " + dir.Read("stty.txt") + " ";
    EXPECT_TRUE(Has(modes, " icanon ") && Has(modes, " echo ")) << modes;
    // The interactive shell: leave it with exit, and VORN is back at its prompt.
    session.Type("$r = shell\r");
    ASSERT_TRUE(session.Expect("To return to VORN, type:  EXIT <ENTER>")) << session.Output();
    ASSERT_TRUE(session.Expect("child$ ")) << session.Output();
    session.Type("exit 4\r");
    ASSERT_TRUE(session.Expect("\n=")) << session.Output();
    session.Type("set $r\r");
    EXPECT_TRUE(session.Expect("$r = 4h (4t)")) << session.Output();
    // Raw again: a single key is taken without Enter.
    session.Type("$k = input key\r");
    session.Settle();
    session.Type("q");
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("set $k\r");
    EXPECT_TRUE(session.Expect("$k = \"q\"")) << session.Output();
    session.Type("q\r");
    EXPECT_EQ(session.WaitExit(), 0);
}

TEST_F(ScriptSession, StartupScript) {
    // The prompt sees the value because the script stores it with "$$". What the startup script
    // prints is held back, and only the notice that it was loaded appears.
    Write("vorn.txt", "set $$pref 1234h\nprint \"hidden\"\n");
    RunResult run = Run("calc $pref\n");
    EXPECT_TRUE(Has(run.output, "User preferences loaded from 'vorn.txt'.\n\n")) << run.output;
    EXPECT_FALSE(Has(run.output, "hidden"));
    EXPECT_TRUE(Has(run.output, "=calc $pref\n1234h (4660t)\n")) << run.output;

    Write("vorn.txt", "set $$pref 1\nnosuchcommand\n");
    run = Run("calc $pref\n");
    EXPECT_FALSE(Has(run.output, "User preferences loaded")) << run.output;
    EXPECT_FALSE(Has(run.output, "nosuchcommand")) << "errors of the startup script are not shown";
    // Statements before the failing one keep their effect, although the loaded notice is missing.
    EXPECT_TRUE(Has(run.output, "=calc $pref\n1h (1t)\n")) << run.output;
}

TEST_F(ScriptSession, OneShotCommandRunsAScript) {
    Write("myscript.txt", "print \"one shot\\n\"\n");
    // The input is empty, so the script can only come from the command line. The file is
    // myscript.txt, which shows that the search without case works here too.
    const RunResult run = Run("", {"MyScript.txt", "/nocard"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Has(run.output, "one shot\n")) << run.output;
    Write("fail.txt", "nosuch\n");
    // A failed command given on the command line sets status 1, whereas a failing script at the
    // prompt left the status at 0.
    EXPECT_EQ(Run("", {"fail", "/nocard"}).status, 1);
}

}  // namespace
