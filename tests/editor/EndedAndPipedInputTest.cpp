// Keys from a pipe or a file are plain characters; waits after input has
// ended never spin; a stop and continue (Ctrl-Z, fg) redraws the line.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "support/PtySession.h"

namespace {

vorntest::RunResult Piped(const std::string& input, int timeoutMs = 10000) {
    vorntest::SessionOptions options;
    options.env["VORN_ADAPTER"] = "sim";
    return vorntest::RunPiped(options, input, timeoutMs);
}

constexpr const char* kEndedAgain = "ERROR: Input has ended while a key was awaited again; VORN ends.\n";

TEST(PipedKeys, EveryByteIsACharacter) {
    // E0h and 00h are key prefixes only when a terminal sends them: from a
    // pipe "\xe0H" is no UP (which recalled and ran the previous line), and a
    // NUL byte does not swallow the blank after it. Bytes from 80h on stay in
    // the line, so UTF-8 text arrives whole.
    auto run = Piped(std::string("h 5\n\xe0H\nh\0 7\n$k = input key\n\xe0", 28) +
                     "calc $k\nprint \"gr\xc3\xbc\xc3\x9f \xe0\xa4\x85\"\nq\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("=\xe0H\nERROR: '\xe0H.txt' is not a valid command"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("=print \"gr\xc3\xbc\xc3\x9f \xe0\xa4\x85\"\ngr\xc3\xbc\xc3\x9f \xe0\xa4\x85\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("=h 7\nCurrent Halt setting: 7 lines\n"), std::string::npos) << run.output;
    // INPUT KEY gives the byte's own one-character text, not a key name.
    EXPECT_NE(run.output.find("=$k = input key\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("UNKNOWN"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("=calc $k\n\"\xe0\"\n"), std::string::npos) << run.output;
}

TEST(EndedInput, ALoopWaitingForKeysEndsVornInsteadOfSpinning) {
    const char* loops[] = {
        "while 1 do $k = input key",
        "while 1 do $k = input peek",
        "while 1 do $k = input line",
        "while 1 do w 0",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        auto run = Piped(std::string(loop) + "\n", 8000);  // no Q: input simply ends
        ASSERT_EQ(run.status, 0) << "-1: it spun until killed\n" << run.output.substr(0, 2000);
        EXPECT_NE(run.output.find(kEndedAgain), std::string::npos) << run.output.substr(0, 2000);
    }
}

TEST(EndedInput, TheFirstWaitStillGetsItsDefaultAndAScriptGoesOn) {
    // One wait after the end gets ESC as before: MODIFY mode ends, the next
    // statement runs and VORN ends at the prompt as after Q, without a word.
    vorntest::TempDir dir;
    dir.Write("once.txt", "w 0\nprint \"after the wait\"\n");
    vorntest::SessionOptions options;
    options.env["VORN_ADAPTER"] = "sim";
    options.workDir = dir.path();
    auto run = vorntest::RunPiped(options, "once");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("after the wait"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Input has ended"), std::string::npos) << run.output;

    // A second wait in the same script ends it: the line after it never runs.
    dir.Write("twice.txt", "w 0\nw 0\nprint \"never printed\"\n");
    run = vorntest::RunPiped(options, "twice");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(kEndedAgain), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("never printed"), std::string::npos) << run.output;
}

TEST(Suspend, TheLineIsDrawnAgainAfterAStopAndContinue) {
    vorntest::PtySession session;
    vorntest::SessionOptions options;
    options.args = {"/nocard"};
    options.env["VORN_ADAPTER"] = "sim";
    ASSERT_TRUE(session.Start(options));
    ASSERT_TRUE(session.Expect("mode.\r\n\r\n="));
    session.Type("h 12");
    ASSERT_TRUE(session.Expect("12"));
    session.Settle(100);
    session.Type("\x1a");  // Ctrl-Z
    // The stop handler gives the terminal back first. Only then comes the
    // continue, as from a shell's fg: a SIGCONT sent while the stop signal
    // is still pending would discard it.
    ASSERT_TRUE(session.Expect("\x1b[27m\x1b[?25h")) << session.Pending();
    ::kill(session.pid(), SIGCONT);
    // The prompt and the line being edited come back on a clean row.
    EXPECT_TRUE(session.Expect("\r\x1b[K=h 12")) << session.Pending();
    session.Type("\r");
    EXPECT_TRUE(session.Expect("Current Halt setting: 12 lines")) << session.Pending();
    session.Type("q\r");
    EXPECT_EQ(session.WaitExit(), 0);
}

}  // namespace
