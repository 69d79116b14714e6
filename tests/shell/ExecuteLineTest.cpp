#include <gtest/gtest.h>

#include <string>

#include "console/OutputState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellState.h"
#include "support/CaptureOutput.h"

namespace {

class ExecuteLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::Shell().argv = &argv;
        shell::Shell().controllerPresent = false;
        console::Output().consoleMask = 15;
        console::Output().haltLines = 0;
    }
    void TearDown() override {
        shell::Shell().argv = nullptr;
        shell::Shell().controllerPresent = true;
        console::Output().haltLines = 0;
    }
    ArgVector argv;
};

TEST_F(ExecuteLineTest, AScriptLineOfManyStatementsRunsThemAll) {
    // A script line may be far longer than a typed one: hundreds of thousands
    // of statements must neither exhaust the stack nor be lost.
    std::string line;
    for (int i = 0; i < 200000; ++i) line += ";";
    for (int i = 0; i < 20000; ++i) line += "h 3 x;";
    line += "h 9 x; h 7";
    vorntest::CaptureOutput capture;
    bool ran = false;
    EXPECT_TRUE(shell::ExecuteLine(line.c_str(), line.size(), &ran));
    std::string out = capture.Take();
    EXPECT_TRUE(ran);
    EXPECT_EQ(console::Output().haltLines, 7) << "the last statement ran";
    EXPECT_NE(out.find("Current Halt setting: 0 lines\n"), std::string::npos);
}

TEST_F(ExecuteLineTest, EmptyStatementsRunNothing) {
    for (const char* line : {"", "   ", ";;", " ; \t; ", "' only a comment; h 5", "  ;' h 5"}) {
        vorntest::CaptureOutput capture;
        bool ran = false;
        EXPECT_TRUE(shell::ExecuteLine(line, std::string(line).size(), &ran)) << line;
        EXPECT_FALSE(ran) << line;
        EXPECT_EQ(capture.Take(), "") << line;
    }
}

}  // namespace
