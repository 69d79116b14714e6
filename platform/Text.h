// Small ASCII text helpers that every layer uses: case-insensitive
// comparison, the value of a hexadecimal digit, and printf into a
// std::string. Nothing here touches the system.
#pragma once
#include <cstdarg>
#include <string>
#include <string_view>

namespace platform {

// 'A'..'Z' become 'a'..'z'; every other character stays.
inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whole texts, without regard to (ASCII) case: true when equal.
bool EqualNoCase(std::string_view a, std::string_view b);

// 0..15 for '0'..'9', 'a'..'f' and 'A'..'F'; -1 for any other character.
int HexDigitValue(char c);

// printf into a string, of any length. An invalid format gives "".
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args);

}  // namespace platform
