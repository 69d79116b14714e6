#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "console/OutputState.h"
#include "shell/CommandTable.h"
#include "shell/Dispatcher.h"
#include "shell/ShellState.h"
#include "support/CaptureOutput.h"

namespace {

TEST(CommandTable, HelpLinesAreAlignedAndAliasesLowerCase) {
    for (const shell::CommandEntry& row : shell::g_Commands) {
        std::string help = row.helpLine;
        ASSERT_GE(help.size(), 44u) << help;
        EXPECT_EQ(help.substr(42, 2), "- ") << help;
        for (const char* p = row.aliases; *p; ++p)
            EXPECT_FALSE(std::isupper(static_cast<unsigned char>(*p))) << row.aliases;
    }
    EXPECT_STREQ(shell::g_Commands[0].aliases, "init");
    EXPECT_STREQ(shell::g_Commands[shell::kCommandCount - 1].aliases, "reset");
    EXPECT_EQ(shell::g_Commands[shell::kCommandCount - 1].group, shell::GROUP_HIDDEN);
}

TEST(CommandTable, EveryRowHasItsHandler) {
    for (const shell::CommandEntry& row : shell::g_Commands) EXPECT_NE(row.handler, nullptr) << row.aliases;
}

TEST(CommandTable, FindsEveryAliasAndNothingElse) {
    struct {
        const char* word;
        bool found;
        const char* rowAliases;
    } cases[] = {
        {"q", true, "q;quit;ex;exit"},     {"exit", true, "q;quit;ex;exit"}, {"qu", false, nullptr},
        {"sh", true, "show;sh"},           {"xb", true, "x;x8;x16;x32;xa;xb"}, {"xbs", true, "xbs;bitstatus"},
        {"?", true, "?;help"},             {"l2a", true, "l;l1;l2;l1a;l2a"}, {"", false, nullptr},
        {"x;", false, nullptr},            {"diagn", true, "diagnose;diagn"},
    };
    for (const auto& c : cases) {
        int row = -1;
        EXPECT_EQ(shell::FindCommand(c.word, &row), c.found) << c.word;
        if (c.found) {
            EXPECT_STREQ(shell::g_Commands[row].aliases, c.rowAliases) << c.word;
        }
    }
}

class Gate : public ::testing::Test {
protected:
    void SetUp() override {
        shell::Shell().argv = &argv;
        shell::Shell().controllerPresent = false;
        console::Output().consoleMask = 15;
    }
    void TearDown() override { shell::Shell().controllerPresent = true; }

    std::string Run(const char* line, bool* ok) {
        int n = shell::Tokenize(line, std::strlen(line), argv);
        Value result;
        vorntest::CaptureOutput capture;
        *ok = shell::ExecuteCommand(n, argv, result);
        return capture.Take();
    }
    ArgVector argv;
};

TEST_F(Gate, RefusesHardwareCommandsWithoutController) {
    const char* kRefused = "!!!!! ERROR: This command cannot be invoked with the /nocard switch.\n";
    bool ok = true;
    EXPECT_EQ(Run("flog log.txt", &ok), kRefused);
    EXPECT_FALSE(ok);
    // Only a lone "?" asks for help; with a further word the line counts as an ordinary call and
    // is refused.
    EXPECT_EQ(Run("flog ? x", &ok), kRefused);
    EXPECT_FALSE(ok);
    // Help of any command works without the controller.
    EXPECT_NE(Run("FLOG ?", &ok).find(" FLOG Filename [CMD|OUT|SET:ON|OFF]\n"), std::string::npos);
    EXPECT_TRUE(ok);
}

}  // namespace
