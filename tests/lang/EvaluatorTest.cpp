// The expression evaluator: operator table, operands, converters, errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lang/Evaluator.h"
#include "lang/Variables.h"

namespace {

// Expressions are run through Evaluate and the outcome is checked as a column, a message and a
// value, where column 0 means success and other columns count from 1. Eval packs these into one
// Result, and the Expect helpers walk tables of cases with it, printing the expression when a
// check fails. Variables and the token reader live outside the tests, so the fixture deletes the
// variables before and after each test, and the last test takes its reader out again. A new case
// is normally one more table row.
struct Result {
    int column = 0;
    std::string message;
    Value value;
};

// A null scope is handed on as it is and reads the same variables that the fixture's setters store
// by default. The message is copied into the Result, so callers need not care how long the
// evaluator's pointer stays valid.
Result Eval(const std::string& text, const char* scope = nullptr) {
    Result r;
    const char* message = nullptr;
    r.column = Evaluate(text.c_str(), text.size(), r.value, scope, &message);
    // The message is kept for failures alone, so a successful Result has an empty one whatever the
    // pointer holds.
    if (message && r.column) r.message = message;
    return r;
}

struct NumberCase {
    const char* expr;
    uint32_t value;
};

// The type flag is checked besides the number, because a text result could otherwise pass on
// whatever its number field happens to hold.
void ExpectNumbers(const NumberCase* begin, const NumberCase* end) {
    for (const NumberCase* c = begin; c != end; ++c) {
        const Result r = Eval(c->expr);
        EXPECT_EQ(r.column, 0) << c->expr << ": " << r.message;
        EXPECT_FALSE(r.value.isText) << c->expr;
        EXPECT_EQ(r.value.number, c->value) << c->expr;
    }
}

struct TextCase {
    const char* expr;
    const char* text;
};

void ExpectTexts(const TextCase* begin, const TextCase* end, const char* scope = nullptr) {
    for (const TextCase* c = begin; c != end; ++c) {
        const Result r = Eval(c->expr, scope);
        EXPECT_EQ(r.column, 0) << c->expr << ": " << r.message;
        EXPECT_TRUE(r.value.isText) << c->expr;
        EXPECT_STREQ(r.value.text, c->text) << c->expr;
    }
}

struct ErrorCase {
    const char* expr;
    int column;
    const char* message;
};

// Column and message must both match exactly, so a change in where an error is noticed breaks a
// case even if the wording stays the same.
void ExpectErrors(const ErrorCase* begin, const ErrorCase* end) {
    for (const ErrorCase* c = begin; c != end; ++c) {
        const Result r = Eval(c->expr);
        EXPECT_EQ(r.column, c->column) << c->expr;
        EXPECT_EQ(r.message, c->message) << c->expr;
    }
}

class EvaluatorTest : public ::testing::Test {
protected:
    void SetUp() override { lang::DeleteAllVariables(); }
    void TearDown() override { lang::DeleteAllVariables(); }
    // ASSERT_TRUE leaves just this helper when it fails; the calling test runs on and will then
    // report the missing variable as well.
    static void SetNumber(const char* name, uint32_t n, const char* scope = nullptr) {
        Value v;
        v.SetNumber(n);
        ASSERT_TRUE(lang::SetVariable(name, v, scope));
    }
    static void SetText(const char* name, const char* t, const char* scope = nullptr) {
        Value v;
        v.SetText(t);
        ASSERT_TRUE(lang::SetVariable(name, v, scope));
    }
};

// Without a radix letter the digits are hexadecimal, so "10" is 16 and "1b" is 27; binary uses the
// letter i because b is a digit. 100000000h is 2 to the power 32, of which the low 32 bits are 0.
TEST_F(EvaluatorTest, LiteralsAndRadixes) {
    const NumberCase cases[] = {
        {"44t", 44}, {"2Ch", 44}, {"54o", 44}, {"101100i", 44}, {"10", 16}, {"1b", 27},
        {"1_0000h", 65536}, {"100000000h", 0}, {"  7  ", 7}, {"(5)", 5}, {"( 5 )", 5},
    };
    ExpectNumbers(std::begin(cases), std::end(cases));
}

// Where grouping matters, the operands are chosen so that another grouping gives another number.
// "10t-2+3" is 11 as (10-2)+3 but would be 5 as 10-(2+3). "2**3*2" is 64 as 2**(3*2), not 16. "1 |
// 2 == 2" is 1 because the comparison goes first; (1|2) == 2 would be 0. Rotation counts wrap at
// 32, so 33 turns by one bit, while a plain shift by 32 empties the value. The name foo is
// unknown, so a case with it succeeds only if that side is skipped.
TEST_F(EvaluatorTest, PrecedenceAndGrouping) {
    const NumberCase cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"10t-3-2", 9},          // one row groups to the right: 10-(3-2)
        {"100t/10t/2", 20},      // 100/(10/2)
        {"100/10/2", 0x20},      // the same in hexadecimal
        {"10t-2+3", 11},         // "+" binds looser than "-"
        {"8/2*2", 2},            // 8/(2*2)
        {"2**3*2", 64},          // the "*" row is abandoned at "**"
        {"2*3**2", 18},
        {"1 == 1 && 2 == 2", 1},
        {"1 | 2 == 2", 1},
        {"3 > 2", 1},
        {"3 >= 3", 1},
        {"2 < 3", 1},
        {"3 <= 2", 0},
        {"3 != 2", 1},
        {"1 << 20t", 0x100000},
        {"1 << 32t", 0},
        {"80000000h >> 31t", 1},
        {"80000001h <<< 1", 3},
        {"1 >>> 33t", 0x80000000u},
        {"5 ^ 3", 6},
        {"5 & 3", 1},
        {"5 | 3", 7},
        {"~0", 0xFFFFFFFFu},
        {"!0", 1},
        {"!5", 0},
        {"not 0", 1},
        {"1 and 0", 0},
        {"1 or 0", 1},
        {"1 xor 1", 0},
        {"1 xor 0", 1},
        {"0 && foo", 0},         // the right side is never evaluated
        {"1 || foo", 1},
        {"1 ? 2 : 3", 2},
        {"0 ? 2 : 3", 3},
        {"\"\" ? 2 : 3", 3},
        {"\"x\" ? 2 : 3", 2},
        {"1 ? 2 : foo", 2},      // only the chosen branch is evaluated
        {"5 rndto 4", 4},
        {"6 rndto 4", 4},        // an exact half rounds down
        {"7 rndto 4", 8},
        {"7 rndto 2", 6},
        {"7 rndup 4", 8},
        {"8 rndup 4", 8},
        {"7 rnddn 4", 4},
        {"5 RNDTO 4", 4},        // word operators ignore case
        {"2**20t", 0x100000},
        {"2**32t", 0},           // low 32 bits kept
        {"3**2", 9},
        {"0FFFFFFFFh+1", 0},     // wraps
        {"0-1", 0xFFFFFFFFu},
        {"r2y FFFFFFh", 0xEB8080},
        {"y2r EB8080h", 0xFFFFFF},
        {"r2y 0", 0x108080},
        {"y2r 108080h", 0},
        {"\"abc\" == \"ABC\"", 1},
        {"\"abc\" != \"abd\"", 1},
        {"\"abc\".n", 0xABC},
    };
    ExpectNumbers(std::begin(cases), std::end(cases));
}

// With a text on the right, "-" cuts out the match, "/" keeps what stands before it and "%" what
// follows it. With a number they drop from the end, keep from the start and skip from the start;
// counts past the end are limited to the length. Rotation takes the count modulo the length, so 4
// on three letters turns by 1, and an empty text stays empty. An expression in braces is replaced
// by its value, but braces whose contents fail to evaluate stay as written.
TEST_F(EvaluatorTest, TextOperators) {
    const TextCase cases[] = {
        {"\"abc\" + \"def\"", "abcdef"},
        {"\"abcdef\" - 2", "abcd"},
        {"\"abcdef\" - 9", ""},
        {"\"abcdef\" - \"cd\"", "abef"},
        {"\"abcdef\" - \"xy\"", "abcdef"},
        {"\"abcdef\" / \"cd\"", "ab"},
        {"\"abcdef\" / 2", "ab"},
        {"\"abcdef\" / 9", "abcdef"},
        {"\"abcdef\" % \"cd\"", "ef"},
        {"\"abcdef\" % 2", "cdef"},
        {"\"abcdef\" % \"xy\"", "abcdef"},
        {"\"ab\" * 3", "ababab"},
        {"\"ab\" * 0", ""},
        {"\"abc\" <<< 1", "bca"},
        {"\"abc\" >>> 1", "cab"},
        {"\"abc\" <<< 4", "bca"},
        {"\"\" <<< 4", ""},
        {"\"abcdef\" << 2", "cdef"},
        {"\"abcdef\" >> 2", "abcd"},
        {"\"abcdef\" rndto \"cd\"", "ef"},
        {"\"abcdef\" rndup 1", "bcdef"},
        {"\"a+b\" + \"c\"", "a+bc"},     // operators inside quotes are no operators
        {"\"x={1+2}\"", "x=3"},
        {"\"{1+}\"", "{1+}"},
        {"\"{\"", "{"},
        {"\"{\"a\"}b\"", "ab"},
        {"\"a\\\"b\"", "a\\\"b"},       // backslashes stay for PRINT
        {"1 ? \"yes\" : \"no\"", "yes"},
        {"\"abc\".s5", "abc  "},
        {"\"abcdef\".s3", "abc"},
        {"\"abc\".s", "abc"},
        {"3c.s", "3C"},
        {"3c.st", "60"},
        {"3c.sh4", "  3C"},
        {"3c.sh04", "003C"},
        {"8.so", "10"},
        {"0FFh.so4", " 377"},
        {"8.so04", "0010"},
    };
    ExpectTexts(std::begin(cases), std::end(cases));

    // Texts are cut at 255 characters.
    const Result r = Eval("\"abcdefghijklmnop\" * 100");
    // Sixteen letters a hundred times would be 1600 characters. The assertion stops the test on an
    // error, as the length of r.value.text would then say nothing.
    ASSERT_EQ(r.column, 0);
    EXPECT_EQ(std::strlen(r.value.text), 255u);
}

// A zero before the width asks for zeros in place of blanks, and the two count differently when
// "_" is present. For 3Fh, ".si_08" gives eight digits plus the separator, nine characters, while
// ".si_8" pads "11_1111" to eight characters in all. Reading a text as a number stops at the first
// character that is no digit of the radix, so "123abc" is 123 in decimal and 1 in binary.
TEST_F(EvaluatorTest, Converters) {
    SetNumber("$v", 0x3F);
    SetNumber("$w", 0xFFFFFFFFu);
    SetText("$t", "123abc");
    const TextCase texts[] = {
        {"$v.sh8", "      3F"},   {"$v.st08", "00000063"}, {"$v.st_08", "00000063"},
        {"$v.si_08", "0011_1111"}, {"$v.si_8", " 11_1111"}, {"$v.s", "3F"},
        {"$v.st", "63"},          {"$w.sd", "-1"},         {"$w.st", "4294967295"},
        {"$w.sh_", "FFFF_FFFF"},  {"$v.S", "3F"},          {"$t.s2", "12"},
    };
    ExpectTexts(std::begin(texts), std::end(texts));
    const NumberCase numbers[] = {
        {"$t.nt", 123}, {"$t.n", 0x123ABC}, {"$t.nt2", 12}, {"$t.N", 0x123ABC}, {"$t.ni", 1},
    };
    ExpectNumbers(std::begin(numbers), std::end(numbers));
}

// Blanks count as columns, which is why foo is at 4 in "(1+foo)" and at 5 in "( 1+foo)". Positions
// inside parentheses are carried back to the full expression: in "1+(2+(3+foo))" the name starts
// at the ninth character. An operator's error need not point at its sign: "5 / 0" reports 2, the
// blank before the slash. There is no unary minus, so "-1" fails at once.
TEST_F(EvaluatorTest, ErrorsAndColumns) {
    const ErrorCase cases[] = {
        {"-1", 1, "Expected an expression here."},
        {"1+", 3, "Expected an expression here."},
        {"1 + ", 4, "Expected an expression here."},
        {"1 ?  : 3", 4, "Expected an expression here."},
        {"(1+2", 1, "Parenthesis mismatch."},
        {"1+2)", 1, "Parenthesis mismatch."},
        {"((1+2))", 2, "Unknown token or expression."},
        {"foo", 1, "Unknown token or expression."},
        {"1+foo", 3, "Unknown token or expression."},
        {"(1+foo)", 4, "Unknown token or expression."},
        {"( 1+foo)", 5, "Unknown token or expression."},
        {"5rndto4", 1, "Unknown token or expression."},
        {"$nope", 1, "Unknown token or expression."},
        {"5 / 0", 2, "Cannot divide by zero."},
        {"5 % 0", 2, "Modulus not supported for strings."},
        {"7 rndto 0", 2, "Rounding not supported for strings."},
        {"7 rndup \"a\"", 2, "Unexpected string value."},
        {"1.5", 3, "Unknown format specifier."},
        {"1.sx", 4, "Unknown format specifier."},
        {"1.", 3, "Unknown format specifier."},
        {"3Fh.n", 6, "Cannot convert a numerical value to a numerical value."},
        {"\"abc", 1, "Invalid string value."},
        {"\"", 1, "Invalid string value."},
        {"$a[", 3, "Missing closing bracket."},
        {"$a[]", 4, "Missing contents in brackets."},
        {"$a[\"x\"]", 4, "Value cannot be a string."},
        {"$a[foo]", 4, "Unknown token or expression."},
        {"~\"a\"", 1, "Unexpected string value."},
        {"1 & \"a\"", 2, "Unexpected string value."},
        {"\"a\" | 1", 1, "Unexpected string value."},
        {"\"a\" > 1", 1, "Unexpected string value."},
        {"1 + \"a\"", 2, "Cannot mix numerical and string values here."},
        {"\"a\" == 1", 3, "Cannot mix numerical and string values here."},
        {"1 - \"a\"", 2, "Unexpected string value."},
        {"1 % \"a\"", 2, "Unexpected string value."},
        {"1 / \"a\"", 2, "Unexpected string value."},
        {"\"a\" * \"b\"", 2, "Expected a numerical value here."},
        {"1 << \"a\"", 2, "Unexpected string value."},
        {"\"a\" ** 2", 1, "Unexpected string value."},
        {"r2y \"a\"", 1, "Unexpected string value."},
        {"1+(2+(3+foo))", 9, "Unknown token or expression."},
    };
    ExpectErrors(std::begin(cases), std::end(cases));
}

TEST_F(EvaluatorTest, VariablesScopesAndArrays) {
    SetNumber("$x", 5);                  // a global
    SetNumber("$x", 9, "foo.txt1");      // a script level's own
    EXPECT_EQ(Eval("$$x").value.number, 5u);
    EXPECT_EQ(Eval("$X").value.number, 5u);
    EXPECT_EQ(Eval("$x", "foo.txt1").value.number, 9u);
    EXPECT_EQ(Eval("$$x", "foo.txt1").value.number, 5u);
    // A scope that has no $x of its own does not fall back to the global one; that needs the $$
    // form.
    EXPECT_EQ(Eval("$x", "other1").column, 1);

    // Elements are plain variables whose names hold the index as eight hexadecimal digits. The
    // index is evaluated first, so 1, 01h and 0+1 lead to the same name. "$a[$a[1]+5]" reads 11,
    // adds 5 and looks up element 10h.
    SetNumber("$a[00000001h]", 11);
    SetNumber("$a[00000010h]", 16);
    const NumberCase elements[] = {
        {"$a[1]", 11}, {"$a[01h]", 11}, {"$a[10]", 16}, {"$a[10h]", 16}, {"$a[0+1]", 11},
        {"$a[$a[1]+5]", 16}, {"$A[1]+1", 12},
    };
    ExpectNumbers(std::begin(elements), std::end(elements));
    EXPECT_EQ(Eval("$a[1]", "foo.txt1").column, 1);   // the global array is $$a
    EXPECT_EQ(Eval("$$a[1]", "foo.txt1").value.number, 11u);

    std::string name;
    const char* message = nullptr;
    EXPECT_EQ(lang::ArrayElementName("$a[3]", name, nullptr, &message), 0);
    EXPECT_EQ(name, "$a[00000003h]");
    EXPECT_EQ(lang::ArrayElementName("$plain", name, nullptr, &message), 0);
    EXPECT_EQ(name, "$plain");
    // As written the name has 254 characters, but the expanded index takes 11 instead of 3 and
    // would bring it to 262.
    const std::string longName = "$" + std::string(250, 'n') + "[1]";
    EXPECT_EQ(lang::ArrayElementName(longName, name, nullptr, &message), 1);
    EXPECT_STREQ(message, "Array name too long.");
}

TEST_F(EvaluatorTest, AssignVariableInCurrentScope) {
    Value v;
    v.SetText("hello");
    const char* message = nullptr;
    EXPECT_EQ(lang::AssignVariable("$greeting", v, &message), 0);
    EXPECT_STREQ(Eval("$greeting").value.text, "hello");
    v.SetNumber(3);
    EXPECT_EQ(lang::AssignVariable("$arr[2]", v, &message), 0);
    EXPECT_EQ(Eval("$arr[2]").value.number, 3u);
    // A bad index is reported at its place in the variable name, here column 6, the closing
    // bracket.
    EXPECT_EQ(lang::AssignVariable("$arr[]", v, &message), 6);
    EXPECT_STREQ(message, "Missing contents in brackets.");
}

// A stand-in for the token layer: "hdp" reads 320t, or its text when asked.
int FakeReader(const char* text, std::size_t length, Value& value, bool, const char** message) {
    // The token is compared by its length, since the text pointer may lead into a longer
    // expression, as with "hdp+1".
    if (std::string(text, length) == "hdp") {
        // On entry isText is a request: the evaluator sets it when the token is wanted as text,
        // and the reader answers in that form.
        if (value.isText)
            value.SetText("320 pixels");
        else
            value.SetNumber(320);
        return 0;
    }
    *message = "Unknown feature or token.";
    // The column counts from the start of the token. The evaluator adds the token's own position,
    // so 1 here becomes 6 for "1+(2*nofeature)".
    return 1;
}

TEST_F(EvaluatorTest, TokenReaderCallback) {
    // Before a reader is installed the same name is an unknown token, which shows that the later
    // successes come from the callback.
    EXPECT_EQ(Eval("hdp").column, 1);
    lang::SetTokenReader(FakeReader);
    EXPECT_EQ(Eval("hdp+1").value.number, 321u);
    EXPECT_STREQ(Eval("hdp.s").value.text, "320 pixels");  // text asked for
    EXPECT_STREQ(Eval("hdp.st").value.text, "320");         // a radix letter: the number
    const Result r = Eval("1+(2*nofeature)");
    EXPECT_EQ(r.column, 6);
    EXPECT_EQ(r.message, "Unknown feature or token.");
    // The fixture clears variables but not the reader, so without this line later tests would
    // still call FakeReader.
    lang::SetTokenReader(nullptr);
}

}  // namespace
