#include "lang/Tokens.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "chipdef/ChipDef.h"
#include "console/Log.h"
#include "hcl/Cscl.h"
#include "hcl/Hcl.h"
#include "hcl/Timing.h"
#include "lang/Evaluator.h"
#include "value/Helper.h"
#include "lang/HostMemory.h"
#include "lang/ScriptLevel.h"
#include "lang/SetCommand.h"
#include "platform/Files.h"

namespace lang {

namespace {

using namespace tokenmsg;

constexpr const char* kNoArg = "ARG does not exist (only in script files).";
constexpr const char* kNoArgn = "ARGN does not exist (only in script files).";
constexpr const char* kNoRetval = "RETVAL does not exist (only in script files).";
constexpr const char* kArgBeyondArgn = "Trying to access an ARG[] that exceeds ARGN.";
constexpr const char* kArgnReadOnly = "ARGN is read-only and cannot be set.";
constexpr const char* kArgReadOnly = "ARG[] is read-only and cannot be set.";
constexpr const char* kFexistReadOnly = "fexist[] is read-only and cannot be set.";
constexpr const char* kWriteOnlyFeature = "Cannot show value as this feature is write-only.";
constexpr const char* kInvalidSyntax = "Invalid syntax.";
constexpr const char* kBitOutsideRegister = "Bit number is outside the register.";
constexpr const char* kValueIsString = "Value cannot be a string.";
constexpr const char* kMustBeString = "Value must be a string.";
constexpr const char* kStringValue = "Cannot use string value.";
constexpr const char* kStringValueDisp = "Cannot use string value";
constexpr const char* kUsbCfgWidth = "USB Config regs are only 8 bits.";
constexpr const char* kExpectedExpression = "Expected an expression here.";
constexpr const char* kUsbCfgIndex = "USB Config register index is beyond the configuration bytes.";

// Both the seed and the last number drawn: NextRandom reads it, replaces it and returns the new
// value.
uint32_t g_seed = 1;

// Returns the column it was given, so a caller can store the message and leave in one statement.
// Only the pointer is stored, so `text` must outlive the call; the messages here are constants. A
// null `message` is accepted and drops the text.
int Fail(const char** message, const char* text, int column) {
    if (message) *message = text;
    return column;
}

// Ones in the lowest `bits` positions: 8 gives FFh, 16 gives FFFFh. 32 needs its own branch
// because shifting a 32-bit value by 32 is undefined in C++.
uint32_t WidthMask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

ChipDef& Chip() { return chipdef::TheChipDef(); }

// Set for bracketed tokens only. A plain name such as argn keeps Unknown, so callers must test
// `bracketed` before they switch on the kind.
enum class Kind { Reg, Disp, Sys, Bar, UsbCfg, Fexist, Arg, Unknown };

// A token split at its brackets.
struct Token {
    // The views point into the caller's text and are not terminated; they hold only as long as
    // that text does.
    std::string_view text;     // the whole token
    std::string_view name;     // before "[" (the whole token without brackets)
    bool bracketed = false;
    std::size_t open = 0;      // position of "["
    std::size_t close = 0;     // position of the last "]"
    std::string_view contents;
    Kind kind = Kind::Unknown;
    int width = 0;             // from the suffix; 0: the default
};

// The length test comes first so that the comparison never runs past the end of a view that is
// shorter than the keyword.
bool StartsNoCase(std::string_view text, std::string_view keyword) {
    return text.size() >= keyword.size() && CompareNoCase(text.data(), keyword.data(), keyword.size()) == 0;
}

// Splits the token and checks its brackets. 0 or an error column.
int Split(std::string_view text, Token& t, const char** message) {
    t.text = text;
    const std::size_t open = text.find('[');
    if (open == std::string_view::npos) {
        t.name = text;
        return 0;
    }
    t.bracketed = true;
    t.open = open;
    t.name = text.substr(0, open);
    // The last "]" is taken, not the first, so that nested brackets stay inside the contents:
    // "reg[arg[0]]" has the contents "arg[0]".
    const std::size_t close = text.rfind(']');
    // The column is that of the opening bracket: "reg[20" reports 4.
    if (close == std::string_view::npos || close < open) return Fail(message, kMissingBracket, static_cast<int>(open) + 1);
    if (close == open + 1) return Fail(message, kEmptyBrackets, static_cast<int>(close) + 1);
    // Nothing may follow the closing bracket. "reg[5]x" has its "]" at position 5, so the error is
    // at column 7, the "x".
    if (close + 1 != text.size()) return Fail(message, kInvalidSyntax, static_cast<int>(close) + 2);
    t.close = close;
    t.contents = text.substr(open + 1, close - open - 1);

    // No keyword is the beginning of another, so the order of the table does not affect which one
    // matches.
    static const struct {
        const char* keyword;
        Kind kind;
    } kKeywords[] = {{"reg", Kind::Reg},       {"disp", Kind::Disp},     {"sys", Kind::Sys}, {"bar", Kind::Bar},
                     {"usbcfg", Kind::UsbCfg}, {"fexist", Kind::Fexist}, {"arg", Kind::Arg}};
    for (const auto& k : kKeywords) {
        const std::string_view keyword = k.keyword;
        if (!StartsNoCase(t.name, keyword)) continue;
        t.kind = k.kind;
        // The index stays inside the text: the name is at least as long as the keyword, and a "["
        // follows the name. "reg16[20]" sees "1" and gets 16 bits; "reg[20]" sees "[" and keeps 0,
        // the default width of its kind.
        switch (text[keyword.size()]) {  // the character after the keyword ("[" at the latest)
            case '1': t.width = 16; break;
            case '3': t.width = 32; break;
            case '8': t.width = 8; break;
            default: t.width = 0; break;
        }
        break;
    }
    return 0;
}

// Column (1-based, within the token) of the first character of the contents.
int ContentsColumn(const Token& t) { return static_cast<int>(t.open) + 2; }

// Evaluates an expression that lies at 0-based `offset` of the token; it must
// give a number.
int EvaluateNumber(const Token& t, std::string_view expression, std::size_t offset, uint32_t& number,
                   const char** message) {
    Value v;
    // Evaluate reports a 1-based column within the expression, so adding the 0-based offset gives
    // a 1-based column within the token. In "reg[1+]" the contents begin at offset 4, and an error
    // at their column 3 becomes column 7.
    if (int e = Evaluate(expression, v, CurrentScope(), message)) return static_cast<int>(offset) + e;
    if (v.isText) return Fail(message, kValueIsString, static_cast<int>(offset) + 1);
    (void)t;
    number = v.number;
    return 0;
}

// The contents start one character after the "[", hence the offset of open + 1.
int EvaluateContents(const Token& t, uint32_t& number, const char** message) {
    return EvaluateNumber(t, t.contents, t.open + 1, number, message);
}

// ---- reg --------------------------------------------------------------------

struct RegAccess {
    // The defaults describe a whole-register access. ParseBitForm fills in the bit fields, and
    // ParseReg settles the width afterwards in either case.
    uint32_t index = 0;
    int width = 16;        // bits
    bool bits = false;     // bit form
    int high = 0, low = 0; // bit numbers n and m (low == high for one bit)
    uint32_t mask = 0;
    std::size_t bitAt = 0; // offset of the bit number n in the contents
};

// An empty text is refused, so a bit form with a missing number, such as "20h-b" or "20h-b7:",
// does not pass as one.
bool AllDigits(std::string_view s, bool hex) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    return true;
}

// A decimal bit number of any length; one of more than four digits (after
// leading zeros) stands beyond every register and must not wrap into range.
int BitNumber(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return digits.size() > 4 ? 9999 : static_cast<int>(value::TextToNumber(digits, 10));
}

// "index[h]-bn[:m]" with a hexadecimal index and decimal bit numbers.
bool ParseBitForm(std::string_view s, RegAccess& r) {
    std::size_t i = 0;
    while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == 0) return false;
    const std::string_view index = s.substr(0, i);
    // A trailing "b" of the digits may begin "-b"; the index ends before "-".
    std::size_t rest = i;
    if (rest < s.size() && s[rest] == 'h') ++rest;
    if (rest + 1 >= s.size() || s[rest] != '-' || (s[rest + 1] != 'b' && s[rest + 1] != 'B')) return false;
    rest += 2;
    const std::size_t colon = s.find(':', rest);
    const std::string_view nText = s.substr(rest, colon == std::string_view::npos ? std::string_view::npos : colon - rest);
    if (!AllDigits(nText, false)) return false;
    int n = BitNumber(nText);
    int m = n;
    if (colon != std::string_view::npos) {
        const std::string_view mText = s.substr(colon + 1);
        if (!AllDigits(mText, false)) return false;
        m = BitNumber(mText);
    }
    // Bit numbers beyond the register still make a bit form (so "20h-b32"
    // or "20h-b100" is never read as a subtraction); ParseReg refuses them.
    if (n < m) return false;
    r.index = value::TextToNumber(index, 16);
    r.bits = true;
    r.high = n;
    r.low = m;
    r.mask = n > 31 ? 0 : WidthMask(n - m + 1) << m;
    r.bitAt = rest;
    return true;
}

// Tries the bit form before the evaluator, since "20h-b3" would otherwise be open to being read as
// a subtraction.
int ParseReg(const Token& t, RegAccess& r, const char** message) {
    if (!ParseBitForm(t.contents, r)) {
        Value v;
        const char* ignored = nullptr;
        // The evaluator's own message is discarded: whatever went wrong inside the brackets, reg
        // reports invalid syntax. The column is still the evaluator's, shifted into the token.
        if (int e = Evaluate(t.contents, v, CurrentScope(), &ignored))
            return Fail(message, kInvalidSyntax, static_cast<int>(t.open) + 1 + e);
        if (v.isText) return Fail(message, kValueIsString, ContentsColumn(t));
        r.index = v.number;
    }
    // A width in the token wins. Otherwise the chip definition gives the width in hexadecimal
    // digits, four bits each, so 4 digits make 16 bits.
    r.width = t.width ? t.width : Chip().GetValueWidth(r.index, false) * 4;
    // The accesses below take 8, 16 or 32 bits only; a definition of, say, 6 digits (24 bits)
    // falls back to 16.
    if (r.width != 8 && r.width != 16 && r.width != 32) r.width = 16;
    // This can only be checked once the width is known. "reg8[20h-b9]" fails because bit 9 is
    // outside 8 bits, at column 11, where the 9 stands. It also keeps every later shift by `low`
    // below 32.
    if (r.bits && r.high >= r.width)
        return Fail(message, kBitOutsideRegister, ContentsColumn(t) + static_cast<int>(r.bitAt));
    return 0;
}

// The register token's width is 8, 16 or 32 (see the parser above).
uint32_t ReadReg(uint32_t index, int width) { return seReadRegWidth(index, static_cast<uint32_t>(width)); }

void WriteReg(uint32_t index, int width, uint32_t value) {
    seWriteRegWidth(index, static_cast<uint32_t>(width), value);
}

// Prints the name without a line end, so the caller must complete the line with the value.
void EchoRegName(const RegAccess& r) {
    const int iw = Chip().GetIndexWidth();
    if (r.high == r.low) LogPrint(MSG_SET, "REG[%0*Xh-b%d]", iw, r.index, r.high);
    else LogPrint(MSG_SET, "REG[%0*Xh-b%d:%d]", iw, r.index, r.high, r.low);
}

int ReadReg(const Token& t, Value& value, bool show, const char** message) {
    RegAccess r;
    // The token is parsed before the controller is checked, so a syntax error is reported even
    // when no controller has been acquired.
    if (int e = ParseReg(t, r, message)) return e;
    if (!seIsAcquired()) return Fail(message, kNotAcquired, 1);
    uint32_t v = ReadReg(r.index, r.width) & WidthMask(r.width);
    // Moves the field down to bit 0: with F0h as mask and 1234h in the register, "b7:4" yields 3.
    if (r.bits) v = (v & r.mask) >> r.low;
    value.SetNumber(v);
    if (show) {
        const unsigned long lu = v;
        if (r.bits) {
            EchoRegName(r);
            LogPrint(MSG_SET, " = %0*Xh (%lut)\n", r.width / 4, v, lu);
        } else {
            LogPrint(MSG_SET, "REG[%0*Xh] = %0*Xh (%lut)\n", Chip().GetIndexWidth(), r.index, r.width / 4, v, lu);
        }
    }
    return 0;
}

int WriteReg(const Token& t, const Value& value, bool show, const char** message) {
    // The column lies two past the token's length: for "reg[5]" it is 8, the first character of
    // the value when a lone "=" follows directly.
    if (value.isText) return Fail(message, kStringValue, static_cast<int>(t.text.size()) + 2);
    RegAccess r;
    if (int e = ParseReg(t, r, message)) return e;
    if (!seIsAcquired()) return Fail(message, kNotAcquired, 1);
    ChipDef& chip = Chip();
    // Bits above the register's width are dropped without an error: 12345h written to a 16-bit
    // register becomes 2345h.
    const uint32_t v = value.number & WidthMask(r.width);
    if (!r.bits) {
        WriteReg(r.index, r.width, v);
        if (show)
            LogPrint(MSG_SET, "%s <- %0*Xh (%lut)\n", chip.GetRegisterTitle(r.index, false, TF_REG | TF_ACCESS | TF_SHORT),
                     r.width / 4, v, static_cast<unsigned long>(v));
        return 0;
    }
    // A bit write has to send the whole register, so the other bits are read first. A write-only
    // register is not read; its bits outside the field go out as 0.
    const uint32_t old = chip.IsRegisterWriteOnly(r.index, false) ? 0 : ReadReg(r.index, r.width);
    // Replaces just the field. Writing 5 to "b7:4" of a register holding 1234h gives 50h | 1204h =
    // 1254h. A value too large for the field is cut by the mask and cannot spill into neighbouring
    // bits.
    const uint32_t written = (((v << r.low) & r.mask) | (old & ~r.mask)) & WidthMask(r.width);
    WriteReg(r.index, r.width, written);
    if (show) {
        // The echo shows the part of the value that fits the field, not the whole register: 15h
        // written to a four-bit field shows 5.
        const uint32_t field = (r.mask >> r.low) & v;
        EchoRegName(r);
        const char* title = chip.GetRegisterTitle(r.index, false, TF_ACCESS | TF_SHORT);
        if (title && *title) LogPrint(MSG_SET, " %s", title);
        LogPrint(MSG_SET, " <- %0*Xh (%lut)\n", chip.GetValueWidth(r.index, false), field,
                 static_cast<unsigned long>(field));
    }
    return 0;
}

// ---- disp, sys, bar, usbcfg -------------------------------------------------

int UnitWidth(const Token& t) { return t.width ? t.width : 8; }

int ReadDisp(const Token& t, Value& value, bool show, const char** message) {
    uint32_t address = 0;
    if (int e = EvaluateContents(t, address, message)) return e;
    if (!seIsAcquired()) return Fail(message, kNotAcquired, 1);
    const int w = UnitWidth(t);
    // Passes 8 or 16 through and maps every other width to 32, the only one left after Split and
    // UnitWidth.
    const uint32_t v = seReadMemoryWidth(address, w == 8 || w == 16 ? static_cast<uint32_t>(w) : 32u);
    value.SetNumber(v);
    if (show) LogPrint(MSG_SET, "DISP[%08lXh] = %0*Xh (%lut)\n", static_cast<unsigned long>(address), w / 4, v,
                       static_cast<unsigned long>(v));
    return 0;
}

int WriteDisp(const Token& t, const Value& value, bool show, const char** message) {
    if (value.isText) return Fail(message, kStringValueDisp, static_cast<int>(t.text.size()) + 2);
    uint32_t address = 0;
    if (int e = EvaluateContents(t, address, message)) return e;
    if (!seIsAcquired()) return Fail(message, kNotAcquired, 1);
    const int w = UnitWidth(t);
    // The value is cut to the unit's width, so the echo shows what was sent and not the full
    // number given.
    const uint32_t v = value.number & WidthMask(w);
    if (w == 8) seFillMemory8(address, v, 1);
    else if (w == 16) seFillMemory16(address, v, 1);
    else seFillMemory32(address, v, 1);
    if (show) LogPrint(MSG_SET, "DISP[%08lXh] = %0*Xh (%lut)\n", static_cast<unsigned long>(address), w / 4, v,
                       static_cast<unsigned long>(v));
    return 0;
}

// Works on the host buffer, so unlike disp and bar it does not ask for an acquired controller.
int ReadSys(const Token& t, Value& value, bool show, const char** message) {
    uint32_t address = 0;
    if (int e = EvaluateContents(t, address, message)) return e;
    const int w = UnitWidth(t);
    uint32_t v = 0;
    // The buffer takes a byte count: 16 bits become 2. A refused range is reported at the first
    // character of the address, since it is the address that is wrong and not the token.
    if (!HostMemoryRead(address, w / 8, v)) return Fail(message, kHostMemoryRangeMessage, ContentsColumn(t));
    value.SetNumber(v);
    if (show) LogPrint(MSG_SET, "SYS[%08lXh] = %0*Xh (%lut)\n", static_cast<unsigned long>(address), w / 4, v,
                       static_cast<unsigned long>(v));
    return 0;
}

// The string check comes before the address is evaluated, so a refused value never causes the
// tokens inside the brackets to be read.
int WriteSys(const Token& t, const Value& value, bool show, const char** message) {
    if (value.isText) return Fail(message, kStringValue, static_cast<int>(t.text.size()) + 2);
    uint32_t address = 0;
    if (int e = EvaluateContents(t, address, message)) return e;
    const int w = UnitWidth(t);
    const uint32_t v = value.number & WidthMask(w);
    if (!HostMemoryWrite(address, w / 8, v)) return Fail(message, kHostMemoryRangeMessage, ContentsColumn(t));
    if (show) LogPrint(MSG_SET, "SYS[%08lXh] = %0*Xh (%lut)\n", static_cast<unsigned long>(address), w / 4, v,
                       static_cast<unsigned long>(v));
    return 0;
}

// Position of the first comma outside quotes, parentheses and brackets, or npos.
std::size_t TopLevelComma(std::string_view s) {
    // Counts "(" and "[" together, without checking that they pair up. For "f(1,2),10h" the first
    // comma is at depth 1 and is passed over; the result is 6.
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted) {
            // Skips the character after a backslash, so an escaped quote does not end the quoted
            // part.
            if (c == '\\' && i + 1 < s.size()) ++i;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool Blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// Splits "window,offset". The split has to respect nesting, because each half is a full expression
// that may hold brackets and commas of its own.
int ParseBar(const Token& t, uint32_t& window, uint32_t& offset, const char** message) {
    const std::size_t comma = TopLevelComma(t.contents);
    window = 0;
    // Without a comma the whole contents are the offset, and the window stays 0.
    if (comma == std::string_view::npos) return EvaluateContents(t, offset, message);
    const std::string_view first = t.contents.substr(0, comma);
    const std::string_view second = t.contents.substr(comma + 1);
    // Empty halves are caught here, so "bar[,10]" and "bar[1,]" get a message that names the
    // missing expression at the place where it belongs.
    if (Blank(first)) return Fail(message, kExpectedExpression, static_cast<int>(t.open) + 2);
    if (Blank(second)) return Fail(message, kExpectedExpression, static_cast<int>(t.open + comma) + 3);
    if (int e = EvaluateNumber(t, first, t.open + 1, window, message)) return e;
    // The second half begins after the "[", the first half and the comma. In "bar[1,10]" open is 3
    // and comma is 1, so the offset is 6.
    return EvaluateNumber(t, second, t.open + 2 + comma, offset, message);
}

int ReadBar(const Token& t, Value& value, bool show, const char** message) {
    uint32_t window = 0, offset = 0;
    if (int e = ParseBar(t, window, offset, message)) return e;
    if (!seIsAcquired()) return Fail(message, kNotAcquired, 1);
    const int w = UnitWidth(t);
    // The raw access counts in bytes, hence w / 8. The mask keeps only the bits of the unit asked
    // for, whatever the upper bits of the result hold.
    const uint32_t v = seReadRaw(window, offset, static_cast<uint32_t>(w / 8)) & WidthMask(w);
    value.SetNumber(v);
    if (show) LogPrint(MSG_SET, "BAR%u[%08lXh] = %0*Xh (%lut)\n", window, static_cast<unsigned long>(offset), w / 4, v,
                       static_cast<unsigned long>(v));
    return 0;
}

int WriteBar(const Token& t, const Value& value, bool show, const char** message) {
    if (value.isText) return Fail(message, kStringValue, static_cast<int>(t.text.size()) + 2);
    uint32_t window = 0, offset = 0;
    if (int e = ParseBar(t, window, offset, message)) return e;
    if (!seIsAcquired()) return Fail(message, kNotAcquired, 1);
    const int w = UnitWidth(t);
    const uint32_t v = value.number & WidthMask(w);
    seWriteRaw(window, offset, static_cast<uint32_t>(w / 8), v);
    if (show) LogPrint(MSG_SET, "BAR%u[%08lXh] = %0*Xh (%lut)\n", window, static_cast<unsigned long>(offset), w / 4, v,
                       static_cast<unsigned long>(v));
    return 0;
}

// Shared by reading and writing, so both refuse the same things in the same order: width,
// contents, controller, index range.
int ParseUsbCfg(const Token& t, uint32_t& index, const char** message) {
    // The default width of 8 passes, as does an explicit usbcfg8; usbcfg16 and usbcfg32 fail
    // before their contents are evaluated.
    if (UnitWidth(t) != 8) return Fail(message, kUsbCfgWidth, 1);
    if (int e = EvaluateContents(t, index, message)) return e;
    if (!seIsAcquired()) return Fail(message, kNotAcquired, 1);
    if (!seCsclConfigIndexValid(index)) return Fail(message, kUsbCfgIndex, ContentsColumn(t));
    return 0;
}

int ReadUsbCfg(const Token& t, Value& value, bool show, const char** message) {
    uint32_t index = 0;
    if (int e = ParseUsbCfg(t, index, message)) return e;
    uint32_t v;
    {
        // The guard covers just the transfer. The inner block releases it before the echo is
        // printed.
        hcl::BridgeLockGuard lock;
        v = seCsclGetConfigByte(index) & 0xFF;
    }
    value.SetNumber(v);
    if (show) LogPrint(MSG_SET, "USBCFG[%08lXh] = %0*Xh (%lut)\n", static_cast<unsigned long>(index), 2, v,
                       static_cast<unsigned long>(v));
    return 0;
}

int WriteUsbCfg(const Token& t, const Value& value, bool show, const char** message) {
    if (value.isText) return Fail(message, kStringValue, static_cast<int>(t.text.size()) + 2);
    uint32_t index = 0;
    if (int e = ParseUsbCfg(t, index, message)) return e;
    // The mask is fixed, as ParseUsbCfg lets no width but 8 through.
    const uint32_t v = value.number & 0xFF;
    {
        hcl::BridgeLockGuard lock;
        seCsclSetConfigByte(index, v);
    }
    if (show) LogPrint(MSG_SET, "USBCFG[%08lXh] = %0*Xh (%lut)\n", static_cast<unsigned long>(index), 2, v,
                       static_cast<unsigned long>(v));
    return 0;
}

// ---- fexist, arg ------------------------------------------------------------

int ReadFexist(const Token& t, Value& value, bool show, const char** message) {
    Value name;
    if (int e = Evaluate(t.contents, name, CurrentScope(), message)) return static_cast<int>(t.open) + 1 + e;
    if (!name.isText) return Fail(message, kMustBeString, 1);
    // An empty name counts as a missing file and is not passed to the file system.
    const int exists = name.text[0] != '\0' && platform::FileExists(name.text) ? 1 : 0;
    value.SetNumber(static_cast<uint32_t>(exists));
    if (show) LogPrint(MSG_SET, "fexist[\"%s\"] = %d\n", name.text, exists);
    return 0;
}

int ReadArg(const Token& t, Value& value, bool show, const char** message) {
    const ScriptLevel* level = CurrentScriptLevel();
    // Checked before the contents, so outside a script the message is about ARG itself even if the
    // index is faulty too.
    if (!level) return Fail(message, kNoArg, 1);
    uint32_t n = 0;
    if (int e = EvaluateContents(t, n, message)) return e;
    // The comparison is unsigned, so an index that wrapped below zero, such as FFFFFFFFh, is
    // refused like any other that is too large.
    if (n >= static_cast<uint32_t>(level->argn())) return Fail(message, kArgBeyondArgn, 5);
    const std::string& arg = level->args[n];
    // The echo below prints value.text and not the argument, so it shows the text as it was
    // stored, cut at 255 characters if longer.
    value.SetText(arg);
    if (show) LogPrint(MSG_SET, "ARG[%d] = \"%s\"\n", static_cast<int>(n), value.text);
    return 0;
}

// ---- unbracketed names -------------------------------------------------------

enum class Special { Argn, Retval, Rand, None };

// Compares only as many characters as the name has, which is what lets abbreviations match: "a"
// means argn, "r" means retval because that is tried before rand, and "ra" means rand. A feature
// with such a name cannot be reached from here.
Special SpecialName(std::string_view name) {
    if (name.empty()) return Special::None;
    if (CompareNoCase(name.data(), "argn", name.size()) == 0) return Special::Argn;
    if (CompareNoCase(name.data(), "retval", name.size()) == 0) return Special::Retval;
    if (CompareNoCase(name.data(), "rand", name.size()) == 0) return Special::Rand;
    return Special::None;
}

// Features are looked up by lower-case name. The string also supplies the terminator that the view
// lacks. The cast to unsigned char matters, as std::tolower is undefined for negative values other
// than EOF.
std::string LowerName(std::string_view name) {
    std::string s(name);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void EchoRetval(const Value& v) {
    if (v.isText) LogPrint(MSG_SET, "RETVAL = \"%s\"\n", v.text);
    else LogPrint(MSG_SET, "RETVAL = %Xh (%dt)\n", v.number, static_cast<int>(v.number));
}

int ReadFeature(std::string_view name, Value& value, bool show, const char** message) {
    const std::string key = LowerName(name);
    ChipDef& chip = Chip();
    // The length is tested first, so the chip definition is never asked about an overlong name.
    if (key.size() > kMaxFeatureNameLen || !chip.IsFeatureAvailable(key.c_str())) return Fail(message, kUnknownFeature, 1);
    if (chip.IsFeatureWriteOnly(key.c_str())) return Fail(message, kWriteOnlyFeature, 1);
    const int type = chip.GetFeatureType(key.c_str());
    // `value` is input as well as output here: its isText must be set before the call, and is
    // overwritten by the result. Text features give text even when a number was asked for.
    const bool textForm = value.isText || type == FT_TEXT || type == FT_SEQU;
    if (textForm) value.SetText(chip.GetValueText(key.c_str(), true));
    else value.SetNumber(chip.GetValue(key.c_str()));
    if (!show) return 0;
    // Copied into a string, so the title does not depend on what later calls do with the buffer it
    // came from.
    const std::string title = chip.GetFeatureTitle(key.c_str(), TF_REG | TF_SHORT);
    if (type == FT_TEXT || type == FT_SEQU) {
        LogPrint(MSG_SET, "%s (%s) = \"%s\"\n", key.c_str(), title.c_str(), chip.GetValueText(key.c_str(), true));
        return 0;
    }
    char raw[16];
    // Eight hexadecimal digits, the "h" and the terminator need 10 characters, so 16 are enough.
    std::snprintf(raw, sizeof raw, "%Xh", chip.GetRawValue(key.c_str()));
    const std::string text = chip.GetValueText(key.c_str(), true);
    LogPrint(MSG_SET, "%s (%s) = %s", key.c_str(), title.c_str(), raw);
    // The text form is added only when it says more than the raw number already printed.
    if (text != raw) LogPrint(MSG_SET, " (%s)", text.c_str());
    LogPrint(MSG_SET, "\n");
    return 0;
}

int ReadName(std::string_view name, Value& value, bool show, const char** message) {
    switch (SpecialName(name)) {
        case Special::Argn: {
            const ScriptLevel* level = CurrentScriptLevel();
            if (!level) return Fail(message, kNoArgn, 1);
            value.SetNumber(static_cast<uint32_t>(level->argn()));
            if (show) LogPrint(MSG_SET, "ARGN = %Xh (%dt)\n", value.number, level->argn());
            return 0;
        }
        case Special::Retval: {
            const ScriptLevel* level = CurrentScriptLevel();
            if (!level) return Fail(message, kNoRetval, 1);
            // Copies the whole record, so the kind comes along: RETVAL reads as text or number,
            // whichever was stored last.
            value = level->retval;
            if (show) EchoRetval(value);
            return 0;
        }
        case Special::Rand: {
            // Reading advances the generator, so two reads of rand in one expression draw two
            // numbers.
            value.SetNumber(NextRandom());
            if (show) LogPrint(MSG_SET, "RAND = %lXh (%lut)\n", static_cast<unsigned long>(value.number),
                               static_cast<unsigned long>(value.number));
            return 0;
        }
        case Special::None: break;
    }
    return ReadFeature(name, value, show, message);
}

// Tries the special words first, in the same way as ReadName, so a name means the same on both
// sides of an assignment.
int WriteName(std::string_view name, const Value& value, bool show, const char** message) {
    switch (SpecialName(name)) {
        case Special::Argn: return Fail(message, kArgnReadOnly, 1);
        case Special::Retval: {
            ScriptLevel* level = CurrentScriptLevel();
            if (!level) return Fail(message, kNoRetval, 1);
            level->retval = value;
            if (show) EchoRetval(value);
            return 0;
        }
        case Special::Rand: {
            if (value.isText) return Fail(message, kStringValue, static_cast<int>(name.size()) + 2);
            // Only stores the seed; no number is drawn. After rand is set to 1, the next read
            // gives 16807.
            SetRandomSeed(value.number);
            if (show) LogPrint(MSG_SET, "RAND = %lXh (%lut)\n", static_cast<unsigned long>(value.number),
                               static_cast<unsigned long>(value.number));
            return 0;
        }
        case Special::None: break;
    }
    const std::string key = LowerName(name);
    if (key.size() > kMaxFeatureNameLen || !Chip().IsFeatureAvailable(key.c_str())) return Fail(message, kUnknownFeature, 1);
    return SetFeature(key.c_str(), value, show, message);
}

}  // namespace

// The handlers call Evaluate for their contents, so a token inside brackets comes back through
// ReadToken. "reg[arg[0]]" therefore runs it twice, once nested in the other.
void InstallTokens() {
    SetTokenReader(ReadToken);
    SetTokenWriter(WriteToken);
}

// Multiplies the seed by 16807 modulo 2^31-1 in 32-bit arithmetic, by working on its two 16-bit
// halves. From seed 1 the results are 16807, then 282475249.
uint32_t NextRandom() {
    // Subtracts 2^31-1 once when bit 31 is set: clearing that bit takes away 2^31, and the 1 is
    // given back.
    auto fold = [](uint32_t lo) { return lo > 0x7FFFFFFFu ? (lo & 0x7FFFFFFFu) + 1 : lo; };
    uint32_t lo = 16807u * (g_seed & 0xFFFFu);
    const uint32_t hi = 16807u * (g_seed >> 16);
    // The low 15 bits of the high product still fit below bit 31. The sum stays under 2^32, since
    // 16807 * 65535 is about 1.1 * 10^9 and the shifted part is below 2^31.
    lo += (hi & 0x7FFFu) << 16;
    lo = fold(lo);
    // The remaining bits weigh 2^31 each, which equals 1 modulo 2^31-1, so they are added at bit
    // 0. The first fold made room for this without overflow.
    lo += hi >> 15;
    lo = fold(lo);
    g_seed = lo;
    return lo;
}

void SetRandomSeed(uint32_t seed) { g_seed = seed; }
// Returns the state without advancing it. Handing the result to SetRandomSeed later resumes the
// sequence from this point.
uint32_t RandomSeed() { return g_seed; }

}  // namespace lang

using namespace lang;

// Each handler sets `value` only after its last check, so on an error the caller's value is
// unchanged.
int ReadToken(const char* text, std::size_t length, Value& value, bool show, const char** message) {
    Token t;
    if (!text) return Fail(message, kUnknownFeature, 1);
    if (int e = Split(std::string_view(text, length), t, message)) return e;
    if (!t.bracketed) return ReadName(t.name, value, show, message);
    switch (t.kind) {
        case Kind::Reg: return ReadReg(t, value, show, message);
        case Kind::Disp: return ReadDisp(t, value, show, message);
        case Kind::Sys: return ReadSys(t, value, show, message);
        case Kind::Bar: return ReadBar(t, value, show, message);
        case Kind::UsbCfg: return ReadUsbCfg(t, value, show, message);
        case Kind::Fexist: return ReadFexist(t, value, show, message);
        case Kind::Arg: return ReadArg(t, value, show, message);
        case Kind::Unknown: break;
    }
    return Fail(message, kUnknownArray, 1);
}

int WriteToken(const char* text, std::size_t length, const Value& value, bool show, const char** message) {
    Token t;
    if (!text) return Fail(message, kUnknownFeature, 1);
    if (int e = Split(std::string_view(text, length), t, message)) return e;
    if (!t.bracketed) return WriteName(t.name, value, show, message);
    switch (t.kind) {
        case Kind::Reg: return WriteReg(t, value, show, message);
        case Kind::Disp: return WriteDisp(t, value, show, message);
        case Kind::Sys: return WriteSys(t, value, show, message);
        case Kind::Bar: return WriteBar(t, value, show, message);
        case Kind::UsbCfg: return WriteUsbCfg(t, value, show, message);
        // Read-only arrays are refused by kind alone; their contents are not evaluated.
        case Kind::Fexist: return Fail(message, kFexistReadOnly, 1);
        case Kind::Arg: return Fail(message, kArgReadOnly, 1);
        case Kind::Unknown: break;
    }
    return Fail(message, kUnknownArray, 1);
}
