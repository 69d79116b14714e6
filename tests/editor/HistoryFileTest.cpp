// The command history kept between runs at a terminal: loaded at start,
// saved at the end (also when a signal ends VORN), never written by a run
// whose input is not a terminal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <vector>
#include <string>

#include "support/PtySession.h"

namespace {

using vorntest::PtySession;
using vorntest::SessionOptions;
using vorntest::TempDir;

constexpr const char* UP = "\x1b[A";


// Entries of `env` are applied last, so a test can replace even the adapter set here.
SessionOptions AtTerminal(const std::map<std::string, std::string>& env) {
    SessionOptions options;
    options.args = {"/nocard"};
    options.env["VORN_ADAPTER"] = "sim";
    for (const auto& [name, value] : env) options.env[name] = value;
    return options;
}

// Types the lines at a terminal and ends with Q.
void TypeLines(const SessionOptions& options, const std::vector<std::string>& lines) {
    PtySession session;
    ASSERT_TRUE(session.Start(options));
    ASSERT_TRUE(session.Expect("\n=")) << session.Output();
    // Each line is sent only once the prompt for it has come. A failed ASSERT leaves just this
    // helper, so the calling test still goes on to its own checks.
    for (const std::string& line : lines) {
        session.Type(line + "\r");
        ASSERT_TRUE(session.Expect("\n=")) << session.Output();
    }
    // The closing q is a history entry too, which is why the files expected below end in it.
    // Waiting for the exit matters because the history is saved at the end.
    session.Type("q\r");
    EXPECT_EQ(session.WaitExit(), 0);
}

TEST(HistoryFile, KeptBetweenRunsAtATerminal) {
    TempDir state;
    const SessionOptions options = AtTerminal({{"XDG_STATE_HOME", state.path()}});
    TypeLines(options, {"h 11", "h 12"});
    EXPECT_EQ(state.Read("vorn/history"), "h 11\nh 12\nq\n");
    struct stat st {};
    ASSERT_EQ(::stat((state.path() + "/vorn/history").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the lines typed are the user's alone";

    PtySession session;
    ASSERT_TRUE(session.Start(options));
    ASSERT_TRUE(session.Expect("\n="));
    session.Type(std::string(UP) + UP + "\r");  // q, then h 12
    ASSERT_TRUE(session.Expect("Current Halt setting: 12 lines")) << session.Output();
    session.Type("q\r");
    EXPECT_EQ(session.WaitExit(), 0);
    // A recalled line is added again as a new entry, even though the same text stands earlier in
    // the file.
    EXPECT_EQ(state.Read("vorn/history"), "h 11\nh 12\nq\nh 12\nq\n");
    EXPECT_EQ(state.Names("vorn"), std::vector<std::string>{"history"}) << "no file left beside it";
}

TEST(HistoryFile, HoldsTheLast32Lines) {
    TempDir state;
    std::string old;
    for (int i = 1; i <= 40; ++i) old += "h " + std::to_string(i) + "\n";
    state.Write("vorn/history", old);
    // No lines are typed, so this run adds nothing but its q.
    TypeLines(AtTerminal({{"XDG_STATE_HOME", state.path()}}), {});
    std::string expected;
    // The 40 old lines and the q make 41, so the oldest nine go: h 10 to h 40 are 31 lines, and
    // the q is the 32nd.
    for (int i = 10; i <= 40; ++i) expected += "h " + std::to_string(i) + "\n";
    EXPECT_EQ(state.Read("vorn/history"), expected + "q\n");
}

TEST(HistoryFile, UnderHomeWithoutXdgStateHome) {
    TempDir home;
    TypeLines(AtTerminal({{"XDG_STATE_HOME", ""}, {"HOME", home.path()}}), {"h 3"});
    EXPECT_EQ(home.Read(".local/state/vorn/history"), "h 3\nq\n");
}

TEST(HistoryFile, SavedWhenAHangUpEndsVorn) {
    TempDir state;
    PtySession session;
    ASSERT_TRUE(session.Start(AtTerminal({{"XDG_STATE_HOME", state.path()}})));
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("h 77\r");
    ASSERT_TRUE(session.Expect("Current Halt setting: 77 lines"));
    // With the prompt back, h 77 is finished and VORN is waiting for keys when the signal arrives.
    ASSERT_TRUE(session.Expect("\n="));
    session.Signal(SIGHUP);
    EXPECT_EQ(session.WaitExit(), 128 + SIGHUP);
    // No q was typed here, so h 77 is the only entry.
    EXPECT_EQ(state.Read("vorn/history"), "h 77\n");
}

TEST(HistoryFile, NeverWrittenWhenInputIsNoTerminal) {
    TempDir state;
    state.Write("vorn/history", "h 1\n");
    SessionOptions options = AtTerminal({{"XDG_STATE_HOME", state.path()}});
    // The options are those of a terminal run; only the piped input differs.
    auto run = vorntest::RunPiped(options, "h 5\nq\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(state.Read("vorn/history"), "h 1\n");
    TempDir fresh;
    options = AtTerminal({{"XDG_STATE_HOME", fresh.path()}});
    run = vorntest::RunPiped(options, "h 5\nq\n");
    EXPECT_EQ(fresh.Read("vorn/history"), "");
    // On Linux a directory can be opened for reading as well, so a failed open means that the
    // folder was not created.
    EXPECT_FALSE(std::ifstream(fresh.path() + "/vorn").good()) << "not even the folder";
}

}  // namespace
