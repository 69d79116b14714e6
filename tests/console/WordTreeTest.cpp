// The completion word tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/tree.h"

namespace {

using Words = std::vector<std::string>;

// The tree is filled on the first call and then shared by the tests that only query it. A test
// that inserts or clears needs a tree of its own, because a change here would alter the counts the
// others expect.
console::WordTree& Features() {
    static console::WordTree tree;
    static bool filled = false;
    if (!filled) {
        filled = true;
        for (const char* w : {"hdp", "hdps", "hndp", "vdp", "vdps", "vndp", "pip1x", "pip1y", "pip2x",
                              "pip2y", "lut1", "Lut2"})
            tree.Insert(w);
    }
    return tree;
}

struct Case {
    const char* prefix;
    std::size_t count;
    // What FindCompletion leaves in its output string. For "hd" the matches hdp and hdps both go
    // on with "p", so it is "hdp"; with no match it is the prefix itself.
    const char* common;
};

TEST(WordTree, FindsCountAndLongestCommonPrefix) {
    const Case cases[] = {
        {"h", 3, "h"},        {"hd", 2, "hdp"},   {"hdp", 2, "hdp"},     {"hdps", 1, "hdps"},
        {"hn", 1, "hndp"},    {"p", 4, "pip"},    {"pip1", 2, "pip1"},   {"pip2y", 1, "pip2y"},
        {"l", 1, "lut1"},     {"L", 1, "Lut2"},   {"x", 0, "x"},         {"hdpsx", 0, "hdpsx"},
        {"vdq", 0, "vdq"},
    };
    for (const Case& c : cases) {
        std::string common;
        EXPECT_EQ(Features().FindCompletion(c.prefix, common), c.count) << c.prefix;
        EXPECT_EQ(common, c.common) << c.prefix;
    }
}

TEST(WordTree, ListsInOrder) {
    EXPECT_EQ(Features().List("pip"), (Words{"pip1x", "pip1y", "pip2x", "pip2y"}));
    EXPECT_EQ(Features().List("hdp"), (Words{"hdp", "hdps"}));
    EXPECT_EQ(Features().List("zz"), Words{});
    // An empty prefix matches all the stored words.
    EXPECT_EQ(Features().List("").size(), 12u);
}

TEST(WordTree, ContainsOnlyWholeWords) {
    EXPECT_TRUE(Features().Contains("hdp"));
    EXPECT_FALSE(Features().Contains("hd"));
    EXPECT_FALSE(Features().Contains("pip"));
    // Case matters here: the stored word is "Lut2", and "lut1" is a different branch.
    EXPECT_FALSE(Features().Contains("lut2"));
}

TEST(WordTree, CountsNodesAndIgnoresDuplicatesAndEmptyWords) {
    console::WordTree tree;
    EXPECT_EQ(tree.NumNodes(), 1u);  // the root
    EXPECT_EQ(tree.Root().text, "");
    tree.Insert("abc");
    tree.Insert("abd");  // splits "abc" into "ab" + "c", adds "d"
    // The root, "ab", "c" and "d".
    EXPECT_EQ(tree.NumNodes(), 4u);
    tree.Insert("abc");
    tree.Insert("");
    EXPECT_EQ(tree.NumNodes(), 4u);
    tree.Insert("ab");  // an inner node becomes a word
    EXPECT_EQ(tree.NumNodes(), 4u);
    // A word comes before the longer words that start with it, so the inner node "ab" is listed
    // ahead of its children.
    EXPECT_EQ(tree.List("a"), (Words{"ab", "abc", "abd"}));
    tree.Clear();
    EXPECT_EQ(tree.NumNodes(), 1u);
    EXPECT_EQ(tree.List(""), Words{});
}

}  // namespace
