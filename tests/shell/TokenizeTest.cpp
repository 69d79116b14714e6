/*
 * Checks how a line of text is cut into words and what happens at the limits of word length and
 * word count. Blanks, tabs and line ends separate words, while quoted parts and bracketed groups
 * stay whole, with their quotes and brackets kept. An unclosed quote or group runs to the end of
 * the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/Dispatcher.h"

namespace {

std::vector<std::string> Words(const std::string& text) {
    static ArgVector argv;
    int n = shell::Tokenize(text.data(), text.size(), argv);
    std::vector<std::string> words;
    // The second bound keeps the copy inside argv whatever count comes back.
    for (int i = 0; i < n && i < kArgWords; ++i) words.emplace_back(argv[i]);
    return words;
}

struct Case {
    const char* text;
    std::vector<std::string> words;
};

TEST(Tokenize, SplitsWordsKeepingQuotesAndGroups) {
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"d 0 10", {"d", "0", "10"}},
        {"  set\thdp   320t  ", {"set", "hdp", "320t"}},
        {"print \"a b;c\" x", {"print", "\"a b;c\"", "x"}},
        {"print \"say \\\"hi there\\\"\"", {"print", "\"say \\\"hi there\\\"\""}},
        {"if ($a == 3) then print", {"if", "($a == 3)", "then", "print"}},
        {"calc ((1 + 2) * 3)", {"calc", "((1 + 2) * 3)"}},
        {"x [a (b] c", {"x", "[a (b]", "c"}},
        {"calc (1 + [2 )", {"calc", "(1 + [2 )"}},
        {"a\r\nb", {"a", "b"}},
        {"print \"open", {"print", "\"open"}},
        {"abc\"d e\"f", {"abc\"d e\"f"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Words(c.text), c.words) << "text: " << c.text;
}

TEST(Tokenize, CutsLongWordsAt255) {
    std::string word(300, 'a');
    auto words = Words("print " + word + " next");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1], std::string(255, 'a'));
    EXPECT_EQ(words[2], "next");
}

TEST(Tokenize, LongQuotedPartKeeps254CharactersAndItsClosingQuote) {
    std::string text = "print \"" + std::string(300, 'q') + "\" after";
    auto words = Words(text);
    ASSERT_EQ(words.size(), 3u);
    // The opening quote, 253 letters and the closing quote make 255 characters, the same limit as
    // for plain words.
    EXPECT_EQ(words[1], "\"" + std::string(253, 'q') + "\"");
    EXPECT_EQ(words[2], "after");
}

TEST(Tokenize, StopsAt128Words) {
    std::string text;
    // Of the 140 words w0 to w139, the first 128 are kept, so the last is w127.
    for (int i = 0; i < 140; ++i) text += 'w' + std::to_string(i) + ' ';
    static ArgVector argv;
    EXPECT_EQ(shell::Tokenize(text.data(), text.size(), argv), 128);
    EXPECT_STREQ(argv[127], "w127");
}

}  // namespace
