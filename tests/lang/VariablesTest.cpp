// The user-variable table: scopes, case, capacity, deletion.
#include <gtest/gtest.h>

#include <string>

#include "lang/Variables.h"

namespace {

// Each test fills the shared variable table through SetVariable and checks what GetVariable,
// EnumerateVariable and VariableCount then report. The table outlives a single test, so the
// fixture empties it before and after each one; the counts, the enumeration indices and the
// capacity test rely on that empty start. A null scope stands for the globals, a string for the
// variables of one script.
class VariablesTest : public ::testing::Test {
protected:
    void SetUp() override { lang::DeleteAllVariables(); }
    void TearDown() override { lang::DeleteAllVariables(); }
    static Value Number(uint32_t n) {
        Value v;
        v.SetNumber(n);
        return v;
    }
};

TEST_F(VariablesTest, ScopesAndGlobals) {
    ASSERT_TRUE(lang::SetVariable("$x", Number(1), nullptr));
    ASSERT_TRUE(lang::SetVariable("$x", Number(2), "foo.txt1"));
    ASSERT_TRUE(lang::SetVariable("$$y", Number(3), "foo.txt1"));  // "$$": the global $y
    Value v;
    ASSERT_TRUE(lang::GetVariable("$x", v, nullptr));
    EXPECT_EQ(v.number, 1u);
    ASSERT_TRUE(lang::GetVariable("$x", v, "FOO.TXT1"));  // scopes ignore case
    EXPECT_EQ(v.number, 2u);
    ASSERT_TRUE(lang::GetVariable("$y", v, nullptr));
    EXPECT_EQ(v.number, 3u);
    EXPECT_FALSE(lang::GetVariable("$y", v, "foo.txt1"));  // a script must write $$y
    ASSERT_TRUE(lang::GetVariable("$$y", v, "foo.txt1"));

    // Only entries stored under this scope go. The global $y stays although it was set with this
    // scope given, because "$$" stored it as a global.
    lang::DeleteVariableScope("foo.txt1");
    EXPECT_FALSE(lang::GetVariable("$x", v, "foo.txt1"));
    EXPECT_TRUE(lang::GetVariable("$x", v, nullptr));
    EXPECT_TRUE(lang::GetVariable("$y", v, nullptr));
}

TEST_F(VariablesTest, NamesIgnoreCaseButNotLength) {
    ASSERT_TRUE(lang::SetVariable("$A", Number(1), nullptr));
    ASSERT_TRUE(lang::SetVariable("$a", Number(2), nullptr));
    ASSERT_TRUE(lang::SetVariable("$ab", Number(3), nullptr));
    // Three writes make two entries: "$a" overwrites "$A", while "$ab" is a name of its own.
    EXPECT_EQ(lang::VariableCount(), 2u);
    Value v;
    ASSERT_TRUE(lang::GetVariable("$A", v, nullptr));
    EXPECT_EQ(v.number, 2u);
    EXPECT_STREQ(lang::EnumerateVariable(0, nullptr), "$A");  // keeps the name first written
}

TEST_F(VariablesTest, TextAndNumberReplaceEachOther) {
    Value t;
    t.SetText("hi mom");
    ASSERT_TRUE(lang::SetVariable("$v", t, nullptr));
    Value v;
    ASSERT_TRUE(lang::GetVariable("$v", v, nullptr));
    EXPECT_TRUE(v.isText);
    EXPECT_STREQ(v.text, "hi mom");
    ASSERT_TRUE(lang::SetVariable("$v", Number(4), nullptr));
    ASSERT_TRUE(lang::GetVariable("$v", v, nullptr));
    EXPECT_FALSE(v.isText);
    // v still held "hi mom" from the read above, so reading a number must also empty the text.
    EXPECT_EQ(v.text[0], '\0');
}

TEST_F(VariablesTest, TableHoldsAThousand) {
    // Indices 0 to 999 fill the table exactly. The limit is shared by all scopes, so below even
    // "$v0" is refused in "s1".
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(lang::SetVariable("$v" + std::to_string(i), Number(i), nullptr));
    EXPECT_FALSE(lang::SetVariable("$onemore", Number(1), nullptr));
    EXPECT_FALSE(lang::SetVariable("$v0", Number(1), "s1"));      // new in that scope
    EXPECT_TRUE(lang::SetVariable("$v999", Number(7), nullptr));  // existing names still change
    Value v;
    ASSERT_TRUE(lang::GetVariable("$v999", v, nullptr));
    EXPECT_EQ(v.number, 7u);
}

TEST_F(VariablesTest, DeleteScopeKeepsOrder) {
    lang::SetVariable("$a", Number(1), nullptr);
    lang::SetVariable("$b", Number(2), "s1");
    lang::SetVariable("$c", Number(3), nullptr);
    lang::SetVariable("$d", Number(4), "s1");
    lang::SetVariable("$e", Number(5), "s2");
    // The index counts within one scope: in "s1" $b is 0 and $d is 1, so 2 is past the end and
    // gives null.
    EXPECT_STREQ(lang::EnumerateVariable(1, "s1"), "$d");
    EXPECT_EQ(lang::EnumerateVariable(2, "s1"), nullptr);
    lang::DeleteVariableScope("s1");
    // With $b and $d gone, $c moves up behind $a, and 5 - 2 = 3 entries remain.
    EXPECT_STREQ(lang::EnumerateVariable(0, nullptr), "$a");
    EXPECT_STREQ(lang::EnumerateVariable(1, nullptr), "$c");
    EXPECT_STREQ(lang::EnumerateVariable(0, "s2"), "$e");
    EXPECT_EQ(lang::VariableCount(), 3u);
}

}  // namespace
