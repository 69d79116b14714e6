// Number and text helpers shared by every layer above the platform: the
// number-literal syntax with its radix letters, the numeric-argument parser
// with its expression fall-back, the number formatter and the small text
// helpers. Nothing here prints.
//
// Number literals: digits of the radix with "_" as an ignored separator, and
// optionally one radix letter as the very last character: t (10), h (16),
// o (8), i (2), either case. A literal without letter is read in the caller's
// default radix. An empty text is the literal 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "value/StringPool.h"
#include "platform/Text.h"

namespace value {

// True when `text` (at most `length` characters, or up to a NUL) is a valid
// literal of `radix` (2, 8, 10 or 16).
bool IsNumberText(const char* text, std::size_t length, int radix);

}  // namespace value

// Decides the radix of a literal: the default radix when the text is valid in
// it, else the radix named by the last character. Returns false when the text
// is no number. `radix` and `value` (either may be null) receive the result.
bool ParseNumber(const char* text, std::size_t length, int defaultRadix, int* radix,
                 uint32_t* value = nullptr);
bool ParseNumber(std::string_view text, int defaultRadix, uint32_t* value, int* radix = nullptr);

namespace value {

// Converts the leading digits of `radix` (2, 8, 10, 16), skipping "_", up to
// the first other character. `length` 0 means the whole (NUL-terminated or
// view) text. Wraps around at 32 bits.
uint32_t TextToNumber(const char* text, std::size_t length, int radix);
uint32_t TextToNumber(std::string_view text, int radix);

// The expression fall-back of ReadNumberArg: evaluates `text` as an
// expression in the running script's scope and stores a number result.
// Returns false on an evaluation error or a text result.
using NumberExpressionFallback = bool (*)(const char* text, std::size_t length, uint32_t* number);
void SetNumberExpressionFallback(NumberExpressionFallback fallback);

}  // namespace value

// The parser of numeric command arguments: a literal of `radix` (hex unless
// told), else (when the fall-back is installed) an expression. False when the
// text is neither; `number` changes only on success.
bool ReadNumberArg(const char* text, uint32_t& number, int radix = 16);
namespace value {

// EndAddr|Len of the memory and file commands: "L<count>" is count units;
// empty or "." is `lastLength`; else an inclusive end address not below
// `start`. The length is in bytes.
bool ReadEndOrLengthArg(const char* text, uint64_t lastLength, uint32_t start, uint32_t unitBytes,
                        uint64_t& length);

}  // namespace value

// Formats `number` in `radix` 2, 8, 10 or 16:
// - 2: at least `width` digits (at most 32; a larger width pads with zeros on
//   the left), "_" after the digits of bits 28, 24, ..., 4 with `separators`;
// - 10: decimal, zero-padded to `width`, signed 32-bit when `isSigned`;
// - 8: octal, zero-padded to `width`;
// - 16: upper-case; with width above 4 or a number above FFFFh the upper half
//   (padded to width-4 digits) and the lower half as exactly 4 digits,
//   separated by "_" with `separators`; else the lower half padded to width.
// Any other radix gives an empty text.
std::string FormatNumber(uint32_t number, int radix, int width = 0, bool isSigned = false,
                         bool separators = false);
// The same into a buffer of `size` bytes (cut to fit); returns `buffer`.
char* FormatNumber(char* buffer, std::size_t size, uint32_t number, int radix, int width,
                   bool isSigned, bool separators);
// Appends FormatNumber(number, radix, width) (unsigned, no separators).
void AppendNumber(std::string& text, uint32_t number, int radix, int width = 0);
char* AppendNumber(char* buffer, std::size_t size, uint32_t number, int radix, int width);

// Compares up to `n` characters without regard to case; 0 when equal. When
// either text ends before `n` characters were compared, they differ.
int CompareNoCase(const char* a, const char* b, std::size_t n);
// Whole texts, without regard to case: true when equal.
using platform::EqualNoCase;
// First position of `part` in `text` without regard to case, or npos.
std::size_t FindNoCase(std::string_view text, std::string_view part);

// When `text` is longer than `width`, its first width-3 characters and "...";
// otherwise the whole text.
std::string CutWithEllipsis(std::string_view text, std::size_t width);
// The same into a buffer of `size` bytes; `length` is the text's length.
char* CutWithEllipsis(char* buffer, std::size_t size, const char* text, std::size_t length,
                      std::size_t width);

namespace value {

// In place: a carriage return before every line feed that has none. The text
// never grows past `size` - 1 characters. Returns the new length.
std::size_t ToCrLf(char* text, std::size_t size);
// In place: removes every carriage return. Returns the new length.
std::size_t StripCr(char* text, std::size_t size);

}  // namespace value
// In place: "\0" (ends the text), "\a", "\b", "\n", "\r", "\t" become their
// control characters; a backslash before any other character leaves that
// character. Returns the new length.
std::size_t ApplyEscapes(char* text);
void ApplyEscapes(std::string& text);
