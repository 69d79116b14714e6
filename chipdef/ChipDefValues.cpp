// Feature values: raw register bits, display values after the OP conversions
// and limits, texts by type, parsing of user text, and feature titles.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "chipdef/ChipDefBase.h"
#include "chipdef/ChipDefCheck.h"
#include "platform/Text.h"

using namespace chipdef;

namespace {

using platform::EqualNoCase;

// The types whose raw value passes through the OPs and the limits; for them GetValue and
// GetRawValue can differ.
bool IsNumeric(int type) { return type == FT_NUMB || type == FT_ADDR || type == FT_FREQ; }

using platform::HexDigitValue;

// Reads the digits of `radix` from the start ("_" skipped) up to the first
// other character. False when there is no digit or the value overflows.
bool ReadDigits(const char* s, int radix, uint32_t& value) {
    uint64_t v = 0;
    bool any = false;
    for (; *s; ++s) {
        if (*s == '_') continue;
        int d = HexDigitValue(*s);
        // Stopping here instead of failing lets a unit follow the number: "640 dots" reads as 640
        // in radix 10.
        if (d < 0 || d >= radix) break;
        v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
        // Checking after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit arithmetic itself cannot wrap.
        if (v > 0xFFFFFFFFull) return false;
        any = true;
    }
    // Without any digit this stores 0 and the function returns false; on overflow the value is
    // left untouched. Callers have to look at the result first.
    value = static_cast<uint32_t>(v);
    return any;
}

// A list text that is a number: hexadecimal digits and "_", optionally ended
// by one radix letter (h, i, o, t in either case) whose radix all digits fit.
bool ListTextNumber(const char* text, uint32_t& value) {
    std::size_t n = std::strlen(text);
    if (n == 0) return false;
    int radix = 16;
    std::size_t digits = n;
    // None of the radix letters is a hexadecimal digit, so the last character is never ambiguous:
    // "10" is 16, "10t" is 10, "10o" is 8 and "10i" is 2.
    switch (text[n - 1]) {
        case 'h': case 'H': radix = 16; digits = n - 1; break;
        case 'i': case 'I': radix = 2; digits = n - 1; break;
        case 'o': case 'O': radix = 8; digits = n - 1; break;
        case 't': case 'T': radix = 10; digits = n - 1; break;
        default: break;
    }
    uint64_t v = 0;
    bool any = false;
    for (std::size_t i = 0; i < digits; ++i) {
        if (text[i] == '_') continue;
        int d = HexDigitValue(text[i]);
        // Unlike ReadDigits, one foreign character rejects the whole text. A name such as "8-bit"
        // is thus no number and is left to the comparison by name.
        if (d < 0 || d >= radix) return false;
        v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFull) return false;
        any = true;
    }
    value = static_cast<uint32_t>(v);
    return any;
}

// Writes no leading zeros, so 5 becomes "101". Zero returns early because the search for the top
// bit needs at least one set bit to stop.
std::string Binary(uint32_t v) {
    if (v == 0) return "0";
    std::string s;
    int top = 31;
    while (!(v & (1u << top))) --top;
    for (int b = top; b >= 0; --b) s += (v & (1u << b)) ? '1' : '0';
    return s;
}

// Pairs the type code of a sequence entry with the letters that stand before its value in text.
struct SequenceKind {
    uint32_t type;
    const char* letters;
};
// GetValueText takes the letters from this table, while SetValueText recognises them in its own
// chain of comparisons. A new kind has to be added in both places, or written text will not read
// back.
constexpr SequenceKind kSequenceKinds[] = {
    {0x10000000u, "c"}, {0x20000000u, "p"}, {0x40000000u, "d"},
    {0x50000000u, "id"}, {0x60000000u, "ap"}, {0x70000000u, "as"},
};

}  // namespace

// ---------------------------------------------------------------- OPs and frequencies

uint32_t chipdef::OpForward(const FeatureOp& op, uint32_t v) {
    // Turns a raw value towards its display value by one step. An op of 0 means no conversion.
    // Multiplication, addition and subtraction wrap modulo 2^32.
    switch (op.op) {
        case 0: return v;
        case '*': return v * op.n;
        // A zero divisor gives 0 instead of a division by zero.
        case '/': return op.n ? v / op.n : 0;
        case '+': return v + op.n;
        case '-': return v - op.n;
        // The raw value is an exponent: 3 gives 8. From 32 on the shift would be undefined, so the
        // result is 0.
        case 'e': return v < 32 ? (1u << v) : 0;
        // Raw 0 stands for 1, so raw 0 and raw 1 both show as 1.
        case 'm': return v == 0 ? 1 : v;
        default: CHIPDEF_CHECK_TEXT(false, "known OP character"); return 0;
    }
}

// Undoes OpForward as far as integers allow. With '*' and n = 8, 20 goes back to raw 2, which then
// shows as 16; with '/' and n = 2, 3 goes back to 6 even if the raw value had been 7.
uint32_t chipdef::OpInverse(const FeatureOp& op, uint32_t v) {
    switch (op.op) {
        case 0: return v;
        case '*': return op.n ? v / op.n : 0;
        case '/': return v * op.n;
        case '+': return v - op.n;
        case '-': return v + op.n;
        case 'e': {
            // The loop ends with the highest set bit, so a value that is no power of two rounds
            // down: 10 gives 3, which shows as 8. Zero gives 0.
            uint32_t bit = 0;
            for (uint32_t b = 0; b < 32; ++b)
                if (v & (1u << b)) bit = b;
            return bit;
        }
        // Of the two raw values that show as 1, the inverse picks 0.
        case 'm': return v == 1 ? 0 : v;
        default: CHIPDEF_CHECK_TEXT(false, "known OP character"); return 0;
    }
}

std::string chipdef::OpText(const FeatureOp& op) {
    if (!op.present()) return "";
    // These two conversions have no operand; the others print it, as in "* 8".
    if (op.op == 'e' || op.op == 'm') return std::string(1, op.op);
    return std::string(1, op.op) + " " + std::to_string(op.n);
}

std::string chipdef::FormatFrequency(uint32_t v) {
    char buf[48];
    if (v > 100000) std::snprintf(buf, sizeof buf, "%u.%03u MHz", v / 1000000, (v / 1000) % 1000);
    else if (v <= 1000) std::snprintf(buf, sizeof buf, "%u Hz", v);
    else std::snprintf(buf, sizeof buf, "%u.%03u KHz", v / 1000, v % 1000);
    return buf;
}

// Accepts a whole part, a fraction or both, followed by an optional unit in either case. Without a
// known unit the number counts as MHz, so "33.5" is 33500000. hz is written only on success.
bool chipdef::ParseFrequency(const char* text, uint32_t& hz) {
    if (!text) return false;
    const char* s = text;
    while (*s == ' ') ++s;
    uint64_t whole = 0;
    bool any = false;
    for (; *s >= '0' && *s <= '9'; ++s) {
        whole = whole * 10 + static_cast<uint64_t>(*s - '0');
        if (whole > 0xFFFFFFFFull) return false;
        any = true;
    }
    uint64_t thousandths = 0;
    if (*s == '.') {
        ++s;
        int digits = 0;
        for (; *s >= '0' && *s <= '9'; ++s) {
            // Only three decimals count; further digits are read past so that the unit after them
            // is still found.
            if (digits < 3) thousandths = thousandths * 10 + static_cast<uint64_t>(*s - '0');
            ++digits;
            any = true;
        }
        // Pads short fractions to thousandths: ".5" becomes 500 and ".25" becomes 250.
        for (; digits < 3; ++digits) thousandths *= 10;
    }
    if (!any) return false;
    const char* u = s;
    if (*u == ' ') ++u;
    uint64_t unit = 1000000;
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // The && chain stops at the first mismatch, so the comparison never reads beyond the
    // terminator of a short text.
    if (lower(u[0]) == 'h' && lower(u[1]) == 'z') unit = 1;
    else if (lower(u[0]) == 'k' && lower(u[1]) == 'h' && lower(u[2]) == 'z') unit = 1000;
    else if (lower(u[0]) == 'm' && lower(u[1]) == 'h' && lower(u[2]) == 'z') unit = 1000000;
    uint64_t result = whole * unit;
    // The fraction adds its share of the unit: "1.5 MHz" is 1000000 + 500 * 1000000 / 1000 =
    // 1500000. For plain Hz the fraction is dropped.
    if (unit != 1) result += thousandths * unit / 1000;
    if (result > 0xFFFFFFFFull) return false;
    hz = static_cast<uint32_t>(result);
    return true;
}

// ---------------------------------------------------------------- raw values

uint32_t ChipDefBase::RawOfFeature(int iFeature) {
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    if (f.Span) {
        uint32_t v = 0;
        int s = 0;
        for (int i = 0; i < 8; ++i) {
            int position;
            bool found = FindPart(f, i, position);
            if (!found) {
                // The first two parts are required; a missing later part is passed over and takes
                // up no bits in the result.
                if (i < 2) CHIPDEF_CHECK_TEXT(false, "span feature has parts B0 and B1");
                continue;
            }
            const FeatureDef& part = m_Features[static_cast<std::size_t>(position)];
            std::string partName = part.KeyName;
            uint32_t pv = GetRawValue(partName.c_str());
            // Parts are joined from the lowest up. With B0 8 bits wide holding 34h and B1 2 bits
            // wide holding 2, the result is 234h. The test avoids an undefined shift by 32 or
            // more.
            if (s < 32) v |= pv << s;
            s += MaskBitRange(part.Mask).width();
        }
        return v;
    }
    if (!f.HasReg()) return 0;  // a computed feature without code behind it
    CHIPDEF_CHECK(m_Features[iFeature].WriteOnly==false);
    uint32_t reg;
    if (f.Indexed && m_fHotHotHot) {
        // The index has to be written before the data register is read, since it selects what the
        // data register shows. Only this mode goes through the pair; otherwise ReadRegister gets
        // the full f.Reg.
        WriteChipRegister(f.IndexAddrReg, f.Reg & f.IndexMask);
        reg = ReadChipRegister(f.IndexDataReg);
    } else if (m_fHotHotHot) {
        reg = ReadChipRegister(f.Reg);
    } else {
        reg = ReadRegister(f.Reg, false);
    }
    if (!f.HasMask()) return reg;
    BitRange r = MaskBitRange(f.Mask);
    // Moves the field down to bit 0: mask 0F00h on register value 0A5Ch gives Ah. A range without
    // a low bit returns 0 instead of shifting by a negative count.
    return r.lo < 0 ? 0 : (reg & f.Mask) >> r.lo;
}

// Counterpart of RawOfFeature. A value too wide for its field is refused, not cut, and bits of the
// register outside the mask are kept.
bool ChipDefBase::WriteRawOfFeature(int iFeature, uint32_t raw) {
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    if (f.Span) {
        // Check every part first, so that a value that cannot be written
        // leaves all parts as they were.
        struct Part {
            std::string name;
            uint32_t value;
        };
        // Holds name and value of each part until the checks are through; only then does the first
        // write happen.
        std::vector<Part> parts;
        int s = 0;
        for (int i = 0; i < 8; ++i) {
            int position;
            if (!FindPart(f, i, position)) {
                if (i < 2) {
                    CHIPDEF_CHECK_TEXT(false, "span feature has parts B0 and B1");
                    return false;
                }
                continue;
            }
            const FeatureDef& part = m_Features[static_cast<std::size_t>(position)];
            BitRange r = MaskBitRange(part.Mask);
            if (r.lo < 0 || !part.HasReg()) return false;
            uint32_t fieldMask = part.Mask >> r.lo;
            // Cuts out this part's share, lowest part first: 234h over widths 8 and 2 gives 34h
            // and 2. A part that starts at bit 32 or above gets 0.
            uint32_t value = s < 32 ? (raw >> s) & fieldMask : 0;
            if (!m_fHotHotHot) {
                int entry;
                // Without the live chip a part needs an entry for its register; finding that out
                // here avoids a span that is only partly written.
                if (!FindListEntry(part.Reg, entry, false)) return false;
            }
            parts.push_back({part.KeyName, value});
            s += r.width();
        }
        // With 10 bits in all, 234h leaves nothing after the shift, while 434h leaves 1 and is
        // refused. At 32 bits or more each raw value fits, and the shift would be undefined.
        if (s < 32 && (raw >> s) != 0) return false;  // wider than all parts together
        bool ok = true;
        // SetRawValue stands before ok in the &&, so the remaining parts are still written after
        // one of them has failed.
        for (const Part& p : parts) ok = SetRawValue(p.name.c_str(), p.value) && ok;
        return ok;
    }
    if (!f.HasReg()) return false;

    uint32_t value = raw;
    if (f.HasMask()) {
        BitRange r = MaskBitRange(f.Mask);
        if (r.lo < 0) return false;
        // The shifted mask is the largest value the field holds, Fh for mask 0F00h.
        if (raw > (f.Mask >> r.lo)) return false;
        uint32_t old;
        if (f.Indexed && m_fHotHotHot) {
            WriteChipRegister(f.IndexAddrReg, f.Reg & f.IndexMask);
            old = ReadChipRegister(f.IndexDataReg);
        } else {
            old = ReadRegister(f.Reg, false);
        }
        // Read, modify, write: raw 5 under mask 0F00h with old value A3C2h gives 0500h | A0C2h =
        // A5C2h.
        value = ((raw << r.lo) & f.Mask) | (old & ~f.Mask);
    }
    bool ok;
    if (f.Indexed && m_fHotHotHot) {
        // Selects the index for the write itself; a feature without a mask has skipped the read
        // above, so nothing has selected it yet.
        WriteChipRegister(f.IndexAddrReg, f.Reg & f.IndexMask);
        ok = WriteChipRegister(f.IndexDataReg, value);
    } else if (m_fHotHotHot) {
        ok = WriteChipRegister(f.Reg, value);
    } else {
        ok = WriteRegister(f.Reg, false, value);
    }
    // Marks the pattern stale only while live with tracking switched on, and only for features
    // flagged as affecting it.
    if (m_fHotHotHot && m_RedrawTracking && f.RedrawPattern) m_PatternStale = 1;
    return ok;
}

// An unknown name returns 0, which a caller cannot tell from a field that holds 0.
uint32_t ChipDefBase::GetRawValue(const char* name) {
    int iFeature = FindFeatureChecked(name);
    return iFeature < 0 ? 0 : RawOfFeature(iFeature);
}

bool ChipDefBase::SetRawValue(const char* name, uint32_t raw) {
    int iFeature = FindFeatureChecked(name);
    return iFeature >= 0 && WriteRawOfFeature(iFeature, raw);
}

// ---------------------------------------------------------------- display values

uint32_t ChipDefBase::GetValue(const char* name) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return 0;
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    int type = f.Type;
    if (IsNumeric(type)) {
        uint32_t min = f.Min, max = f.Max;
        FeatureOp op1 = f.Op1, op2 = f.Op2;
        // Op1 comes first, then Op2. With Op1 "+ 1" and Op2 "* 8", raw 39 becomes 40 and then 320.
        // The limits apply to this converted result, not to the raw value.
        uint32_t v = OpForward(op2, OpForward(op1, GetRawValue(name)));
        if (v < min) v = min;
        if (v > max) v = max;
        return v;
    }
    // A sequence has no single number, so it reads as 0; list and boolean features return their
    // raw value below.
    if (type == FT_SEQU) return 0;
    if (!CHIPDEF_CHECK(m_Features[iFeature].Type!=FT_TEXT)) return 0;
    return GetRawValue(name);
}

// Limits are in display units, because GetValue and SetValue compare them with converted values.
uint32_t ChipDefBase::GetMin(const char* name) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return 0;
    CHIPDEF_CHECK(m_Features[iFeature].Type==FT_NUMB || m_Features[iFeature].Type==FT_ADDR || m_Features[iFeature].Type==FT_FREQ);
    return m_Features[static_cast<std::size_t>(iFeature)].Min;
}

uint32_t ChipDefBase::GetMax(const char* name) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return 0;
    CHIPDEF_CHECK(m_Features[iFeature].Type==FT_NUMB || m_Features[iFeature].Type==FT_ADDR || m_Features[iFeature].Type==FT_FREQ);
    return m_Features[static_cast<std::size_t>(iFeature)].Max;
}

// Step is only reported here; SetValue does not round to it.
uint32_t ChipDefBase::GetStep(const char* name) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return 0;
    CHIPDEF_CHECK(m_Features[iFeature].Type==FT_NUMB || m_Features[iFeature].Type==FT_ADDR || m_Features[iFeature].Type==FT_FREQ);
    return m_Features[static_cast<std::size_t>(iFeature)].Step;
}

// A numeric value outside the limits is still written, clamped to the nearer limit, but the result
// is false. So false does not mean that the register stayed as it was.
bool ChipDefBase::SetValue(const char* name, uint32_t value) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return false;
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    int type = f.Type;
    if (IsNumeric(type)) {
        bool inRange = f.Min <= value && value <= f.Max;
        if (value < f.Min) value = f.Min;
        if (value > f.Max) value = f.Max;
        // The inverses run in the opposite order of GetValue, Op2 first: with "+ 1" and "* 8", 320
        // becomes 40 and then raw 39.
        uint32_t raw = OpInverse(f.Op1, OpInverse(f.Op2, value));
        bool written = SetRawValue(name, raw);
        return written && inRange;
    }
    if (type == FT_LIST) {
        // The value goes in as a text in the list's radix, so that a number
        // no record covers still chooses the value of that name (8 for the
        // 8-bit entry of busWidth). The text of a decimal value from 10 on
        // would read back as hexadecimal: such a value chooses the record
        // that covers it as a raw value, else the value of that name.
        char text[16];
        if (f.Radix == 16) {
            // "%X" yields only hexadecimal digits and no radix letter, so the text reads back as
            // the same number.
            std::snprintf(text, sizeof text, "%X", value);
            return SetValueText(name, text);
        }
        if (f.Radix != 10) return false;
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
        if (value < 10) return SetValueText(name, text);
        for (const FeatureValueDef& v : f.Values)
            if (v.Index <= value && value <= v.ToIndex) return SetRawValue(name, value);
        // The number attempt is switched off, as "16" would otherwise be taken for 16h, which is
        // 22. Only a record named "16", with or without the unit, can match.
        int position = ParseListTextAt(iFeature, text, false);
        return position >= 0 && SetRawValue(name, f.Values[static_cast<std::size_t>(position)].Index);
    }
    // The value goes in as the raw bit; Inverted plays no part here, only in SetValueText.
    if (type == FT_BOOL) return SetRawValue(name, value);
    if (type == FT_SEQU) return false;
    CHIPDEF_CHECK(m_Features[iFeature].Type!=FT_TEXT);
    return false;
}

// ---------------------------------------------------------------- texts

const char* ChipDefBase::FormatValueOf(int iFeature, uint32_t value, bool onRead, bool numericIsRaw) {
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    std::string s;
    char buf[64];
    switch (f.Type) {
        case FT_NUMB:
        case FT_ADDR: {
            uint32_t v = value;
            if (numericIsRaw) {
                v = OpForward(f.Op2, OpForward(f.Op1, value));
                if (v < f.Min) v = f.Min;
                if (v > f.Max) v = f.Max;
            }
            int radix = f.Type == FT_ADDR ? 16 : f.Radix;
            if (radix == 2) s = Binary(v);
            else if (radix == 16) {
                if (f.HasMask()) {
                    // One digit for each four mask bits, rounded up: a 10-bit field has (10 + 3) /
                    // 4 = 3 digits, so 5 prints as "005h". This is a minimum width; a longer
                    // converted value is not cut.
                    int digits = (MaskBitRange(f.Mask).width() + 3) / 4;
                    std::snprintf(buf, sizeof buf, "%0*Xh", digits, v);
                } else {
                    std::snprintf(buf, sizeof buf, "%Xh", v);
                }
                s = buf;
            } else {
                std::snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(v));
                s = buf;
            }
            s += f.Unit;
            break;
        }
        case FT_FREQ: {
            uint32_t v = value;
            if (numericIsRaw) {
                v = OpForward(f.Op2, OpForward(f.Op1, value));
                if (v < f.Min) v = f.Min;
                if (v > f.Max) v = f.Max;
            }
            s = FormatFrequency(v);
            break;
        }
        case FT_LIST:
        case FT_BOOL: {
            // Where ranges overlap, the first record in the list wins.
            const FeatureValueDef* found = nullptr;
            for (const FeatureValueDef& v : f.Values)
                if (v.Index <= value && value <= v.ToIndex) {
                    found = &v;
                    break;
                }
            if (found) {
                // The text for the direction asked for comes first, then the common Value, then an
                // empty text.
                const std::optional<std::string>& chosen = onRead ? found->ReadValue : found->WriteValue;
                s = chosen ? *chosen : (found->Value ? *found->Value : std::string());
            } else {
                // A value that no record covers still gets a text that shows the raw number.
                std::snprintf(buf, sizeof buf, "[RESERVED SETTING OF %Xh]", value);
                s = buf;
            }
            s += f.Unit;
            break;
        }
        default:
            s = "OOPS, A MISTAKE ZUL MADE! #401";
            s += f.Unit;
            break;
    }
    return PoolText(s);
}

// Reads the feature and formats it. Numeric types use the converted value, list and boolean types
// the raw one; a sequence is written out entry by entry. An unknown name gives an empty text.
const char* ChipDefBase::GetValueText(const char* name, bool onRead) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return PoolText("");
    int type = m_Features[static_cast<std::size_t>(iFeature)].Type;
    if (type == FT_NUMB || type == FT_ADDR || type == FT_FREQ)
        return FormatValueOf(iFeature, GetValue(name), onRead, false);
    if (type == FT_LIST || type == FT_BOOL) return FormatValueOf(iFeature, GetRawValue(name), onRead, false);
    if (type == FT_SEQU) {
        std::string s;
        char buf[32];
        uint32_t entryType, value;
        const char* comment;
        for (int i = 0; GetSequenceEntry(name, i, entryType, value, comment); ++i) {
            // The gap is needed for reading back: the hexadecimal digits of "c11" would otherwise
            // run on into a following "d5". SetValueText skips the spaces.
            if (i > 0) s += "  ";
            const char* letters = "?";
            for (const SequenceKind& k : kSequenceKinds)
                if (k.type == entryType) letters = k.letters;
            s += letters;
            // The "d" kind prints in decimal, the other kinds in hexadecimal, matching the radix
            // SetValueText uses.
            std::snprintf(buf, sizeof buf, entryType == 0x40000000u ? "%u" : "%X", value);
            s += buf;
            if (comment && *comment) {
                s += '(';
                s += comment;
                s += ')';
            }
            // Tested after an entry is added, so the text may pass kTextSize by part of the last
            // entry before the loop ends.
            if (s.size() >= kTextSize) break;
        }
        s += m_Features[static_cast<std::size_t>(iFeature)].Unit;
        return PoolText(s);
    }
    return FormatValueOf(iFeature, 0, onRead, false);
}

// Formats a raw value given by the caller without reading the register, which lets a value be
// shown before it is written.
const char* ChipDefBase::FormatValue(const char* name, uint32_t raw, bool onRead) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return PoolText("");
    return FormatValueOf(iFeature, raw, onRead, true);
}

int ChipDefBase::ParseListTextAt(int iFeature, const char* text, bool tryNumber) {
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    uint32_t raw;
    // A number is tried first and has to fall into the range of some record; if it does not, the
    // same text is still compared by name. So "8" can select raw 8 or, failing that, a record
    // called "8".
    if (tryNumber && ListTextNumber(text, raw)) {
        for (std::size_t i = 0; i < f.Values.size(); ++i)
            if (f.Values[i].Index <= raw && raw <= f.Values[i].ToIndex) return static_cast<int>(i);
    }
    // Compares without regard to case, both with and without the unit, so text produced by
    // FormatValueOf finds its record again.
    auto matches = [&](const std::optional<std::string>& t) {
        if (!t) return false;
        if (EqualNoCase(t->c_str(), text)) return true;
        std::string withUnit = *t + f.Unit;
        return !f.Unit.empty() && EqualNoCase(withUnit.c_str(), text);
    };
    for (std::size_t i = 0; i < f.Values.size(); ++i) {
        const FeatureValueDef& v = f.Values[i];
        if (matches(v.Value) || matches(v.ReadValue) || matches(v.WriteValue)) return static_cast<int>(i);
    }
    return -1;
}

int ChipDefBase::ParseListText(const char* name, const char* text) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0 || !text) return -1;
    return ParseListTextAt(iFeature, text);
}

// Parses by feature type and passes the result to SetValue or SetRawValue, whose return values it
// hands on. Numeric text therefore also returns false when the value had to be clamped.
bool ChipDefBase::SetValueText(const char* name, const char* text) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0 || !text) return false;
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    switch (f.Type) {
        case FT_NUMB:
        case FT_ADDR: {
            uint32_t v;
            if (!ReadDigits(text, f.Type == FT_ADDR ? 16 : f.Radix, v)) return false;
            return SetValue(name, v);
        }
        case FT_FREQ: {
            uint32_t hz;
            if (!ParseFrequency(text, hz)) return false;
            return SetValue(name, hz);
        }
        case FT_LIST: {
            int position = ParseListTextAt(iFeature, text);
            if (position < 0) return false;
            // Index is the low end of the record's range, so a record covering 4 to 7 writes 4.
            return SetRawValue(name, f.Values[static_cast<std::size_t>(position)].Index);
        }
        case FT_BOOL: {
            static const char* const kOne[] = {"Enabled", "True", "T", "On", "1"};
            static const char* const kZero[] = {"Disabled", "False", "F", "Off", "0"};
            // Stays -1 when no word matches, in which case nothing is written.
            int bit = -1;
            for (const char* w : kOne)
                if (EqualNoCase(text, w)) bit = 1;
            for (const char* w : kZero)
                if (EqualNoCase(text, w)) bit = 0;
            if (bit < 0) return false;
            // With Inverted set, "On" writes raw 0 and "Off" writes raw 1.
            if (f.Inverted) bit ^= 1;
            return SetRawValue(name, static_cast<uint32_t>(bit));
        }
        case FT_SEQU: {
            std::string keyName = f.KeyName;
            // The old entries go before the new text is parsed, so they are lost even when parsing
            // fails.
            ClearSequence(keyName.c_str());
            const char* s = text;
            int count = 0;
            bool result = true;
            while (*s) {
                if (*s == ' ') {
                    ++s;
                    continue;
                }
                char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
                uint32_t type = 0;
                // An entry is letters, digits, an optional comment in parentheses and an optional
                // ";". For example "d100(wait);" gives type 40000000h, value 100 and the comment
                // "wait".
                if (c == 'c') type = 0x10000000u, s += 1;
                else if (c == 'p') type = 0x20000000u, s += 1;
                else if (c == 'd') type = 0x40000000u, s += 1;
                else if (c == 'i' && s[1]) type = 0x50000000u, s += 2;
                else if (c == 'a' && s[1]) {
                    char c2 = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
                    // Any second letter other than "p" after "a" selects the "as" type.
                    type = c2 == 'p' ? 0x60000000u : 0x70000000u;
                    s += 2;
                }
                if (type == 0) {
                    // Not the start of an entry: skip up to the next ";".
                    const char* semi = std::strchr(s, ';');
                    s = semi ? semi + 1 : s + std::strlen(s);
                    continue;
                }
                int radix = type == 0x40000000u ? 10 : 16;
                uint64_t value = 0;
                bool overflow = false;
                for (; HexDigitValue(*s) >= 0 && HexDigitValue(*s) < radix; ++s) {
                    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(HexDigitValue(*s));
                    // Further digits are still consumed after an overflow; the flag stays set, so
                    // a later wrap of value does no harm.
                    if (value > 0xFFFFFFFFull) overflow = true;
                }
                std::string comment;
                if (*s == '(') {
                    ++s;
                    // A ";" also ends the comment, so an unclosed parenthesis does not swallow the
                    // next entry. Characters past the 255th are read but not kept.
                    while (*s && *s != ')' && *s != ';') {
                        if (comment.size() < 255) comment += *s;
                        ++s;
                    }
                    if (*s == ')') ++s;
                }
                if (*s == ';') ++s;
                result = !overflow && SetSequenceEntry(keyName.c_str(), count, type,
                                                       static_cast<uint32_t>(value), comment.c_str());
                // The first entry that fails ends the parsing; count then covers only the entries
                // stored before it.
                if (!result) break;
                ++count;
            }
            // Runs after a failure too, which leaves the sequence with the entries accepted so
            // far.
            SetSequenceLength(keyName.c_str(), count);
            return result;
        }
        default:
            CHIPDEF_CHECK(m_Features[iFeature].Type!=FT_TEXT);
            return false;
    }
}

// ---------------------------------------------------------------- list helpers

int ChipDefBase::SelectableValue(const FeatureDef& f, int j) const {
    // Translates position j among the selectable records into an index in f.Values. If record 1 of
    // four is not selectable, j = 1 gives index 2 and j = 3 gives -1.
    if (j < 0) return -1;
    int k = 0;
    for (std::size_t i = 0; i < f.Values.size(); ++i) {
        if (!IsValueSelectable(f.Values[i])) continue;
        if (k == j) return static_cast<int>(i);
        ++k;
    }
    return -1;
}

// Gives the raw range of the j-th selectable record. It fails past the last one, so a caller can
// count j up from 0 until false.
bool ChipDefBase::GetValueRange(const char* name, int j, uint32_t& from, uint32_t& to) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return false;
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    if (!CHIPDEF_CHECK_TEXT(f.Type == FT_LIST || f.Type == FT_BOOL, "Type==FT_LIST || Type==FT_BOOL")) return false;
    // A feature without records acts as if it had a single one covering only 0.
    if (f.Values.empty()) {
        if (j != 0) return false;
        from = to = 0;
        return true;
    }
    int i = SelectableValue(f, j);
    if (i < 0) return false;
    from = f.Values[static_cast<std::size_t>(i)].Index;
    to = f.Values[static_cast<std::size_t>(i)].ToIndex;
    return true;
}

bool ChipDefBase::IsValueReserved(const char* name, int j) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return false;
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    int i = SelectableValue(f, j);
    if (i < 0) return false;
    const FeatureValueDef& v = f.Values[static_cast<std::size_t>(i)];
    // Reserved holds a product condition, not a plain flag: the same record can be reserved on one
    // product and usable on another.
    return v.Reserved && IsForProduct(v.Reserved->c_str());
}

// Read-only means a text for reading and none for writing. A record with only the common Value is
// neither read-only nor write-only.
bool ChipDefBase::IsValueReadOnly(const char* name, int j) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return false;
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    int i = SelectableValue(f, j);
    return i >= 0 && f.Values[static_cast<std::size_t>(i)].ReadValue && !f.Values[static_cast<std::size_t>(i)].WriteValue;
}

bool ChipDefBase::IsValueWriteOnly(const char* name, int j) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return false;
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    int i = SelectableValue(f, j);
    return i >= 0 && f.Values[static_cast<std::size_t>(i)].WriteValue && !f.Values[static_cast<std::size_t>(i)].ReadValue;
}

// True if at least one direction has its own text, so what FormatValueOf returns may depend on
// onRead.
bool ChipDefBase::HasDirectionTexts(const char* name, int j) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return false;
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    int i = SelectableValue(f, j);
    return i >= 0 && (f.Values[static_cast<std::size_t>(i)].ReadValue || f.Values[static_cast<std::size_t>(i)].WriteValue);
}

// ---------------------------------------------------------------- titles

std::string ChipDefBase::FeatureTitle(int iFeature, unsigned flags) {
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    char buf[96];
    std::string s;
    // TF_MACRO overrides the other flags: the result is just the upper-case key name behind the
    // prefix.
    if (flags & TF_MACRO) {
        s = "FEATURE_" + f.KeyName;
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    bool shortForm = flags & TF_SHORT;
    if (flags & TF_NAME) {
        if (!f.Name.empty()) {
            s += f.Name + " ";
        } else if (IsPartFeatureName(f.KeyName)) {
            // A part without a name of its own borrows its parent's. The last two characters are
            // cut off the key and put in parentheses, so key "xyzb1" shows as the title of "xyz"
            // followed by "(B1)".
            std::string parent = f.KeyName.substr(0, f.KeyName.size() - 2);
            int iParent;
            if (FindFeature(parent.c_str(), iParent)) {
                // Only the name flags are passed on; the parent's register and access text would
                // be wrong for the part.
                s += FeatureTitle(iParent, TF_NAME | (flags & TF_SHORT));
                s += " (";
                s += static_cast<char>(std::toupper(static_cast<unsigned char>(f.KeyName[f.KeyName.size() - 2])));
                s += f.KeyName.back();
                s += ") ";
            }
        }
    }
    BitRange r = MaskBitRange(f.Mask);
    // TF_BITS takes precedence, so TF_REG has no effect when both are set.
    if (flags & TF_BITS) {
        if (r.lo >= 0) {
            if (r.hi == r.lo) std::snprintf(buf, sizeof buf, shortForm ? "b%d " : "Bit %d ", r.lo);
            else std::snprintf(buf, sizeof buf, shortForm ? "b%d:%d " : "Bits %d:%d ", r.hi, r.lo);
            s += buf;
        }
    } else if (flags & TF_REG) {
        if (flags & TF_NAME) s += "(";
        if (f.Span) {
            s += "REG[SPAN]";
            if (f.NeedCode) s += "+CODE";
        } else if (!f.HasReg()) {
            s += "CODE";
        } else {
            // The bracket stays open because the short form puts the bits inside it,
            // "REG[10h-b7:4]", while the long form closes it first, "REG[10h] Bits 7:4".
            if (f.Indexed) std::snprintf(buf, sizeof buf, "INDEX[%0*Xh", m_IndexWidth, f.Reg & f.IndexMask);
            else std::snprintf(buf, sizeof buf, "REG[%0*Xh", m_IndexWidth, f.Reg);
            s += buf;
            // A mask over bits 0 to 15 needs no bit range in the title.
            if (r.lo == 0 && r.hi == 15) {
                s += "]";
            } else if (r.lo >= 0) {
                if (r.hi == r.lo) std::snprintf(buf, sizeof buf, shortForm ? "-b%d]" : "] Bit %d", r.lo);
                else std::snprintf(buf, sizeof buf, shortForm ? "-b%d:%d]" : "] Bits %d:%d", r.hi, r.lo);
                s += buf;
            } else {
                s += "]";
            }
            if (f.Indexed) {
                std::snprintf(buf, sizeof buf, " of REG[%0*Xh]", m_IndexWidth, f.IndexAddrReg);
                s += buf;
            }
            if (f.NeedCode) s += "+CODE";
        }
        if (flags & TF_NAME) s += ")";
        s += " ";
    }
    if (flags & TF_ACCESS) {
        std::string bracket;
        if (f.ReadOnly) bracket += shortForm ? "RO," : "READONLY,";
        if (f.WriteOnly) bracket += shortForm ? "WO," : "WRITEONLY,";
        if (IsFeatureReservedRecord(f)) bracket += shortForm ? "RSVD," : "RESERVED,";
        if (!bracket.empty()) {
            // Each access word ends in a comma, and the last comma turns into the closing bracket:
            // "RO,RSVD," becomes "[RO,RSVD]".
            bracket.back() = ']';
            s += "[" + bracket + " ";
        }
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Looks the feature up by name and returns the title as pooled text; an unknown name gives an
// empty one.
const char* ChipDefBase::GetFeatureTitle(const char* name, unsigned flags) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return PoolText("");
    return PoolText(FeatureTitle(iFeature, flags));
}
