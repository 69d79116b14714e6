// Runs command lines through the real program on the simulated board with
// the access log on, and cuts out what each command printed and which
// register and memory writes it made.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/PtySession.h"
#include "support/SessionText.h"

namespace simtest {

// The bridge lock file goes into the test's own folder, so that other VORN
// processes on the machine never make a session wait for the lock.
inline vorntest::SessionOptions Sim(const vorntest::TempDir& dir) {
    vorntest::SessionOptions options = vorntest::OnSim();
    options.env["TMPDIR"] = dir.path();
    options.workDir = dir.path();
    return options;
}

using vorntest::Has;
using vorntest::OutputOf;

// Each command runs between two marker writes to REG[00h] (read-only, so
// harmless); Writes(i) is the list of writes the i-th command made, as the
// access log shows them ("x16 0056 64", "Write data 32 ..."), reads left out.
class LoggedRun {
public:
    explicit LoggedRun(const std::vector<std::string>& commands, const std::string& tail = "") {
        std::string input;
        int marker = 1;
        for (const std::string& c : commands) {
            input += "x 0 " + std::to_string(marker++) + "\n" + c + "\n";
        }
        input += "x 0 " + std::to_string(marker) + "\n" + tail + "q\n";
        vorntest::SessionOptions options = Sim(dir_);
        options.args = {"/debug:w"};
        result_ = vorntest::RunPiped(options, input);
        std::istringstream log(dir_.Read("debug.log"));
        int current = 0;
        bool lastKept = false;  // a repeat line belongs to the line before it
        for (std::string line; std::getline(log, line);) {
            if (line.rfind("x16 0000 ", 0) == 0) {
                ++current;
                writes_.resize(static_cast<std::size_t>(current));
                lastKept = false;
                continue;
            }
            const bool repeat = line.rfind("Last command repeated", 0) == 0;
            const bool read = line.find(" ' ") != std::string::npos || line.rfind("Read data", 0) == 0;
            const bool keep = repeat ? lastKept : !read;
            if (!repeat) lastKept = keep;
            if (keep && current > 0) writes_[static_cast<std::size_t>(current - 1)].push_back(line);
        }
    }
    const std::string& output() const { return result_.output; }
    int status() const { return result_.status; }
    std::vector<std::string> Writes(std::size_t i) const { return i < writes_.size() ? writes_[i] : std::vector<std::string>{"<no log>"}; }

private:
    vorntest::TempDir dir_;
    vorntest::RunResult result_;
    std::vector<std::vector<std::string>> writes_;
};

// One command and exactly what it prints.
struct CommandOutput {
    const char* command;
    std::string output;
};

// Runs the commands in one session: each prints exactly its output and
// makes no write at all (an argument check that refuses before touching the chip).
inline void ExpectOutputsWithoutWrites(const std::vector<CommandOutput>& cases) {
    std::vector<std::string> commands;
    for (const CommandOutput& c : cases) commands.push_back(c.command);
    LoggedRun run(commands);
    ASSERT_EQ(run.status(), 0) << run.output();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].command);
        EXPECT_EQ(OutputOf(run.output(), cases[i].command), cases[i].output);
        EXPECT_EQ(run.Writes(i), std::vector<std::string>{});
    }
}

}  // namespace simtest
