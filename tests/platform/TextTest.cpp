// The shared ASCII text helpers.
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace {

// Checks three platform text helpers directly: comparison without regard to case, the value of one
// hex digit, and printf-style formatting. The tests share no state. Case folding must touch ASCII
// letters only: '[' and '{' lie 20h apart just as 'A' and 'a' do, yet must stay unequal.
TEST(Text, EqualNoCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},         {"sim", "SIM", true},   {"Usb", "uSB", true}, {"sim", "sim ", false},
        {"sim", "si", false},   {"[", "{", false},      {"@", "`", false},    {"\xC4", "\xE4", false},
        {"a_b", "A_B", true},   {"ab", "ba", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::EqualNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(Text, HexDigitValue) {
    const std::string digits = "0123456789abcdefABCDEF";
    // Indexes 16 to 21 are 'A' to 'F', so i - 6 gives 10 to 15 again.
    for (std::size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(platform::HexDigitValue(digits[i]), static_cast<int>(i < 16 ? i : i - 6)) << digits[i];
    // '/', ':', '@', '`', 'g' and 'G' sit directly beside the valid ranges, where a wrong bound
    // would show.
    for (char c : {'g', 'G', '/', ':', '@', '`', '_', ' ', '\0', '\xFF'})
        EXPECT_EQ(platform::HexDigitValue(c), -1) << static_cast<int>(c);
}

TEST(Text, FormatTextOfAnyLength) {
    EXPECT_EQ(platform::FormatText("%s=%04X", "reg", 0x2Au), "reg=002A");
    EXPECT_EQ(platform::FormatText("%s", ""), "");
    const std::string longer(3000, 'x');  // past any buffer on the stack
    EXPECT_EQ(platform::FormatText("[%s]", longer.c_str()), "[" + longer + "]");
}

}  // namespace
