// Lines that run again (a WHILE round, a GOTO back, a script run twice, the
// same text in another script) are kept prepared; whatever changed since the
// last run must show, through the real program with its input from a pipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/ScriptFolder.h"
#include "support/PtySession.h"
#include "support/SessionText.h"

namespace {

using vorntest::Count;
using vorntest::Has;
using vorntest::RunResult;

class PreparedLines : public scripttest::ScriptFolder {};

TEST_F(PreparedLines, AVariableCreatedOrDeletedBetweenTwoRunsOfALine) {
    // probe.txt runs three times from the same WHILE line; its local $y exists
    // only in round 2 and dies with the level, while its lines stay prepared.
    Write("probe.txt",
          "set $$round $$round+1\n"
          "if $$round==2 then set $y 9\n"
          "print \"round {$$round}: {$y}\\n\"\n"
          "if $$round==2 then set $$seen $y*2\n");
    const RunResult run = Run(
        "set $round 0\n"
        "set $n 0\n"
        "while ($n < 3) do set $n $n+1; probe\n"
        "calc $seen\n"
        // At the prompt: the same line before and after its variable exists, and after it changes kind.
        "while ($n < 5) do set $n $n+1; calc $late+1\n"
        "set $late 41t\n"
        "while ($n < 7) do set $n $n+1; calc $late+1\n"
        "set $late \"x\"\n"
        "while ($n < 9) do set $n $n+1; calc $late+1\n");
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, "round 1: {$y}\n")) << out;
    EXPECT_TRUE(Has(out, "round 2: 9\n")) << out;
    EXPECT_TRUE(Has(out, "round 3: {$y}\n")) << "the level's $y is gone\n" << out;
    EXPECT_TRUE(Has(out, "=calc $seen\n12h (18t)\n")) << out;
    EXPECT_TRUE(Has(out, "=while ($n < 5) do set $n $n+1; calc $late+1\n"
                         "$n = 4h (4t)\n"
                         "                                     ^\n"
                         "ERROR: Unknown token or expression.\n"))
        << out;
    EXPECT_EQ(Count(out, "2Ah (42t)\n"), 3) << out;
    EXPECT_TRUE(Has(out, "=while ($n < 9) do set $n $n+1; calc $late+1\n"
                         "$n = 8h (8t)\n"
                         "                                      ^\n"
                         "ERROR: Cannot mix numerical and string values here.\n"))
        << out;
}

TEST_F(PreparedLines, TheSameLineInAnotherScriptSeesThatScriptsVariables) {
    // a.txt and b.txt share their last line word for word; each runs at depth 1
    // in turn, so the line meets a different scope of the same name length each time.
    Write("a.txt", "set $v 1\nset $$out $$out*10t+$v\n");
    Write("b.txt", "set $v 2\nset $$out $$out*10t+$v\n");
    const RunResult run = Run("set $out 0\na\nb\na\nb\ncalc $out.st\n");
    EXPECT_TRUE(Has(run.output, "=calc $out.st\n\"1212\"\n")) << run.output;
}

TEST_F(PreparedLines, BraceSubstitutionThatYieldsAnOperator) {
    Write("ops.txt",
          "set $op \"+\"\n"
          "set $n 0\n"
          "while $n<3 do set $e \"2{$op}3\"; print \"[{$e}] \"; calc $e; set $op \"*\"; set $n $n+1\n"
          "set $op \"<<\"\n"
          "print \"last [2{$op}3]\\n\"\n");
    const RunResult run = Run("ops\n");
    const std::string& out = run.output;
    // The substituted operator is text: "2+3" is shown, never computed.
    EXPECT_TRUE(Has(out, "[2+3] \"2+3\"\n")) << out;
    EXPECT_EQ(Count(out, "[2*3] \"2*3\"\n"), 2) << out;
    EXPECT_FALSE(Has(out, "5h (5t)")) << out;
    EXPECT_TRUE(Has(out, "last [2<<3]\n")) << out;
}

TEST_F(PreparedLines, AScriptEditedBetweenTwoRuns) {
    // The script rewrites itself at its end, so the second and third RUN in
    // the same session meet the edited text, line for line at the same places.
    Write("edit.txt", "set $x 2\nprint \"later {$x}\\n\"\nshell \"true\"\n");
    Write("edited.txt", "set $x 1\nprint \"first {$x}\\n\"\nshell \"cp edit.txt edited.txt\"\n");
    const RunResult run = Run("edited\nedited\nedited\n");
    EXPECT_EQ(Count(run.output, "first 1\n"), 1) << run.output;
    EXPECT_EQ(Count(run.output, "=print \"later {$x}\\n\"\nlater 2\n"), 2) << run.output;
}

TEST_F(PreparedLines, GotoIntoTheMiddleOfAWhileBody) {
    Write("mid.txt",
          "set $i 0\n"
          "goto mid\n"
          "section top\n"
          "while $i<3 do set $i $i+1; section mid ; print \"i={$i}\\n\"\n"
          "if $i<3 then goto top\n"
          "set $j 0\n"
          "while $j<2 do set $j $j+1; goto fin\n"
          "print \"skipped\\n\"\n"
          "section fin\n"
          "print \"end {$i} {$j}\\n\"\n");
    const RunResult run = Run("mid\n");
    const std::string& out = run.output;
    // The jump lands inside the WHILE line: only the rest of it runs, once.
    EXPECT_TRUE(Has(out, "=goto mid\n\n=section mid ; print \"i={$i}\\n\"\ni=0\n\n=if $i<3 then goto top\n")) << out;
    // Then the whole line, as a loop.
    EXPECT_TRUE(Has(out, "=while $i<3 do set $i $i+1; section mid ; print \"i={$i}\\n\"\n"
                         "$i = 1h (1t)\ni=1\n$i = 2h (2t)\ni=2\n$i = 3h (3t)\ni=3\n"))
        << out;
    // A GOTO in a WHILE body lets the loop finish, then moves on.
    EXPECT_TRUE(Has(out, "$j = 1h (1t)\n$j = 2h (2t)\n\n=section fin\n")) << out;
    EXPECT_FALSE(Has(out, "skipped")) << out;
    EXPECT_TRUE(Has(out, "end 3 2\n")) << out;
}

TEST_F(PreparedLines, ALineRunsInsideItself) {
    // The IF's statements "again; print ..." run again, nested, before their
    // first run is through; the innermost run is the first to reach the PRINT.
    Write("again.txt", "set $$n $$n+1; if $$n<5 then again; print \"after {$$n}\\n\"\n");
    const RunResult run = Run("set $n 0\nagain\ncalc $n\n");
    EXPECT_EQ(Count(run.output, "=set $$n $$n+1; if $$n<5 then again; print \"after {$$n}\\n\"\n"), 5) << run.output;
    EXPECT_TRUE(Has(run.output, "after 5\nafter 5\nafter 5\nafter 5\n\n=calc $n\n5h (5t)\n")) << run.output;
}

TEST_F(PreparedLines, SingleStepAndTheEchoesStillShowEachStatement) {
    Write("steps.txt",
          "verbose set=off\n"
          "set $n 0\n"
          "section again\n"
          "while $n<2 do set $n $n+1\n"
          "set $m $n\n"
          "if $m<4 then set $n $n+1; goto again\n");
    // Single-step: every line shows with its prompt, and the SET echoes show
    // although VERBOSE hides them, each time a prepared line runs again.
    const RunResult step = Run("singlestep on\nsteps\nabcdefghijklmn\n");
    const std::string& out = step.output;
    EXPECT_EQ(Count(out, "=while $n<2 do set $n $n+1\n"), 3) << out;
    EXPECT_EQ(Count(out, "=set $m $n\n"), 3) << out;
    EXPECT_EQ(Count(out, "Press any key to continue or ESC to exit..."), 14) << out;
    EXPECT_TRUE(Has(out, "=while $n<2 do set $n $n+1\n$n = 1h (1t)\n$n = 2h (2t)\n")) << out;
    for (const char* echo : {"=set $m $n\n$m = 2h (2t)\n", "=set $m $n\n$m = 3h (3t)\n", "=set $m $n\n$m = 4h (4t)\n",
                             "=if $m<4 then set $n $n+1; goto again\n$n = 4h (4t)\n"})
        EXPECT_TRUE(Has(out, echo)) << echo << "\n" << out;

    // Without single-step the SET echoes stay hidden, the line echoes show.
    const RunResult quiet = Run("steps\n");
    EXPECT_EQ(Count(quiet.output, "=set $m $n\n"), 3) << quiet.output;
    EXPECT_FALSE(Has(quiet.output, "$m = ")) << quiet.output;
}

TEST_F(PreparedLines, TheDebugEchoShowsEveryWriteOfAPreparedLoop) {
    Write("wloop.txt",
          "set $i 0\n"
          "while $i<3 do set $i $i+1; set reg[20] $i; set reg[20] $i+10h\n");
    const RunResult run = Run("debug\nwloop\ndebug\nwloop\n", {});
    const std::string& out = run.output;
    const std::size_t off = out.find("HCL debugging is DISABLED!");
    ASSERT_NE(off, std::string::npos) << out;
    std::size_t last = 0;
    for (const char* write : {"W:0001", "W:0011", "W:0002", "W:0012", "W:0003", "W:0013"}) {
        EXPECT_EQ(Count(out, write), 1) << write << "\n" << out;
        const std::size_t at = out.find(write);
        EXPECT_TRUE(at > last && at < off) << write << " in order, before DEBUG ends\n" << out;
        last = at;
    }
    EXPECT_EQ(Count(out, "REG[20h] <- 0013h (19t)\n"), 2) << "the SET echo of both runs\n" << out;
}

}  // namespace
