/*
 * Converts 32-bit numbers to and from text and edits text in buffers the caller owns. Reading runs
 * from ReadNumberArg to ParseNumber, which checks the whole text before TextToNumber converts it;
 * text that fails goes to an installed fallback. Writing builds a string in FormatNumber, and the
 * buffer forms copy it out, cut to the given size. The fallback is the one piece of shared state,
 * so it must be set before an argument that needs it is read.
 */
#include "value/Helper.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Null until a fallback is installed, and setting null again turns it off; ReadNumberArg tests for
// that before calling.
value::NumberExpressionFallback g_numberFallback = nullptr;

// Widths beyond this are no use to anyone (texts hold 255 characters) and
// would only make the formatter allocate.
constexpr int kMaxFormatWidth = 1024;

// ASCII case folding, independent of the locale.
using platform::LowerAscii;

// The view borrows the text and ends at the first terminator or at length, so a length larger than
// the string does not read past its end. Null gives an empty view.
std::string_view Bounded(const char* text, std::size_t length) {
    if (!text) return {};
    std::size_t n = 0;
    while (n < length && text[n] != '\0') ++n;
    return {text, n};
}

// Returns 0 for a letter that is no radix suffix. B and D are among these, being hex digits.
int RadixOfLetter(char c) {
    switch (c) {
        case 'h': case 'H': return 16;
        case 'i': case 'I': return 2;
        case 'o': case 'O': return 8;
        case 't': case 'T': return 10;
        default: return 0;
    }
}

// The digit's value, or 99 for a character that is no digit of any radix.
int DigitValue(char c) {
    const int digit = platform::HexDigitValue(c);
    return digit < 0 ? 99 : digit;
}

// A suffix letter passes only as the last character and only if it names the radix being tested:
// 12h passes for 16 but not for 10. Underscores are skipped anywhere, and empty text passes.
bool IsNumberView(std::string_view text, int radix) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') continue;
        const int digit = DigitValue(c);
        if (digit < radix) continue;
        const int letterRadix = RadixOfLetter(c);
        if (letterRadix != 0 && letterRadix == radix && i + 1 == text.size()) continue;
        return false;
    }
    return true;
}

std::string FormatBinary(uint32_t number, int width, bool separators) {
    int top = 0;
    for (int bit = 31; bit >= 0; --bit)
        if (number & (1u << bit)) {
            top = bit;
            break;
        }
    // Width counts digits, not separators. Number 5 with width 0 gives 101; with width 8, top
    // rises from 2 to 7 and gives 00000101, or 0000_0101 with separators. Beyond 32 the extra
    // zeros go in front, ungrouped.
    const int digits = width > 32 ? 32 : width;
    if (digits - 1 > top) top = digits - 1;
    std::string out;
    if (width > 32) out.assign(static_cast<std::size_t>(width - 32), '0');
    for (int bit = top; bit >= 0; --bit) {
        out += (number & (1u << bit)) ? '1' : '0';
        if (separators && bit > 0 && bit % 4 == 0) out += '_';
    }
    return out;
}

// The format must take an int width and then one 32-bit value. The buffer holds the widest result
// only because FormatNumber clamps the width first.
std::string Printf(const char* format, int width, uint32_t number, bool isSigned) {
    char buffer[kMaxFormatWidth + 16];
    if (isSigned)
        std::snprintf(buffer, sizeof buffer, format, width, static_cast<int32_t>(number));
    else
        std::snprintf(buffer, sizeof buffer, format, width, number);
    return buffer;
}

}  // namespace

bool value::IsNumberText(const char* text, std::size_t length, int radix) {
    return IsNumberView(Bounded(text, length), radix);
}

// The default radix wins over a suffix. With default 10, 10h fails as decimal, then passes by its
// h and gives 16. Both outputs may be null and are written only on success.
bool ParseNumber(std::string_view text, int defaultRadix, uint32_t* value, int* radix) {
    int chosen = 0;
    if (IsNumberView(text, defaultRadix)) {
        chosen = defaultRadix;
    } else {
        if (text.size() < 2) return false;
        chosen = RadixOfLetter(text.back());
        if (chosen == 0 || !IsNumberView(text, chosen)) return false;
    }
    if (radix) *radix = chosen;
    if (value) *value = value::TextToNumber(text, chosen);
    return true;
}

// Note that radix and value come in the opposite order to the string_view form.
bool ParseNumber(const char* text, std::size_t length, int defaultRadix, int* radix, uint32_t* value) {
    return ParseNumber(Bounded(text, length), defaultRadix, value, radix);
}

// Stops at the first character that is no digit of the radix, which is how a suffix is dropped.
// Overflow wraps to the low 32 bits: hex 1FFFFFFFF gives FFFFFFFF. A radix other than 2, 8, 10 or
// 16 gives 0.
uint32_t value::TextToNumber(std::string_view text, int radix) {
    if (radix != 2 && radix != 8 && radix != 10 && radix != 16) return 0;
    uint32_t value = 0;
    for (const char c : text) {
        if (c == '_') continue;
        const int digit = DigitValue(c);
        if (digit >= radix) break;
        value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
    }
    return value;
}

// Length 0 here means the whole string up to its terminator, not an empty text.
uint32_t value::TextToNumber(const char* text, std::size_t length, int radix) {
    if (!text) return 0;
    return TextToNumber(length == 0 ? std::string_view(text) : Bounded(text, length), radix);
}

void value::SetNumberExpressionFallback(NumberExpressionFallback fallback) { g_numberFallback = fallback; }

// On failure number keeps its old value. The fallback is not told the radix.
bool ReadNumberArg(const char* text, uint32_t& number, int radix) {
    if (!text) return false;
    const std::string_view view(text);
    uint32_t value = 0;
    if (!ParseNumber(view, radix, &value) &&
        (!g_numberFallback || !g_numberFallback(view.data(), view.size(), &value)))
        return false;
    number = value;
    return true;
}

// Accepts L and a count of units, an end address, or an empty text or a dot to repeat lastLength.
// The text must not be null, and length is left alone on failure.
bool value::ReadEndOrLengthArg(const char* text, uint64_t lastLength, uint32_t start, uint32_t unitBytes,
                        uint64_t& length) {
    if (text[0] == 'L' || text[0] == 'l') {
        uint32_t count = 0;
        if (!ReadNumberArg(text + 1, count)) return false;
        length = static_cast<uint64_t>(count) * unitBytes;
        return true;
    }
    if (text[0] == '\0' || text[0] == '.') {
        length = lastLength;
        return true;
    }
    uint32_t end = 0;
    if (!ReadNumberArg(text, end) || end < start) return false;
    // The end is inclusive, so the unit starting there counts: start 100h, end 10Ch and 4-byte
    // units give 10h bytes. The 64-bit sum keeps an end near FFFFFFFFh from wrapping.
    length = static_cast<uint64_t>(end) + unitBytes - start;
    return true;
}

std::string FormatNumber(uint32_t number, int radix, int width, bool isSigned, bool separators) {
    if (width < 0) width = 0;
    if (width > kMaxFormatWidth) width = kMaxFormatWidth;
    switch (radix) {
        case 2:
            return FormatBinary(number, width, separators);
        case 8:
            return Printf("%0*o", width, number, false);
        case 10:
            return Printf(isSigned ? "%0*d" : "%0*u", width, number, isSigned);
        case 16: {
            // Longer values are printed as two halves so the separator can go between them. The
            // low half is always four digits and the high half takes the rest of the width: 12345h
            // gives 1_2345, and 5 at width 8 gives 0000_0005.
            if (width <= 4 && number <= 0xFFFFu) return Printf("%0*X", width, number, false);
            std::string out = Printf("%0*X", width >= 5 ? width - 4 : 1, number >> 16, false);
            if (separators) out += '_';
            out += Printf("%0*X", 4, number & 0xFFFFu, false);
            return out;
        }
        default:
            return {};
    }
}

char* FormatNumber(char* buffer, std::size_t size, uint32_t number, int radix, int width, bool isSigned,
                   bool separators) {
    if (!buffer || size == 0) return buffer;
    const std::string text = FormatNumber(number, radix, width, isSigned, separators);
    std::snprintf(buffer, size, "%s", text.c_str());
    return buffer;
}

void AppendNumber(std::string& text, uint32_t number, int radix, int width) {
    text += FormatNumber(number, radix, width, false, false);
}

char* AppendNumber(char* buffer, std::size_t size, uint32_t number, int radix, int width) {
    if (!buffer || size == 0) return buffer;
    // Searching at most size - 1 bytes leaves room for the terminator even when the buffer is
    // already full.
    const std::size_t used = strnlen(buffer, size - 1);
    FormatNumber(buffer + used, size - used, number, radix, width, false, false);
    return buffer;
}

int CompareNoCase(const char* a, const char* b, std::size_t n) {
    if (!a || !b) return a == b ? 0 : 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == '\0' || b[i] == '\0') return a[i] == b[i] ? -1 : (a[i] == '\0' ? -1 : 1);
        const char x = LowerAscii(a[i]);
        const char y = LowerAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

std::size_t FindNoCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (EqualNoCase(text.substr(i, part.size()), part)) return i;
    return std::string_view::npos;
}

std::string CutWithEllipsis(std::string_view text, std::size_t width) {
    if (text.size() <= width) return std::string(text);
    // Width is unsigned, so without the test width - 3 would wrap to a huge count and keep the
    // whole text. Width 8 keeps five characters before the dots.
    std::string out(text.substr(0, width >= 3 ? width - 3 : 0));
    out += "...";
    return out;
}

// Cuts first to width and then to the buffer size, so a small buffer can lose the dots. The result
// is built apart, so text may lie in the buffer itself.
char* CutWithEllipsis(char* buffer, std::size_t size, const char* text, std::size_t length, std::size_t width) {
    if (!buffer || size == 0) return buffer;
    const std::string out = CutWithEllipsis(Bounded(text, length), width);
    std::snprintf(buffer, size, "%s", out.c_str());
    return buffer;
}

// Works in place, with size as the capacity including the terminator, and returns the new length.
// Existing CR LF pairs stay as they are. "a\nb" needs a size of 5 to grow to four characters.
std::size_t value::ToCrLf(char* text, std::size_t size) {
    if (!text || size == 0) return 0;
    std::size_t len = strnlen(text, size - 1);
    text[len] = '\0';
    for (std::size_t i = 0; i < len; ++i) {
        if (text[i] != '\n' || (i > 0 && text[i - 1] == '\r')) continue;
        if (len + 1 >= size) break;  // no room to grow: the rest stays as it is
        // The count takes in the newline, the tail and the terminator.
        std::memmove(text + i + 1, text + i, len - i + 1);
        text[i] = '\r';
        ++len;
        ++i;
    }
    return len;
}

// Removes lone carriage returns too, not just those before a newline. Copying forward in place
// works because out never passes i.
std::size_t value::StripCr(char* text, std::size_t size) {
    if (!text || size == 0) return 0;
    const std::size_t len = strnlen(text, size - 1);
    std::size_t out = 0;
    for (std::size_t i = 0; i < len; ++i)
        if (text[i] != '\r') text[out++] = text[i];
    text[out] = '\0';
    return out;
}

// Decodes in place, since an escape shrinks from two characters to one and writing never overtakes
// reading. An unknown escape yields its second character, so a doubled backslash gives one; a
// backslash at the very end is kept.
std::size_t ApplyEscapes(char* text) {
    if (!text) return 0;
    std::size_t in = 0;
    std::size_t out = 0;
    while (text[in] != '\0') {
        char c = text[in++];
        if (c == '\\' && text[in] != '\0') {
            c = text[in++];
            switch (c) {
                // Ends the text here and drops whatever follows.
                case '0': text[out] = '\0'; return out;
                case 'a': c = '\a'; break;
                case 'b': c = '\b'; break;
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                default: break;
            }
        }
        text[out++] = c;
    }
    text[out] = '\0';
    return out;
}

void ApplyEscapes(std::string& text) {
    // The added terminator keeps the in-place pass within the string's size; the resize then
    // removes it along with anything after the decoded end.
    text.push_back('\0');
    text.resize(ApplyEscapes(text.data()));
}
