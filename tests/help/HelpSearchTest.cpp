// The ? command's search in process: register pages by number, the register
// and feature lists, exact feature and command matches.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "chipdef/ChipDef.h"
#include "chipdef/ChipDefInfo.h"
#include "console/OutputState.h"
#include "shell/HelpCommand.h"
#include "support/CaptureOutput.h"

namespace {

// Runs the ? command in process and compares its captured output with the expected pages and
// lists. Search builds the argument vector, calls the command and returns the text it printed. A
// number leads to a single register page; other words give a register list and a feature list,
// followed by a full page where the phrase is exactly a feature or command name. The headings are
// spelled out here because several tests look for them or measure from their end.
constexpr const char* kRegistersHeading =
    "\n ============REGISTERS============ ==TOKEN=TYPE=&=NAME== ========SOURCE========\n";
constexpr const char* kFeaturesHeading =
    "\n ============FEATURES============= ==TOKEN=TYPE=&=NAME== ========SOURCE========\n";
constexpr const char* kExactFeature =
    "\n ====================ONE=FEATURE=FOUND=WITH=AN=EXACT=MATCH=====================\n";
constexpr const char* kExactCommand =
    "\n ====================ONE=COMMAND=FOUND=WITH=AN=EXACT=MATCH=====================";

class Help : public ::testing::Test {
protected:
    std::unique_ptr<ArgVector> argv = std::make_unique<ArgVector>();

    void SetUp() override { console::Output().consoleMask = 15; }

    // "? words..." as the dispatcher hands it over.
    std::string Search(const std::string& words, bool* ok = nullptr) {
        // The vector is reused by every Search of a test, so words of an earlier call must go
        // first.
        argv->Clear();
        std::snprintf((*argv)[0], kArgWordSize, "?");
        int n = 1;
        std::size_t start = 0;
        // Splits at single blanks: "no such" gives "no" and "such", which with the leading "?"
        // makes a count of 3. Two blanks in a row would yield an empty word.
        while (start < words.size()) {
            std::size_t end = words.find(' ', start);
            if (end == std::string::npos) end = words.size();
            std::snprintf((*argv)[n++], kArgWordSize, "%s", words.substr(start, end - start).c_str());
            start = end + 1;
        }
        Value result;
        vorntest::CaptureOutput capture;
        const bool r = shell::CmdHelp(n, *argv, result);
        if (ok) *ok = r;
        return capture.Take();
    }
};

TEST_F(Help, ANumberShowsThatRegistersPage) {
    std::string page;
    // The expected page comes from GetRegisterInfo itself, so this test covers the reading of 28
    // as hexadecimal and the blank framing, not the page's content.
    chipdef::GetRegisterInfo(chipdef::TheChipDef(), 0x28, page, false, " ", "\n", 80, false);
    bool ok = false;
    EXPECT_EQ(Search("28", &ok), "\n" + page + "\n");
    EXPECT_TRUE(ok);
    // d is a hexadecimal number, not the D command.
    EXPECT_EQ(Search("d"), "\nREG[0Dh] does not exist for this chip.\n");
    EXPECT_EQ(Search("07"), "\nREG[07h] does not exist for this chip.\n");
}

TEST_F(Help, PhraseListsMatchingRegistersAndFeatures) {
    const std::string out = Search("panel");
    // rfind with position 0 can match only at the start, so the register list must come first.
    EXPECT_EQ(out.rfind(std::string("\n") + (kRegistersHeading + 1), 0), 0u) << out;
    EXPECT_NE(out.find(" Panel Setting Register            NUMB 20               REG[20h]              \n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(kFeaturesHeading), std::string::npos);
    EXPECT_NE(out.find(" Color/Mono Panel Select           LIST colorpanel       REG[20h-b3]           \n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" Panel Output Enable               BOOL lcdout           REG[22h-b0]           \n"),
              std::string::npos)
        << out;
    // The phrase occurs in several feature names but is not itself a feature's key name, so no
    // feature page is added.
    EXPECT_EQ(out.find("ONE=FEATURE"), std::string::npos);
    // PANEL is also a command: its help page follows.
    const std::size_t command = out.find("ONE=COMMAND");
    ASSERT_NE(command, std::string::npos) << out;
    EXPECT_NE(out.find(" PANEL [SAVE file | COMPARE file [TOL=n] [DIFF=file]]\n", command), std::string::npos) << out;
}

TEST_F(Help, LongNamesAreCutWithAnEllipsis) {
    const std::string out = Search("Destination");
    // The name column holds 33 characters: a longer name keeps its first 30 and gets three dots.
    // The 32 characters of "BitBLT Destination Linear Select" below still fit.
    EXPECT_NE(out.find(" BitBLT Destination Start Addre... NUMB 8C               REG[8Ch]              \n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" BitBLT Destination Linear Select  LIST bltdlin          REG[82h-b1]           \n"),
              std::string::npos)
        << out;
}

TEST_F(Help, NothingFound) {
    bool ok = false;
    // Comparing the whole output also shows that no command page follows. Finding nothing is still
    // a successful command.
    EXPECT_EQ(Search("dump", &ok), std::string("\n") + (kRegistersHeading + 1) +
                                       " NO REGISTERS CONTAINED THE PHRASE 'dump'\n" + kFeaturesHeading +
                                       " NO FEATURES CONTAINED THE PHRASE 'dump'\n");
    EXPECT_TRUE(ok);
    // Words are joined with single blanks.
    EXPECT_NE(Search("no such").find("PHRASE 'no such'"), std::string::npos);
}

TEST_F(Help, ExactFeatureShowsItsPageAndLimits) {
    const std::string out = Search("HDP");
    const std::size_t at = out.find(kExactFeature);
    ASSERT_NE(at, std::string::npos) << out;
    // Upper case finds the feature hdp. Its raw 28h is 40, and 40 * 8 is 320 or 140h; the seven
    // bits reach 127, which gives the maximum of 127 * 8 = 1016. The comparison runs to the end of
    // the output, so nothing may follow the limits.
    EXPECT_EQ(out.substr(at + std::string(kExactFeature).size()),
              " Horizontal Display Period\n"
              "   hdp = REG[24h-b6:0] * 8\n"
              "   hdp = 28h * 8\n"
              "   hdp = 140h (320 pixels)\n"
              "   hdp = MIN:0, MAX:1016\n");
}

TEST_F(Help, ExactCommandShowsItsHelp) {
    const std::string out = Search("set");
    const std::size_t at = out.find(kExactCommand);
    ASSERT_NE(at, std::string::npos) << out;
    // The heading has no line end of its own: the help page begins with one.
    EXPECT_EQ(out.substr(at + std::string(kExactCommand).size(), 29), "\n set token    [expression]\n ");
    EXPECT_NE(Search("diagn").find(std::string(kExactCommand) + "\n diagn\n\n Check settings against chip rules.\n"),
              std::string::npos);
}

}  // namespace
