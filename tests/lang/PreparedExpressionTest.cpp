// Prepared expressions: an expression examined once and evaluated again and
// again must give what evaluating its text gives, however the variables it
// reads have changed in between (created, deleted, another kind, another
// scope), and whichever way it is evaluated (by its nodes, or by the numeric
// program made after the first evaluation).
#include <gtest/gtest.h>

#include <string>

#include "lang/Evaluator.h"
#include "lang/ScriptLevel.h"
#include "lang/Variables.h"

namespace {

struct Outcome {
    int column = 0;
    std::string message;
    bool isText = false;
    uint32_t number = 0;
    std::string text;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    if (o.column) return os << "error at " << o.column << ": " << o.message;
    if (o.isText) return os << '"' << o.text << '"';
    return os << std::hex << o.number << 'h';
}

Outcome Eval(lang::PreparedExpression& e, const char* scope) {
    Value v;
    const char* message = nullptr;
    Outcome o;
    o.column = Evaluate(e, v, scope, &message);
    if (o.column) {
        o.message = message ? message : "";
        return o;
    }
    o.isText = v.isText;
    o.number = v.isText ? 0 : v.number;
    o.text = v.isText ? v.text : "";
    return o;
}

// What the text gives when examined afresh: the expected outcome.
Outcome Afresh(const std::string& text, const char* scope) {
    lang::PreparedExpression fresh = lang::PrepareExpression(text);
    return Eval(fresh, scope);
}

class PreparedExpressionTest : public ::testing::Test {
protected:
    void SetUp() override { lang::DeleteAllVariables(); }
    void TearDown() override {
        lang::SetCurrentScriptLevel(nullptr);
        lang::DeleteAllVariables();
    }
    static void Number(const char* name, uint32_t n, const char* scope = nullptr) {
        Value v;
        v.SetNumber(n);
        ASSERT_TRUE(lang::SetVariable(name, v, scope));
    }
    static void Text(const char* name, const char* t, const char* scope = nullptr) {
        Value v;
        v.SetText(t);
        ASSERT_TRUE(lang::SetVariable(name, v, scope));
    }
};

constexpr int64_t kError = -1;

TEST_F(PreparedExpressionTest, EveryEvaluationAgreesWithTheFirst) {
    Number("$a", 7);
    Number("$b", 3);
    Number("$c", 0);
    Text("$t", "x");
    struct Case {
        const char* expr;
        int64_t value;  // kError: an error, the same each time
    };
    const Case cases[] = {
        {"$a+$b", 10}, {"$a-$b", 4}, {"10t-$a", 3}, {"$a*$b+$c", 21},
        {"($a*2)-($b*3)", 5}, {"($a+1)*($b+1)", 32}, {"2*$a-$b", 11},  // (2*7)-3
        {"$a/$b", 2}, {"$a%$b", 1}, {"$a rndto $b", 6}, {"$a rndup $b", 9}, {"$a rnddn $b", 6},
        {"$a/$c", kError}, {"$a%$c", kError}, {"$a rndto $c", kError},
        {"$a<<$b", 56}, {"$a>>1", 3}, {"$a<<<1Fh", 0x80000003u}, {"$a>>>1", 0x80000003u}, {"1<<20h", 0},
        {"$a==7", 1}, {"$a!=7", 0}, {"$a>$b", 1}, {"$a<$b", 0}, {"$a>=7", 1}, {"$a<=6", 0},
        {"$a&&$b", 1}, {"$c&&$nosuch", 0}, {"$a||$nosuch", 1}, {"$c||$b", 1}, {"$c or $c", 0},
        {"$a xor $b", 0}, {"$a xor $c", 1}, {"not $c", 1}, {"!$a", 0}, {"~$c", 0xFFFFFFFFu},
        {"$a ? $b : $nosuch", 3}, {"$c ? $nosuch : $b", 3}, {"$a**2", 49}, {"r2y $c", 0x108080},
        {"y2r EB8080h", 0xFFFFFF}, {"$a^$b|$c&1", 4},
        {"$c && (1+)", 0}, {"$a && (1+)", kError}, {"$a + ()", 7},  // "()" is the empty literal, 0
        {"$nosuch+1", kError}, {"1+$nosuch", kError}, {"$t+1", kError}, {"$a+$t", kError},
        {"$t*2", kError},  // a text: no number, so the same text result each time (checked below)
    };
    for (const Case& c : cases) {
        const Outcome first = Afresh(c.expr, nullptr);
        lang::PreparedExpression e = lang::PrepareExpression(c.expr);
        for (int round = 0; round < 3; ++round) EXPECT_EQ(Eval(e, nullptr), first) << c.expr << " round " << round;
        if (c.value == kError) {
            EXPECT_TRUE(first.column != 0 || first.isText) << c.expr << " gave " << first;
        } else {
            EXPECT_EQ(first, (Outcome{0, "", false, static_cast<uint32_t>(c.value), ""})) << c.expr;
        }
    }
    // Spot checks of where the errors point.
    lang::PreparedExpression divide = lang::PrepareExpression("$a / $c");
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(Eval(divide, nullptr), (Outcome{2, "Cannot divide by zero.", false, 0, ""}));
    lang::PreparedExpression missing = lang::PrepareExpression("1 + $nosuch");
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(Eval(missing, nullptr), (Outcome{5, "Unknown token or expression.", false, 0, ""}));
}

TEST_F(PreparedExpressionTest, VariablesCreatedDeletedOrOfAnotherKind) {
    const std::string text = "$n*2+1";
    lang::PreparedExpression e = lang::PrepareExpression(text);
    const Outcome unknown{1, "Unknown token or expression.", false, 0, ""};
    EXPECT_EQ(Eval(e, nullptr), unknown);
    EXPECT_EQ(Eval(e, nullptr), unknown);
    Number("$n", 5);  // created between two evaluations
    EXPECT_EQ(Eval(e, nullptr), (Outcome{0, "", false, 11, ""}));
    EXPECT_EQ(Eval(e, nullptr), (Outcome{0, "", false, 11, ""}));
    Text("$n", "ab");  // now a text: "abab" + 1 cannot mix
    EXPECT_EQ(Eval(e, nullptr), Afresh(text, nullptr));
    EXPECT_EQ(Eval(e, nullptr).message, "Cannot mix numerical and string values here.");
    Number("$n", 6);
    EXPECT_EQ(Eval(e, nullptr), (Outcome{0, "", false, 13, ""}));
    lang::DeleteVariableScope(nullptr);  // deleted
    EXPECT_EQ(Eval(e, nullptr), unknown);
    Number("$other", 1);
    Number("$n", 8);  // created again, at another place in the table
    EXPECT_EQ(Eval(e, nullptr), (Outcome{0, "", false, 17, ""}));
}

TEST_F(PreparedExpressionTest, TheTableGrowingUnderAPreparedExpression) {
    Number("$a", 7);
    lang::PreparedExpression e = lang::PrepareExpression("$a+1");
    EXPECT_EQ(Eval(e, nullptr).number, 8u);
    EXPECT_EQ(Eval(e, nullptr).number, 8u);
    // Many new variables move the table to new memory.
    for (int i = 0; i < 600; ++i) Number(("$v" + std::to_string(i)).c_str(), static_cast<uint32_t>(i));
    Number("$a", 100);
    EXPECT_EQ(Eval(e, nullptr).number, 101u);
    Number("$a", 200);
    EXPECT_EQ(Eval(e, nullptr).number, 201u);
}

TEST_F(PreparedExpressionTest, EachScopeSeesItsOwnVariables) {
    lang::ScriptLevel level;
    level.args = {"a.txt"};
    Number("$v", 1);              // global
    Number("$$g", 100);
    Number("$v", 2, "a.txt1");
    Number("$v", 3, "b.txt1");
    lang::PreparedExpression e = lang::PrepareExpression("$v+$$g");
    for (int round = 0; round < 2; ++round) EXPECT_EQ(Eval(e, nullptr).number, 101u);

    level.scope = "a.txt1";
    SetCurrentScriptLevel(&level);
    for (int round = 0; round < 2; ++round) EXPECT_EQ(Eval(e, lang::CurrentScope()).number, 102u);
    // Another scope than the running one is looked up by name.
    EXPECT_EQ(Eval(e, "b.txt1").number, 103u);
    EXPECT_EQ(Eval(e, lang::CurrentScope()).number, 102u);

    // A new script at the same depth: the same level, its scope text changed.
    lang::SetCurrentScriptLevel(nullptr);
    level.scope = "b.txt1";
    SetCurrentScriptLevel(&level);
    for (int round = 0; round < 2; ++round) EXPECT_EQ(Eval(e, lang::CurrentScope()).number, 103u);

    lang::SetCurrentScriptLevel(nullptr);
    EXPECT_EQ(Eval(e, nullptr).number, 101u);
}

TEST_F(PreparedExpressionTest, BracesFollowTheirVariablesAndStayText) {
    lang::PreparedExpression e = lang::PrepareExpression("\"[2{$op}3]\"");
    const auto text = [&] { return Eval(e, nullptr); };
    EXPECT_EQ(text(), (Outcome{0, "", true, 0, "[2{$op}3]"}));  // no $op yet: the brace stays
    Text("$op", "+");
    EXPECT_EQ(text(), (Outcome{0, "", true, 0, "[2+3]"}));      // an operator, as text only
    Text("$op", "*");
    EXPECT_EQ(text(), (Outcome{0, "", true, 0, "[2*3]"}));
    Number("$op", 0x1F);
    EXPECT_EQ(text(), (Outcome{0, "", true, 0, "[21F3]"}));
    lang::DeleteAllVariables();
    EXPECT_EQ(text(), (Outcome{0, "", true, 0, "[2{$op}3]"}));
}

TEST_F(PreparedExpressionTest, AnArrayIndexIsEvaluatedEachTime) {
    for (uint32_t i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "$a[%08Xh]", i);
        Number(name, 10 * i);
    }
    lang::PreparedExpression e = lang::PrepareExpression("$a[$i]+1");
    for (uint32_t i = 0; i < 4; ++i) {
        Number("$i", i);
        EXPECT_EQ(Eval(e, nullptr).number, 10 * i + 1) << i;
    }
    Number("$i", 9);
    EXPECT_EQ(Eval(e, nullptr).message, "Unknown token or expression.");
}

}  // namespace
