// The reference pages of ? and their menu keys, through the real program on a
// terminal and with piped input.
#include <gtest/gtest.h>

#include <string>

#include "support/PtySession.h"

namespace {

using vorntest::PtySession;
using vorntest::RunPiped;
using vorntest::SessionOptions;

// Starts the whole program without a card on the simulated adapter and checks the help pages that
// ? prints. PtySession types single keys on a terminal and waits for each text in turn, while
// RunPiped feeds all input at once and returns the collected output. Both kinds of test compare
// against the two tables below, which run in parallel: the title and the menu of a page share one
// index. A line feed followed by = is the prompt, and seeing it means that the menu has ended.
SessionOptions NoCard() {
    SessionOptions options;
    options.args = {"/nocard"};
    options.env["VORN_ADAPTER"] = "sim";
    return options;
}

// Indexed from zero, so page 4 is kTitles[3].
const char* const kTitles[] = {
    " BASIC VORN COMMANDS        For more details on each command, type: <command> ?",
    " ADVANCED VORN COMMANDS",
    " VORN COMMANDS FOR SCRIPTING",
    " SCRIPT LANGUAGE REFERENCE 1",
    " SCRIPT LANGUAGE REFERENCE 2",
    " VORN EDITING KEYS",
};

// Each menu leaves out its own page and shows in brackets what Enter does: page 1 offers 2, and
// page 6 offers ESC.
const char* const kMenus[] = {
    "HELP 2=ADVANCED,3=SCRIPT,4=LANGUAGE1,5=LANGUAGE2,6=KEYS,ESC=EXIT [2]>",
    "HELP 1=BASIC,3=SCRIPT,4=LANGUAGE1,5=LANGUAGE2,6=KEYS,ESC=EXIT [3]>",
    "HELP 1=BASIC,2=ADVANCED,4=LANGUAGE1,5=LANGUAGE2,6=KEYS,ESC=EXIT [4]>",
    "HELP 1=BASIC,2=ADVANCED,3=SCRIPT,5=LANGUAGE2,6=KEYS,ESC=EXIT [5]>",
    "HELP 1=BASIC,2=ADVANCED,3=SCRIPT,4=LANGUAGE1,6=KEYS,ESC=EXIT [6]>",
    "HELP 1=BASIC,2=ADVANCED,3=SCRIPT,4=LANGUAGE1,5=LANGUAGE2,ESC=EXIT [ESC]>",
};

const std::string kDashes = " " + std::string(78, '-');

// Six Enters are typed: the first five take the default to the next page, and the sixth takes ESC
// on page 6 and returns to the prompt.
TEST(HelpPages, EnterWalksThroughAllSixPagesAndBackToThePrompt) {
    PtySession session;
    ASSERT_TRUE(session.Start(NoCard()));
    ASSERT_TRUE(session.Expect("\n=")) << session.Output();
    session.Type("?\r");
    for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE(page + 1);
        // On the terminal lines end in CR LF; the piped tests further down look for a bare line
        // feed.
        ASSERT_TRUE(session.Expect(std::string(kTitles[page]) + "\r\n" + kDashes + "\r\n")) << session.Pending();
        ASSERT_TRUE(session.Expect(kMenus[page])) << session.Pending();
        session.Type("\r");
    }
    ASSERT_TRUE(session.Expect("\n=")) << session.Pending();
    session.Type("q\r");
    EXPECT_EQ(session.WaitExit(), 0);
}

TEST(HelpPages, DigitsJumpAndOtherKeysEnd) {
    PtySession session;
    ASSERT_TRUE(session.Start(NoCard()));
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("?\r");
    ASSERT_TRUE(session.Expect(kMenus[0]));
    // A digit acts at once, without Enter, and may skip pages: 5 goes from page 1 to kTitles[4].
    session.Type("5");
    ASSERT_TRUE(session.Expect(std::string(kTitles[4]) + "\r\n")) << session.Pending();
    ASSERT_TRUE(session.Expect(" e*e   e/e   e%e                           - OPERATOR: Multiply,Divide,Modulus\r\n"))
        << session.Pending();
    ASSERT_TRUE(session.Expect(kMenus[4]));
    session.Type("1");
    ASSERT_TRUE(session.Expect(kTitles[0])) << session.Pending();
    ASSERT_TRUE(session.Expect(kMenus[0]));
    session.Type("\x1b");  // ESC ends at once
    ASSERT_TRUE(session.Expect("\n=")) << session.Pending();
    // Page 2 is the default of the menu just left, so its title here would mean that ESC had been
    // taken as Enter.
    EXPECT_EQ(session.Pending().find("ADVANCED VORN COMMANDS"), std::string::npos);

    // The word help opens the same pages as the question mark.
    session.Type("help\r");
    ASSERT_TRUE(session.Expect(kMenus[0]));
    session.Type("x");  // any other key ends too
    ASSERT_TRUE(session.Expect("\n=")) << session.Pending();
    session.Type("q\r");
    EXPECT_EQ(session.WaitExit(), 0);
}

// The first line feed ends the ? command and the next six walk through the six pages, so the
// verbose command reaches the prompt and not the menu. The second ? then goes to page 4 by its
// digit.
TEST(HelpPages, PagesShowTheTableAndTheReferenceLines) {
    // Piped input: line feeds are Enter; the end of input ends the menu.
    auto run = RunPiped(NoCard(), "?\n\n\n\n\n\n\nverbose out=off\n?\n4\n");
    EXPECT_EQ(run.status, 0);
    const std::string& out = run.output;
    EXPECT_NE(out.find("\n SET [token [expression]]                  - Sets register, feature, $variable\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\n CALC expression                           - Built-in calculator\n"), std::string::npos);
    EXPECT_NE(out.find("\n GOTO sectionname                          - Jumps execution to section\n"), std::string::npos);
    EXPECT_EQ(out.find("RESET                                     - Reset USB interface"), std::string::npos)
        << "hidden rows are on no page";
    // Both rows are in one search string, so this checks their order and that nothing stands
    // between them.
    EXPECT_NE(out.find("\n ' comment                                 - COMMENTS: prefixed with quote\n"
                       " statement1; statement2                    - COMPOUND STATEMENTS: use semicolon\n"),
              std::string::npos);
    EXPECT_NE(out.find("\n CTRL-BACKSPACE                            - Deletes last word\n\n" + std::string(kMenus[5])),
              std::string::npos);
    // VERBOSE does not hide the pages: page 4 shows twice in all.
    std::size_t n = 0;
    // The search resumes one character after each hit, so it cannot find the same title again. One
    // hit comes from the walk and one from the digit 4.
    for (std::size_t at = out.find(kTitles[3]); at != std::string::npos; at = out.find(kTitles[3], at + 1)) ++n;
    EXPECT_EQ(n, 2u) << out;
}

// The word is searched for like any other, but it is also a command, and the help of that command
// is the menu itself. The ESC in the input is there to end that menu.
TEST(HelpPages, HelpAsSearchTextListsThenPages) {
    auto run = RunPiped(NoCard(), "? help\n\x1b");
    EXPECT_NE(run.output.find(" NO REGISTERS CONTAINED THE PHRASE 'help'\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ONE=COMMAND=FOUND=WITH=AN=EXACT=MATCH====================="), std::string::npos);
    EXPECT_NE(run.output.find(kMenus[0]), std::string::npos) << run.output;
}

}  // namespace
