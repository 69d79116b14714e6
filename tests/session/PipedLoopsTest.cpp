// Commands that loop until a key, fed from a pipe: nobody can press a key
// there, so a loop with a count of its own runs it in full, an endless one
// stops at the next line, and that line (not one byte less) is the next
// command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LoggedSession.h"
#include "support/PtySession.h"
#include "support/SessionText.h"

namespace {

using simtest::LoggedRun;
using vorntest::Count;
using vorntest::Has;
using vorntest::OutputOf;

constexpr const char* kRegister02 = "[02] > 0050  0000-0000-0101-0000b  80t\n\n";

// The memory block writes among a command's writes (one per SHOW frame or FLOAD block).
int BlockWrites(const std::vector<std::string>& writes) {
    int n = 0;
    for (const std::string& w : writes) n += w.rfind("Write data", 0) == 0 ? 1 : 0;
    return n;
}

TEST(PipedLoops, EveryLoopLeavesTheNextLineWhole) {
    // Each loop is followed by "x 02": its first byte taken as the stopping
    // key would make it " 02", a script name.
    const std::vector<std::string> loops = {
        "show n=3 w=8 h=2 f=1",
        "show ani w=8 h=2 f=1",
        "show n=0 w=8 h=2 f=1 g=2",
        "xbs r=2",
        "xbs r=2 b=4",
        "l1 cycle",
        "l2 cyclered",
        "fdump f.bin mem 0 l10",
        "fload f.bin mem 0 * l=0",
        "fload f.bin mem 0 * l=3",
        "fload f.bin mem 0 * l=0 b=off",
        "xf 20 0 1",
        "xr 20 0",
        "xfb 20 0 1",
        "xrb 20 0",
        "xfb 20 3 1",
        "xr 20 3",
    };
    std::vector<std::string> commands;
    for (const std::string& loop : loops) {
        commands.push_back(loop);
        commands.push_back("x 02");
    }
    LoggedRun run(commands);
    ASSERT_EQ(run.status(), 0) << run.output().substr(0, 3000);
    EXPECT_FALSE(Has(run.output(), "is not a valid command")) << run.output().substr(0, 3000);
    for (std::size_t i = 0; i < loops.size(); ++i) {
        SCOPED_TRACE(loops[i]);
        EXPECT_EQ(OutputOf(run.output(), "x 02", static_cast<int>(i)), kRegister02);
    }
}

TEST(PipedLoops, CountedLoopsRunInFullWhileLinesWait) {
    LoggedRun run({"show n=3 w=8 h=2 f=1 mem:1000 pat=bars", "fdump f.bin mem 0 l10", "fload f.bin mem 2000 * l=3",
                   "xfb16 20 400 1 2", "xrb16 20 300", "show n=2 w=8 h=2 f=1 mem:3000 pat=old"});
    ASSERT_EQ(run.status(), 0) << run.output().substr(0, 3000);
    const std::vector<std::string> frames = run.Writes(0);
    ASSERT_EQ(frames.size(), 3u) << run.output().substr(0, 3000);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string block = "Write data 16 start addr: " + std::to_string(1000 + 20 * i) + ", end addr: " +
                                  std::to_string(1010 + 20 * i) + ", 16 units,";
        EXPECT_EQ(frames[i].rfind(block, 0), 0u) << frames[i];
    }
    EXPECT_EQ(BlockWrites(run.Writes(2)), 3);
    EXPECT_EQ(Count(OutputOf(run.output(), "xfb16 20 400 1 2"), "\rCycle:"), 0x400);
    EXPECT_EQ(Count(OutputOf(run.output(), "xrb16 20 300"), ": REG[0020]="), 0x300);
    EXPECT_EQ(BlockWrites(run.Writes(5)), 2);
}

TEST(PipedLoops, EndlessLoopsStopAtTheNextLineAfterOnePass) {
    LoggedRun run({"show ani w=8 h=2 f=1 mem:1000", "show n=0 w=8 h=2 f=1 mem:1000", "fdump f.bin mem 0 l10",
                   "fload f.bin mem 2000 * l=0", "xfb8 20 0 55"});
    ASSERT_EQ(run.status(), 0) << run.output().substr(0, 3000);
    EXPECT_EQ(BlockWrites(run.Writes(0)), 1);
    EXPECT_EQ(BlockWrites(run.Writes(1)), 1);
    EXPECT_EQ(BlockWrites(run.Writes(3)), 1);
    // Register fills look at the waiting line every 256 cycles.
    EXPECT_EQ(Count(OutputOf(run.output(), "xfb8 20 0 55"), "\rCycle:"), 256);
}

TEST(PipedLoops, EndlessShowWhereInputHasEndedPaintsTheFirstFrame) {
    for (const char* show : {"show ani fdump w=8 h=2 f=1", "show n=0 fdump w=8 h=2 f=1"}) {
        SCOPED_TRACE(show);
        vorntest::TempDir dir;
        vorntest::RunResult run = vorntest::RunPiped(simtest::Sim(dir), std::string(show) + "\n");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(dir.Read("show.raw").size(), 32u) << run.output;
    }
    vorntest::TempDir dir;
    vorntest::SessionOptions options = simtest::Sim(dir);
    options.args = {"/debug:w"};
    vorntest::RunResult run = vorntest::RunPiped(options, "show ani w=8 h=2 f=1 mem:1000\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(dir.Read("debug.log"), "Write data 16 start addr: 1000"), 1) << dir.Read("debug.log");
}

}  // namespace
