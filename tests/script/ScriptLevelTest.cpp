// RunScript in process: how arguments are stored, the level's retval and
// scope, and the end of a level. A small stand-in for the token layer reads
// arg[n] and argn from the running level and writes retval.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "console/OutputState.h"
#include "lang/Evaluator.h"
#include "lang/ScriptLevel.h"
#include "lang/Variables.h"
#include "shell/Dispatcher.h"
#include "shell/Script.h"
#include "shell/ShellState.h"
#include "support/CaptureOutput.h"
#include "support/PtySession.h"

namespace {

// Runs script files through the dispatcher inside the test process and checks their arguments,
// results, scopes and the life of their variables. The fixture points the shell at a temporary
// folder and installs two token callbacks, through which script lines reach the running level.
// Both callbacks return 0 on success, or 1 with a message. Shell state, callbacks and variables
// are shared by the whole process, so SetUp has to prepare them and TearDown has to detach them
// before the fixture's own members go away.
int ReadLevelToken(const char* text, std::size_t length, Value& value, bool, const char** message) {
    const std::string token(text, length);
    const lang::ScriptLevel* level = lang::CurrentScriptLevel();
    if (!level) {
        *message = "only in script files";
        return 1;
    }
    unsigned n = 0;
    if (token == "argn") {
        // The count includes word 0, so a script called with three arguments sees 4.
        value.SetNumber(static_cast<uint32_t>(level->argn()));
        return 0;
    }
    // An index past the last word falls through to the error below, which is why {arg[2]} stays in
    // the printed text when too few arguments were given.
    if (std::sscanf(token.c_str(), "arg[%u]", &n) == 1 && n < level->args.size()) {
        value.SetText(level->args[n]);
        return 0;
    }
    *message = "Unknown feature or token.";
    return 1;
}

// Accepts retval alone, and only while a level runs. A later write replaces an earlier one, so the
// last value stands when the script ends.
int WriteLevelToken(const char* text, std::size_t length, const Value& value, bool, const char** message) {
    lang::ScriptLevel* level = lang::CurrentScriptLevel();
    if (std::string(text, length) != "retval" || !level) {
        *message = "Unknown feature or token.";
        return 1;
    }
    level->retval = value;
    return 0;
}

class ScriptLevelTest : public ::testing::Test {
protected:
    vorntest::TempDir dir;
    // The fixture owns the vector and the shell holds a bare pointer to it, so TearDown clears
    // that pointer before the vector is freed.
    std::unique_ptr<ArgVector> argv = std::make_unique<ArgVector>();

    void SetUp() override {
        shell::Shell().argv = argv.get();
        shell::Shell().runPath[0] = dir.path() + "/";
        shell::Shell().quit = false;
        console::Output().consoleMask = 15;
        lang::SetTokenReader(ReadLevelToken);
        lang::SetTokenWriter(WriteLevelToken);
        // Variables outlive a test, and the VariableCount checks rely on starting from none.
        lang::DeleteAllVariables();
    }
    void TearDown() override {
        lang::SetTokenReader(nullptr);
        lang::SetTokenWriter(nullptr);
        lang::DeleteAllVariables();
        shell::Shell().argv = nullptr;
        shell::Shell().runPath[0].clear();
    }
    // Runs one line as typed at the prompt; returns what it printed.
    std::string Line(const std::string& line, bool* ok = nullptr) {
        // The capture has to exist before the line runs, or its output would be missed.
        vorntest::CaptureOutput capture;
        const bool result = shell::ExecuteLine(line.c_str(), line.size());
        if (ok) *ok = result;
        return capture.Take();
    }
};

TEST_F(ScriptLevelTest, ArgumentsAreEvaluatedInTheCallersScope) {
    dir.Write("foo.txt", "print \"n={argn} 0={arg[0]} 1={arg[1]} 2={arg[2]} 3={arg[3]}\\n\"\n");
    // The number arrives as the text 10h, the string loses its quotes, and $x, which does not
    // exist yet, is passed on as its own name.
    std::string out = Line("foo 10 \"abc\" $x");
    EXPECT_NE(out.find("n=4 0=foo 1=10h 2=abc 3=$x\n"), std::string::npos) << out;
    Line("set $x \"value\"");
    // Now that $x exists, expressions are worked out before the call: 1+1 arrives as 2h.
    out = Line("foo 1+1 $x.s (2)");
    EXPECT_NE(out.find("n=4 0=foo 1=2h 2=value 3=2h\n"), std::string::npos) << out;
    // The word run is not counted: foo is still arg[0] and argn is 2.
    out = Line("run foo 10");
    EXPECT_NE(out.find("n=2 0=foo 1=10h 2={arg[2]}"), std::string::npos) << out;
}

TEST_F(ScriptLevelTest, RetvalScopeAndCleanUp) {
    // The 7 goes into the script's own $r and must not end up as the result; only the 9 is written
    // to retval.
    dir.Write("child.txt",
              "set $local 1\n"
              "$r = shell \"exit 7\"\n"
              "retval = shell \"exit 9\"\n");
    EXPECT_EQ(shell::ScriptDepth(), 0);
    bool ok = false;
    Line("$got = child", &ok);
    EXPECT_TRUE(ok);
    Value v;
    ASSERT_TRUE(lang::GetVariable("$got", v, nullptr));
    EXPECT_EQ(v.number, 9u) << "the level's retval is the script's result";
    EXPECT_EQ(lang::VariableCount(), 1u) << "the level's own variables die with it";
    EXPECT_EQ(lang::CurrentScriptLevel(), nullptr);
    EXPECT_EQ(lang::CurrentScope(), nullptr);
    EXPECT_EQ(shell::ScriptDepth(), 0);

    // A failed script still ends its level cleanly, and its result is its retval so far.
    dir.Write("fails.txt", "set $local 1\nretval = shell \"exit 4\"\nnosuchcommand\n");
    // $got exists from the call before, so a count of 1 afterwards means that $local was removed
    // although the script failed.
    Line("$got = fails", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(lang::VariableCount(), 1u);
    EXPECT_EQ(shell::ScriptDepth(), 0);
}

TEST_F(ScriptLevelTest, ScopeNameIsWordZeroAndDepth) {
    dir.Write("outer.txt", "inner\n");
    // The double $ creates the variable outside the level, where it survives for the check below.
    // arg[0] has to come from the inner level, not from its caller.
    dir.Write("inner.txt", "set $$seen arg[0]\n");
    Line("outer");
    Value v;
    ASSERT_TRUE(lang::GetVariable("$seen", v, nullptr));
    EXPECT_STREQ(v.text, "inner");

    // While a level runs, its scope is "<word 0 as typed, lower-cased by the dispatcher><depth>".
    struct Probe {
        static int Read(const char* text, std::size_t length, Value& value, bool, const char** message) {
            if (std::string(text, length) == "scope") {
                value.SetText(lang::CurrentScope() ? lang::CurrentScope() : "(none)");
                return 0;
            }
            *message = "Unknown feature or token.";
            return 1;
        }
    };
    // Replaces the fixture's reader for the rest of this test, so these scripts can read scope but
    // not arg[n].
    lang::SetTokenReader(Probe::Read);
    dir.Write("scoped.txt", "set $$s scope\nscoped2\n");
    dir.Write("scoped2.txt", "set $$t scope\n");
    Line("Scoped");
    ASSERT_TRUE(lang::GetVariable("$s", v, nullptr));
    // The capital S stays in the scope name although the file is scoped.txt; the 1 is the depth.
    EXPECT_STREQ(v.text, "Scoped1");  // the script's name as typed
    ASSERT_TRUE(lang::GetVariable("$t", v, nullptr));
    // The first 2 belongs to the script's name, the second is its depth.
    EXPECT_STREQ(v.text, "scoped22");
}

}  // namespace
