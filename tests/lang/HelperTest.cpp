// Number syntax, formatting and the text helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lang/Evaluator.h"
#include "value/Helper.h"
#include "value/StringPool.h"

namespace {

// Number parsing, number formatting, the small text helpers and the string pool are checked
// directly, mostly from tables of inputs and exact results. ReadNumberArg is the link to the
// evaluator: it tries a plain literal and then an installed fall-back function. That function is
// shared state, so its test clears it at both ends. The pool test depends on its exact sequence of
// requests, because each one moves the ring on by a slot.
struct NumberCase {
    const char* text;
    int defaultRadix;
    bool ok;
    uint32_t value;
    int radix;
};

// The last letter picks the radix unless it is a digit of the default one, and the digits before
// it must suit that radix: "12i" fails because 2 is not binary. Empty text is accepted as 0 in the
// default radix.
TEST(ParseNumber, RadixLettersSeparatorsAndDefaults) {
    const NumberCase cases[] = {
        {"44t", 16, true, 44, 10},          {"2Ch", 16, true, 44, 16},
        {"54o", 16, true, 44, 8},           {"101100i", 16, true, 44, 2},
        {"10", 16, true, 16, 16},           {"1b", 16, true, 27, 16},
        {"10", 10, true, 10, 10},           {"1F", 10, false, 0, 0},
        {"1_0000h", 16, true, 65536, 16},   {"100000000h", 16, true, 0, 16},
        {"18o", 16, false, 0, 0},          {"18o", 10, false, 0, 0},
        {"12h", 16, true, 0x12, 16},        {"12t", 16, true, 12, 10},
        {"10i", 16, true, 2, 2},            {"12i", 16, false, 0, 0},
        {"", 10, true, 0, 10},              {"_", 2, true, 0, 2},
        {"t", 16, false, 0, 0},             {"h", 16, true, 0, 16},
        {"1h2", 16, false, 0, 0},           {"12x", 16, false, 0, 0},
        {"0x12", 16, false, 0, 0},          {"FFFFFFFF", 16, true, 0xFFFFFFFFu, 16},
        {"7O", 10, true, 7, 8},             {"1T", 16, true, 1, 10},
    };
    for (const auto& c : cases) {
        // Neither starting value occurs among the expected results, so an output that ParseNumber
        // left unwritten would fail its check.
        uint32_t value = 12345;
        int radix = -1;
        const bool ok = ParseNumber(c.text, std::strlen(c.text), c.defaultRadix, &radix, &value);
        EXPECT_EQ(ok, c.ok) << c.text << " radix " << c.defaultRadix;
        // Outputs are compared only after a success; the zeros in the failing rows are fillers and
        // promise nothing.
        if (ok && c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(radix, c.radix) << c.text;
        }
    }
}

// A closing letter is accepted only if it matches the radix asked for: "1i" passes for 2 and fails
// for 16.
TEST(ParseNumber, IsNumberTextRules) {
    struct Case { const char* text; int radix; bool ok; };
    const Case cases[] = {
        {"", 2, true},      {"0101", 2, true},  {"012", 2, false}, {"017", 8, true},
        {"018", 8, false},  {"09", 10, true},   {"0A", 10, false}, {"fF", 16, true},
        {"1i", 2, true},    {"1i", 16, false},  {"i1", 2, false},  {"1o", 8, true},
        {"1t", 10, true},   {"1h", 10, false},  {"1-", 16, false}, {"1 ", 16, false},
    };
    for (const auto& c : cases) EXPECT_EQ(value::IsNumberText(c.text, std::strlen(c.text), c.radix), c.ok) << c.text;
    // The length limits what is looked at.
    EXPECT_TRUE(value::IsNumberText("12zz", 2, 10));
}

// A length of 0 means the whole text, and a length of 2 limits "123abc" to "12". Reading ends
// quietly at the first unfit character, so a text without leading digits gives 0, not an error.
TEST(TextToNumber, LeadingDigitsOnly) {
    EXPECT_EQ(value::TextToNumber("123abc", 0, 10), 123u);
    EXPECT_EQ(value::TextToNumber("123abc", 0, 16), 0x123ABCu);
    EXPECT_EQ(value::TextToNumber("123abc", 2, 10), 12u);
    EXPECT_EQ(value::TextToNumber("1_000t", 0, 10), 1000u);
    EXPECT_EQ(value::TextToNumber("777", 0, 8), 0777u);
    EXPECT_EQ(value::TextToNumber("xyz", 0, 16), 0u);
    EXPECT_EQ(value::TextToNumber("1", 0, 7), 0u);  // unsupported radix
}

bool FallbackSeven(const char* text, std::size_t length, uint32_t* number) {
    if (std::string(text, length) != "seven") return false;
    *number = 7;
    return true;
}

TEST(ReadNumberArg, LiteralThenExpression) {
    uint32_t n = 0;
    // The fall-back may have been set elsewhere in the process, so it is cleared before the case
    // that expects none.
    value::SetNumberExpressionFallback(nullptr);
    EXPECT_TRUE(ReadNumberArg("10", n, 10));
    EXPECT_EQ(n, 10u);
    EXPECT_FALSE(ReadNumberArg("1F", n, 10));  // no fall-back installed
    value::SetNumberExpressionFallback(FallbackSeven);
    EXPECT_TRUE(ReadNumberArg("seven", n, 10));
    EXPECT_EQ(n, 7u);
    EXPECT_FALSE(ReadNumberArg("eight", n, 10));

    // The literal is tried first with the default radix 10, so "10" stays ten. "1F" is no decimal
    // number and goes to the evaluator, whose own default is hexadecimal, giving 31. An expression
    // that yields a text is refused like a faulty one.
    lang::InstallNumberExpressionFallback();
    EXPECT_TRUE(ReadNumberArg("1F", n, 10));  // an expression: hexadecimal
    EXPECT_EQ(n, 31u);
    EXPECT_TRUE(ReadNumberArg("1A", n, 10));
    EXPECT_EQ(n, 26u);
    EXPECT_TRUE(ReadNumberArg("2+3t", n, 10));
    EXPECT_EQ(n, 5u);
    EXPECT_FALSE(ReadNumberArg("\"text\"", n, 10));
    EXPECT_FALSE(ReadNumberArg("1+", n, 10));
    value::SetNumberExpressionFallback(nullptr);
}

// The width counts digits, not separators: 3Fh at width 8 becomes "0000_003F", nine characters.
// Groups of four are used for binary and hexadecimal, while the decimal row with the flag set gets
// none. An unsupported radix gives an empty text.
TEST(FormatNumber, RadixesWidthsAndSeparators) {
    struct Case { uint32_t n; int radix; int width; bool isSigned; bool sep; const char* out; };
    const Case cases[] = {
        {0x63, 2, 8, false, true, "0110_0011"},
        {0x3F, 2, 0, false, false, "111111"},
        {0x3F, 2, 0, false, true, "11_1111"},
        {0, 2, 0, false, false, "0"},
        {0x80000000u, 2, 0, false, true, "1000_0000_0000_0000_0000_0000_0000_0000"},
        {1, 2, 34, false, false, "0000000000000000000000000000000001"},
        {0x3F, 16, 0, false, false, "3F"},
        {0x3F, 16, 4, false, false, "003F"},
        {0x3F, 16, 8, false, false, "0000003F"},
        {0x3F, 16, 8, false, true, "0000_003F"},
        {0x12345, 16, 0, false, false, "12345"},
        {0x12345, 16, 0, false, true, "1_2345"},
        {0, 16, 5, false, false, "00000"},
        {0, 16, 0, false, false, "0"},
        {0xFFFFFFFFu, 10, 0, true, false, "-1"},
        {0xFFFFFFFFu, 10, 0, false, false, "4294967295"},
        {63, 10, 8, false, true, "00000063"},
        {8, 8, 0, false, false, "10"},
        {8, 8, 4, false, false, "0010"},
        {5, 7, 0, false, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.n, c.radix, c.width, c.isSigned, c.sep), c.out)
            << c.n << " radix " << c.radix << " width " << c.width;

    char small[4];
    // Too small a buffer keeps the leading digits: three of them and the terminator fill the four
    // bytes.
    EXPECT_STREQ(FormatNumber(small, sizeof small, 0x12345, 16, 0, false, false), "123");
    char buffer[32] = "Must be ";
    AppendNumber(buffer, sizeof buffer, 2048, 10, 0);
    EXPECT_STREQ(buffer, "Must be 2048");
    std::string s = "x";
    AppendNumber(s, 255, 16);
    EXPECT_EQ(s, "xFF");
}

TEST(TextHelpers, CompareNoCase) {
    EXPECT_EQ(CompareNoCase("ArGn", "argn", 4), 0);
    EXPECT_EQ(CompareNoCase("a", "argn", 1), 0);        // a leading part
    EXPECT_NE(CompareNoCase("argnx", "argn", 5), 0);    // the keyword ends first
    EXPECT_NE(CompareNoCase("i", "if", 2), 0);          // one letter over two never matches
    EXPECT_EQ(CompareNoCase("THENx", "then", 4), 0);
    EXPECT_NE(CompareNoCase("abc", "abd", 3), 0);
}

TEST(TextHelpers, FindCutAndLineEnds) {
    EXPECT_EQ(FindNoCase("Hello World", "WORLD"), 6u);
    EXPECT_EQ(FindNoCase("Hello", "xyz"), std::string_view::npos);
    EXPECT_EQ(FindNoCase("ab", "abc"), std::string_view::npos);
    // The dots count towards the limit, so 8 leaves five letters, and a text of exactly 8 is not
    // cut. A limit under three still gives all three dots.
    EXPECT_EQ(CutWithEllipsis("abcdefghij", 8), "abcde...");
    EXPECT_EQ(CutWithEllipsis("abcdefgh", 8), "abcdefgh");
    EXPECT_EQ(CutWithEllipsis("abcdef", 2), "...");

    char text[16] = "a\nb\r\nc\n";
    // The existing pair in the middle is not doubled, so just two characters are added to the
    // seven.
    EXPECT_EQ(value::ToCrLf(text, sizeof text), 9u);
    EXPECT_STREQ(text, "a\r\nb\r\nc\r\n");
    EXPECT_EQ(value::StripCr(text, sizeof text), 6u);
    EXPECT_STREQ(text, "a\nb\nc\n");

    char tight[6] = "\n\n\n";  // room for two more characters only
    EXPECT_EQ(value::ToCrLf(tight, sizeof tight), 5u);
    EXPECT_STREQ(tight, "\r\n\r\n\n");
}

// Backslashes are doubled for C++, so the first input really holds a backslash and a t. An unknown
// escape loses its backslash, one at the very end stays, and \0 ends the text there.
TEST(TextHelpers, ApplyEscapes) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"a\\tb\\n", "a\tb\n"}, {"\\a\\b\\r", "\a\b\r"}, {"\\\\", "\\"}, {"\\\"x\\\"", "\"x\""},
        {"ab\\0cd", "ab"},      {"\\q", "q"},             {"end\\", "end\\"}, {"", ""},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        ApplyEscapes(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(StringPool, RingReuseAndSizes) {
    value::InitStringPool();
    // With size 0 the buffers get the default of 1024 bytes, as checked below.
    value::StringPool* pool = value::CreateStringPool(3, 0);
    ASSERT_NE(pool, nullptr);
    char* a = value::NextPoolBuffer(pool);
    std::strcpy(a, "first");
    char* b = NextPoolBuffer(pool);
    char* c = NextPoolBuffer(pool);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(value::PoolBufferSize(pool, a), 1024u);
    // The fourth request on three slots returns the first buffer, now emptied. A caller may
    // therefore keep a buffer only until the ring comes back to it.
    EXPECT_EQ(NextPoolBuffer(pool), a);  // the ring came round
    EXPECT_EQ(a[0], '\0');

    char* big = NextPoolBuffer(pool, 5000);  // replaces slot b's buffer
    EXPECT_EQ(value::PoolBufferSize(pool, big), 5000u);
    // These two requests use up the third and the first slot, so that the next one meets the
    // enlarged slot.
    NextPoolBuffer(pool);
    NextPoolBuffer(pool);
    char* again = NextPoolBuffer(pool);  // the big slot again, default size wanted: shrunk
    EXPECT_EQ(value::PoolBufferSize(pool, again), 1024u);
    EXPECT_EQ(NextPoolBuffer(pool, 0), nullptr);
    char outside[4];
    EXPECT_EQ(value::PoolBufferSize(pool, outside), 0u);
    value::FreeStringPool(pool);

    char* d = value::NextPoolBuffer();
    EXPECT_EQ(value::PoolBufferSize(nullptr, d), value::kDefaultPoolBufferSize);

    // At most eight pools, the default one included.
    value::StringPool* made[value::kMaxStringPools] = {};
    // The count of seven relies on the pool above having been freed; if it were still held,
    // creation would stop one earlier. Testing count first keeps the index inside made.
    int count = 0;
    while (count < value::kMaxStringPools && (made[count] = value::CreateStringPool(1, 16))) ++count;
    EXPECT_EQ(count, value::kMaxStringPools - 1);
    for (int i = 0; i < count; ++i) value::FreeStringPool(made[i]);
}

}  // namespace
