// Statement splitting, the command gate, Q and the output channels, through the real program.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/PtySession.h"
#include "support/SessionText.h"

namespace {

using vorntest::Count;
using vorntest::PtySession;
using vorntest::RunPiped;
using vorntest::SessionOptions;
using vorntest::TempDir;

// Starts the program against the "sim" adapter. The default /nocard gates commands such as FLOG,
// so tests that log to a file pass an empty list, Options({}), which replaces the default instead
// of falling back to it.
SessionOptions Options(std::vector<std::string> args = {"/nocard"}) {
    SessionOptions options;
    options.args = std::move(args);
    options.env["VORN_ADAPTER"] = "sim";
    return options;
}


TEST(Dispatch, SemicolonsCommentsAndEmptyStatements) {
    // Setting a value and a bare h each print the current setting, so "h 40; h" counts two lines
    // for 40. The apostrophe cuts off the rest of its line, h 70 after the semicolon included, so
    // 60 appears once. The empty statement in ";;" and the stray blanks must not raise an error or
    // drop the final h.
    auto run = RunPiped(Options(), "h 40; h\nh 60 ' h 90; h 70\n h 50 ;; h  \n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Count(run.output, "Current Halt setting: 40 lines\n"), 2) << run.output;
    EXPECT_EQ(Count(run.output, "Current Halt setting: 60 lines\n"), 1) << run.output;
    EXPECT_EQ(Count(run.output, "Current Halt setting: 90 lines\n"), 0);
    EXPECT_EQ(Count(run.output, "Current Halt setting: 70 lines\n"), 0);
    EXPECT_EQ(Count(run.output, "Current Halt setting: 50 lines\n"), 2) << run.output;
}

TEST(Dispatch, AFailedStatementEndsItsLine) {
    // h 5 shares the line with the failing h x! and must be skipped; the h on the next line then
    // still reports the initial 0.
    auto run = RunPiped(Options(), "h x!; h 5\nh\n");
    EXPECT_NE(run.output.find("ERROR: Invalid argument.\n"), std::string::npos) << run.output;
    EXPECT_EQ(Count(run.output, "Current Halt setting: 5 lines"), 0) << run.output;
    EXPECT_EQ(Count(run.output, "Current Halt setting: 0 lines"), 1) << "the prompt goes on";
}

TEST(Dispatch, ArgumentLimit) {
    // The command word counts towards the limit: "h" plus 126 times " 1" makes 127 words, the
    // largest line accepted. The expected report is 0 lines, not 1, so h with surplus arguments
    // leaves the setting alone.
    std::string words127 = "h";
    for (int i = 1; i < 127; ++i) words127 += " 1";
    auto ok = RunPiped(Options(), words127 + "\n");
    EXPECT_EQ(ok.output.find("Too many"), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("Current Halt setting: 0 lines"), std::string::npos);
    // One more word makes 128 and crosses the limit.
    auto tooMany = RunPiped(Options(), words127 + " 1\n");
    EXPECT_NE(tooMany.output.find("ERROR: Too many arguments (max 127).\n"), std::string::npos) << tooMany.output;
}

TEST(Dispatch, QuitWordsAndNearMisses) {
    for (const char* word : {"QUIT", "Quit", "q", "ex", "EXIT"}) {
        // The h 9 after the quit word is a probe: if the program were still reading input, its
        // report would appear in the output.
        auto run = RunPiped(Options(), std::string(word) + "\nh 9\n");
        EXPECT_EQ(run.status, 0) << word;
        EXPECT_EQ(run.output.find("Current Halt setting"), std::string::npos) << word << " did not quit";
    }
    // "qu" is no abbreviation of quit. An unknown word is tried as a script name with .txt added,
    // which is why the error names qu.txt.
    auto qu = RunPiped(Options(), "qu\n");
    EXPECT_NE(qu.output.find("ERROR: '"), std::string::npos);
    EXPECT_NE(qu.output.find("qu.txt' is not a valid command or script file which can be opened.\n"),
              std::string::npos)
        << qu.output;
    auto help = RunPiped(Options(), "q ?\nh\n");
    EXPECT_NE(help.output.find("Quit program.\n"), std::string::npos);
    EXPECT_NE(help.output.find("Current Halt setting"), std::string::npos) << "q ? does not quit";
}

TEST(Dispatch, HelpOfAGatedCommandNeedsExactlyTwoWords) {
    // The gate lets "flog ?" through because it is exactly a command and a question mark. The
    // third word in "flog ? x" makes it an ordinary FLOG call, so the refusal must be counted
    // once, not twice.
    auto run = RunPiped(Options(), "flog ?\nflog ? x\n");
    EXPECT_NE(run.output.find(" If Filename already exists, output is appended to file.\n"), std::string::npos);
    EXPECT_EQ(Count(run.output, "!!!!! ERROR: This command cannot be invoked with the /nocard switch.\n"), 1)
        << run.output;
}

TEST(Output, VerboseHidesChannelsButNeverErrors) {
    // Both "=" and ":" separate a channel from its state, in either letter case. The order
    // matters: h 2 runs while SET is on and h 3 after it is off, and the two faulty lines come
    // last to show that errors pass with all three channels off.
    auto run = RunPiped(Options(), "verbose cmd=off\nh 2\nverbose out:off SET=OFF\nh 3\nqu\nverbose bogus\n");
    const std::string& out = run.output;
    EXPECT_NE(out.find("VERBOSE = CMD:OFF OUT:ON SET:ON\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Current Halt setting: 2 lines\n"), std::string::npos);
    EXPECT_EQ(out.find("Current Halt setting: 3 lines\n"), std::string::npos) << "SET is off";
    EXPECT_NE(out.find("is not a valid command or script file"), std::string::npos) << "errors always show";
    EXPECT_NE(out.find("ERROR: \"bogus\" is unknown."), std::string::npos);
    // After CMD=OFF no prompt follows.
    std::size_t off = out.find("VERBOSE = CMD:OFF");
    // The search starts at the VERBOSE report because the prompts printed before it are legitimate
    // matches for "\n=".
    EXPECT_EQ(out.find("\n=", off), std::string::npos) << out.substr(off);
}

TEST(Output, VerboseInAScriptSilencesThatLevelOnly) {
    TempDir dir;
    // The closing bare verbose reports the state inside the script, while the same command typed
    // after the script reports the state of the prompt. The two reports must differ in OUT.
    dir.Write("quiet.txt", "verbose out=off\nprint \"hidden\\n\"\nverbose\n");
    SessionOptions options = Options();
    options.workDir = dir.path();
    auto run = RunPiped(options, "quiet\nprint \"back\\n\"\nverbose\n");
    const std::string& out = run.output;
    EXPECT_EQ(out.find("hidden\n"), std::string::npos) << out;
    EXPECT_NE(out.find("VERBOSE = CMD:ON OUT:OFF SET:ON\n"), std::string::npos) << "the level's own state: " << out;
    EXPECT_NE(out.find("back\n"), std::string::npos) << out;
    EXPECT_NE(out.find("VERBOSE = CMD:ON OUT:ON SET:ON\n"), std::string::npos) << "the prompt's channels: " << out;
}

TEST(Output, HaltPausesAndEscAbandonsThePage) {
    // The pause waits for a key press, so this test types into a terminal session step by step
    // instead of piping all its input at once.
    PtySession session;
    ASSERT_TRUE(session.Start(Options()));
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("h 3\r");
    ASSERT_TRUE(session.Expect("Current Halt setting: 3 lines"));
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("flog ?\r");
    ASSERT_TRUE(session.Expect("-- more [ESC to exit] --")) << session.Output();
    // The next check expects text to be absent, so it means something only after pending output
    // has had time to arrive.
    session.Settle();
    EXPECT_EQ(session.Output().find(" FLOG log.txt SET:OFF"), std::string::npos) << "paused after three lines";
    // A blank releases the next page. The SET:OFF line that was missing before must now be there,
    // which shows that the pause held it back and did not drop it.
    session.Type(" ");
    ASSERT_TRUE(session.Expect("-- more [ESC to exit] --"));
    session.Settle();
    EXPECT_NE(session.Output().find(" FLOG log.txt SET:OFF"), std::string::npos);
    session.Type("\x1b");
    ASSERT_TRUE(session.Expect("\n="));
    session.Settle();
    EXPECT_EQ(session.Output().find("To stop file logging"), std::string::npos) << "ESC ended the page";
    // The pause text was erased from the screen.
    EXPECT_EQ(session.screen().Text().find("-- more"), std::string::npos) << session.screen().Text();
    session.Type("q\r");
    EXPECT_EQ(session.WaitExit(), 0);
}

TEST(Output, FlogCopiesOutputToTheFile) {
    TempDir dir;
    SessionOptions options = Options({});
    options.workDir = dir.path();
    // Each command sets up one check below: 20 is logged, the first flog nul stops logging so 80
    // is not, and the second has nothing to stop and fails. The last line holds an unknown word,
    // which must be rejected before bad.txt is created.
    auto run = RunPiped(options, "flog log.txt\nh 20\nflog nul\nh 80\nflog nul\nflog 5\nflog bad.txt cmd=on junk\n");
    std::string log = dir.Read("log.txt");
    EXPECT_NE(run.output.find("FLOG VERBOSE = CMD:ON OUT:ON SET:ON\n"), std::string::npos) << run.output;
    EXPECT_NE(log.find("Current Halt setting: 20 lines\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Current Halt setting: 80 lines"), std::string::npos) << log;
    // The search is case-sensitive: typed lines hold "flog" in lower case, while the program's own
    // messages spell it FLOG and do not disturb the check.
    EXPECT_EQ(log.find("flog"), std::string::npos) << "typed lines are not logged: " << log;
    EXPECT_NE(run.output.find("FLOG stopped file logging.\n"), std::string::npos);
    EXPECT_NE(run.output.find("ERROR: FLOG NUL can only be used after file logging is started.\n"), std::string::npos);
    EXPECT_NE(run.output.find("ERROR: \"junk\" is unknown."), std::string::npos);
    EXPECT_TRUE(std::ifstream(dir.path() + "/5").good()) << "FLOG 5 opens a file named 5";
    EXPECT_FALSE(std::ifstream(dir.path() + "/bad.txt").good()) << "nothing opened after an unknown word";

    // The log is appended to, never truncated.
    auto again = RunPiped(options, "flog log.txt\nh 40\n");
    std::string appended = dir.Read("log.txt");
    // rfind with position 0 can match only at the start, so this requires the whole earlier log to
    // be an unchanged prefix of the new one.
    EXPECT_EQ(appended.rfind(log, 0), 0u);
    EXPECT_NE(appended.find("Current Halt setting: 40 lines\n"), std::string::npos);
}

}  // namespace

namespace {

TEST(Dispatch, QuotesProtectSemicolonsAndControlWordsTakeTheRestOfTheLine) {
    // One rule per input line: a quoted semicolon does not split, a true IF runs both statements,
    // a false IF skips both, and an open parenthesis leaves the semicolon working, so h 70 still
    // runs.
    auto run = RunPiped(Options(), "print \"a;b\"; print \"c\\n\"\nif 1 print \"x\"; print \"y\\n\"\n"
                                   "if 0 print \"p\"; print \"q\\n\"\nh 1 (2; h 70\n");
    // The first print ends without a newline, so the second continues its line: "a;b" and "c" give
    // "a;bc". Echoed input holds a backslash and an n where printed text has a real newline, so
    // the echo cannot satisfy these searches.
    EXPECT_NE(run.output.find("a;bc\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("xy\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("q\n"), std::string::npos) << "both statements belong to the false IF";
    EXPECT_NE(run.output.find("Current Halt setting: 70 lines"), std::string::npos)
        << "a parenthesis does not protect a semicolon";
}

TEST(Dispatch, AssignmentNeedsBlanksAroundTheEqualsSign) {
    // $v receives 50, the setting made by the line before, and not the 0 passed to h. Without
    // blanks, "$k=input" is one word and is looked up as a script.
    auto run = RunPiped(Options(), "h 50\n$v = h 0\nprint \"<\" $v.st \">\\n\"\n$k=input key\n");
    EXPECT_NE(run.output.find("<50>\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ERROR: '$k=input.txt' is not a valid command or script file which can be opened.\n"),
              std::string::npos)
        << run.output;
}

TEST(Dispatch, AssignedCommandWithoutResultGivesZero) {
    auto run = RunPiped(Options(), "$v = verbose\nprint $v.st \"|\\n\"\n");
    // The leading newline requires the 0 to start its own line, directly after the echoed print
    // command.
    EXPECT_NE(run.output.find("\n0|\n"), std::string::npos) << run.output;
}

TEST(Dispatch, ErrorCaretPointsAtTheColumn) {
    // The prompt takes one column and "calc 1+" seven, so eight blanks precede the caret.
    auto run = RunPiped(Options(), "calc 1+\n$x[ = calc 1\n");
    // "=calc 1+": the caret stands after the '+', below the prompt line.
    EXPECT_NE(run.output.find("\n        ^\nERROR: Expected an expression here.\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ERROR: "), std::string::npos);
    // After a semicolon and extra blanks the caret still stands under the echoed text.
    auto later = RunPiped(Options(), "h 50;   calc   1+\n");
    // "=h 50;" takes 6 columns, three blanks 3, "calc" 4, three more blanks 3 and "1+" 2, so the
    // caret follows 18 blanks. The column counts from the start of the echoed line, not of the
    // failing statement, even though the report of h 50 is printed in between.
    EXPECT_NE(later.output.find("=h 50;   calc   1+\nCurrent Halt setting: 50 lines\n                  ^\nERROR: Expected an expression here.\n"),
              std::string::npos)
        << later.output;
}

TEST(Output, FlogLogsTheCaretLineButNotTheErrorText) {
    TempDir dir;
    SessionOptions options = Options({});
    options.workDir = dir.path();
    auto run = RunPiped(options, "flog log.txt\ncalc 1+\nflog nul\n");
    EXPECT_NE(run.output.find("        ^\nERROR: Expected an expression here.\n"), std::string::npos) << run.output;
    const std::string log = dir.Read("log.txt");
    // The log receives the prompt but not the typed text or its newline, so the caret line follows
    // "=" directly. On the console the echoed command stands between the two.
    EXPECT_NE(log.find("=        ^\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("calc"), std::string::npos) << "the typed line is not logged: " << log;
}

TEST(Output, PercentSignsPassThroughUnchanged) {
    TempDir dir;
    SessionOptions options = Options({});
    options.workDir = dir.path();
    // Text used as a format string would turn "%%" into "%" and read arguments for %d and %s that
    // do not exist. Console and log are checked separately, since either could format the text
    // again.
    auto run = RunPiped(options, "flog log.txt\nprint \"100%d %s%%\\n\"\nflog nul\n");
    EXPECT_NE(run.output.find("100%d %s%%\n"), std::string::npos) << run.output;
    EXPECT_NE(dir.Read("log.txt").find("100%d %s%%\n"), std::string::npos) << dir.Read("log.txt");
}

}  // namespace
