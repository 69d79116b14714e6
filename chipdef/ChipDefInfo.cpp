/*
 * Renders text pages about a chip's registers and their features, with all data taken from a
 * ChipDefBase model. GetRegisterInfo finds the register and writes either a brief list or a full
 * page: title, default and current value, a bit diagram, then a GetFeatureInfo page for the
 * features in that register. GetFeatureInfo sends its lines through PageWriter, which adds the
 * prefix, line end and left column. Line ends go between lines and never after the last one, so
 * callers join the pages themselves. Features split over several registers are put together from
 * their parts by SpanParts, which both page builders use.
 */
#include "chipdef/ChipDefInfo.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chipdef/ChipDefBase.h"
#include "platform/Text.h"

using namespace chipdef;

namespace {

// Must equal the length of the "%18s  " entries built in GetFeatureInfo (18 + 2), or lines past
// the column's last entry would not line up with the first ones.
constexpr std::size_t kColumnWidth = 20;
constexpr int kCellWidth = 9;  // 8 characters and a border
constexpr int kMaxParts = 8;   // span parts B0 to B7

// Turns null into an empty string, because building a std::string from a null pointer is undefined
// behaviour.
std::string Text(const char* s) { return s ? s : ""; }

using platform::FormatText;

// A feature without a Product is passed on as null, which keeps it distinct from a Product that is
// an empty string.
bool ForProduct(const ChipDefBase& chip, const FeatureDef& f) {
    return chip.IsForProduct(f.Product ? f.Product->c_str() : nullptr);
}

// Features shown in a register's diagram and brief list.
bool InDiagram(const ChipDefBase& chip, const FeatureDef& f, uint32_t reg) {
    // Overlap features are left out so that they do not compete for bits with the features they
    // overlay, and spans because their bits are drawn through their parts. The register page
    // applies its own, wider test so that overlap features still get a page.
    return !f.Overlap && !f.Span && f.HasReg() && f.Reg == reg && f.HasMask() && ForProduct(chip, f) &&
           chip.IsFeatureListed(f);
}

// The parts of a span feature that exist, B0 first.
struct Part {
    std::string name;
    const FeatureDef* record;
    // Position of the part's lowest bit within the whole span value.
    int shift;
};

std::vector<Part> SpanParts(ChipDefBase& chip, const FeatureDef& f) {
    std::vector<Part> parts;
    // The shift grows by the width of each part found, so a missing part leaves no gap. With an
    // 8-bit B0, no B1 and a 3-bit B2, the shifts are 0 for B0 and 8 for B2.
    int shift = 0;
    for (int i = 0; i < kMaxParts; ++i) {
        std::string name = f.KeyName + "b" + std::to_string(i);
        const FeatureDef* part = chip.FindFeatureRecord(name.c_str());
        if (!part) continue;
        parts.push_back({name, part, shift});
        shift += MaskBitRange(part->Mask).width();
    }
    return parts;
}

// ---- the feature page ---------------------------------------------------------

class PageWriter {
public:
    // An empty column switches the left column off altogether; a column with at least one entry
    // indents every line.
    PageWriter(std::string& out, const char* prefix, const char* lineEnd, std::vector<std::string> column)
        : out_(out), prefix_(Text(prefix)), lineEnd_(Text(lineEnd)), column_(std::move(column)) {}

    // The line end is written before each line but the first. Line number i takes column entry i,
    // and once the entries run out, blanks of the same width keep the bodies aligned.
    void Line(const std::string& body) {
        if (lines_ > 0) out_ += lineEnd_;
        out_ += prefix_;
        if (!column_.empty()) {
            const std::size_t i = static_cast<std::size_t>(lines_);
            out_ += i < column_.size() ? column_[i] : std::string(kColumnWidth, ' ');
        }
        out_ += body;
        ++lines_;
    }

private:
    // Refers to the caller's string, which must outlive the writer; text is only appended to it.
    std::string& out_;
    std::string prefix_;
    std::string lineEnd_;
    std::vector<std::string> column_;
    int lines_ = 0;
};

// Splits `text` into lines of at most `width` characters: at a line feed,
// else at the last blank that fits (the blank is dropped), else at the width.
std::vector<std::string> WordWrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    // At width 0 the last branch below would advance by nothing and the loop would never end.
    if (width == 0) width = 1;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Line feeds are tested before the remaining length, since a short rest may still hold a
        // feed that has to break the line. An empty text gives no lines, and a feed at the very
        // end adds no empty line after it.
        const std::size_t feed = text.find('\n', pos);
        if (feed != std::string::npos && feed - pos <= width) {
            lines.push_back(text.substr(pos, feed - pos));
            pos = feed + 1;
            continue;
        }
        if (text.size() - pos <= width) {
            lines.push_back(text.substr(pos));
            break;
        }
        // The search starts one past the last character that fits, because a blank there is
        // dropped and takes no room. For "hello world" at width 5, the blank at 5 is found, giving
        // "hello" and "world".
        const std::size_t blank = text.rfind(' ', pos + width);
        if (blank != std::string::npos && blank >= pos) {
            lines.push_back(text.substr(pos, blank - pos));
            pos = blank + 1;
        } else {
            lines.push_back(text.substr(pos, width));
            pos += width;
        }
    }
    return lines;
}

// "expr" with the feature's OPs: "(" for Op2, parentheses around a span's
// expression for Op1, " op1" and ") op2".
std::string WithOps(const FeatureDef& f, const std::string& expression) {
    // The model's own Op texts are only placed, not evaluated. With both Ops a plain feature gives
    // "(x op1) op2" and a span "((x) op1) op2"; the inner pair is needed because a span's
    // expression can be a sum of parts.
    std::string s;
    if (f.Op2.present()) s += "(";
    if (f.Span && f.Op1.present()) s.append("(").append(expression).append(")");
    else s += expression;
    if (f.Op1.present()) s.append(" ").append(OpText(f.Op1));
    if (f.Op2.present()) s.append(") ").append(OpText(f.Op2));
    return s;
}

bool IsNumericType(int type) { return type == FT_NUMB || type == FT_ADDR || type == FT_FREQ; }

}  // namespace

// The feature's own text wins. Without one, a name ending in b or B and a digit is described
// through its parent, if that exists: "GAINb1" looks up "GAIN" and speaks of part B1. An unknown
// or null name, or one with neither source, gives an empty string.
std::string chipdef::GetFeatureDescription(ChipDefBase& chip, const char* name) {
    const FeatureDef* f = name ? chip.FindFeatureRecord(name) : nullptr;
    if (!f) return {};
    if (!f->Desc.empty()) return f->Desc;
    const std::string& k = f->KeyName;
    const std::size_t n = k.size();
    // At least three characters are required so that the parent name is not empty.
    if (n >= 3 && (k[n - 2] == 'b' || k[n - 2] == 'B') && k[n - 1] >= '0' && k[n - 1] <= '9') {
        const std::string parent = k.substr(0, n - 2);
        if (!chip.FindFeatureRecord(parent.c_str())) return {};
        const std::string part = std::string("B") + k[n - 1];
        return FormatText("These are partial bits (%s) of the %s.", part.c_str(),
                      Text(chip.GetFeatureTitle(parent.c_str(), TF_NAME)).c_str());
    }
    return {};
}

// Replaces the content of out with the feature's page; a null or unknown name leaves it empty. The
// value lines depend on the feature's type, and values of write-only features are left out for
// numbers, lists and booleans.
void chipdef::GetFeatureInfo(ChipDefBase& chip, const char* name, std::string& out, const char* linePrefix,
                    const char* lineEnd, bool withColumn, int columns) {
    out.clear();
    const FeatureDef* found = name ? chip.FindFeatureRecord(name) : nullptr;
    if (!found) return;
    const FeatureDef f = *found;  // a copy: lookups below may move the model's caches
    const std::string asked = name;

    std::vector<std::string> column;
    if (withColumn) {
        std::string first;
        // Tested before HasReg, since a span has no single bit range to show.
        if (f.Span) first = "Spans Registers";
        else if (f.HasReg()) first = Text(chip.GetFeatureTitle(name, TF_BITS));
        column.push_back(FormatText("%18s  ", first.c_str()));
        // Goes beside the second line of the page, whatever that line turns out to hold.
        if (f.Overlap) column.push_back(FormatText("%18s  ", "[overlap]"));
    }
    PageWriter page(out, linePrefix, lineEnd, std::move(column));

    // Title and description.
    page.Line(Text(chip.GetFeatureTitle(name, TF_NAME | TF_ACCESS)));
    // Room for the description after the left column, less one character: 80 columns leave 80 - 20
    // - 1 = 59 with the column and 79 without. Narrow settings that would give zero or less are
    // raised to 1 below.
    const int width = columns - (withColumn ? static_cast<int>(kColumnWidth) : 0) - 1;
    for (const std::string& line : WordWrap(GetFeatureDescription(chip, name), width > 0 ? static_cast<std::size_t>(width) : 1))
        page.Line(line);

    // Source expression and the expression of the current raw values.
    const int type = f.Type;
    const bool writeOnly = f.WriteOnly;
    // A span counts as register-backed because its value is read through its parts.
    const bool hasReg = f.HasReg() || f.Span;
    std::string source, rawSource;
    if (f.Span) {
        std::vector<Part> parts = SpanParts(chip, f);
        // Goes from the highest part down, so the sum reads like a number with its most
        // significant piece first. Raw values 3 at shift 8 and 12h at shift 0 give "3h<<8 + 12h".
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            std::string form = Text(chip.GetFeatureTitle(it->name.c_str(), TF_REG | TF_SHORT));
            if (it->shift) form += FormatText("<<%d", it->shift);
            if (!source.empty()) source += " + ";
            source += form;
            // A write-only part stays in the source expression, but has no value to read and so
            // drops out of the raw one.
            if (it->record->WriteOnly) continue;
            const uint32_t raw = chip.GetRawValue(it->name.c_str());
            std::string value = it->shift ? FormatText("%Xh<<%d", raw, it->shift) : FormatText("%Xh", raw);
            if (!rawSource.empty()) rawSource += " + ";
            rawSource += value;
        }
    } else if (IsNumericType(type) || type == FT_LIST || type == FT_BOOL) {
        source = Text(chip.GetFeatureTitle(name, TF_REG | TF_SHORT));
        if (f.HasReg() && !writeOnly) rawSource = FormatText("%Xh", chip.GetRawValue(name));
    }

    // Value lines.
    const char* n = asked.c_str();
    if (IsNumericType(type)) {
        page.Line(FormatText("  %s = ", n) + WithOps(f, source));
        // The line with raw numbers is written only when there are Ops to show at work; otherwise
        // the source line is followed directly by the value.
        if ((f.Op1.present() || f.Op2.present()) && hasReg && !writeOnly) page.Line(FormatText("  %s = ", n) + WithOps(f, rawSource));
        if (!writeOnly) {
            if (hasReg) page.Line(FormatText("  %s = %Xh (%s)", n, chip.GetValue(name), Text(chip.GetValueText(name, true)).c_str()));
            else page.Line(FormatText("  %s = %s", n, Text(chip.GetValueText(name, true)).c_str()));
        }
    } else if (type == FT_TEXT) {
        page.Line(FormatText("  %s = %s", n, source.c_str()));
        page.Line(FormatText("  %s = \"%s\"", n, Text(chip.GetValueText(name, true)).c_str()));
    } else if (type == FT_LIST || type == FT_BOOL) {
        page.Line(FormatText("  %s = %s", n, source.c_str()));
        if (!writeOnly)
            page.Line(FormatText("  %s = %Xh (%s)", n, chip.GetRawValue(name), Text(chip.GetValueText(name, true)).c_str()));
    } else if (type == FT_SEQU) {
        page.Line(FormatText("  %s = %s", n, Text(chip.GetValueText(name, true)).c_str()));
    }

    // Possible values of lists and booleans.
    if (type != FT_LIST && type != FT_BOOL) return;
    page.Line("Possible Values:");
    if (f.Values.empty()) {
        // Without a value table there is nothing to list, so one line shows the feature's current
        // value text.
        page.Line(FormatText("  0h = %s", Text(chip.GetValueText(name, true)).c_str()));
        return;
    }
    uint32_t from = 0, to = 0;
    // GetValueRange fills from and to for entry j and ends the loop by returning false. A single
    // value prints as "3h", a range as "4h-7h", and the text for its lowest value stands for the
    // whole range.
    for (int j = 0; chip.GetValueRange(name, j, from, to); ++j) {
        const std::string reserved = chip.IsValueReserved(name, j) ? " [RESERVED]" : "";
        const std::string index = from == to ? FormatText("%Xh", from) : FormatText("%Xh-%Xh", from, to);
        // An entry whose meaning differs by direction gets up to two lines. A direction is dropped
        // when either the value or the whole feature does not support it, so a write-only feature
        // shows just the ON WRITE line.
        if (chip.HasDirectionTexts(name, j)) {
            if (!chip.IsValueWriteOnly(name, j) && !f.WriteOnly)
                page.Line(FormatText("  %s [ON READ]  = %s", index.c_str(), Text(chip.FormatValue(name, from, true)).c_str()) +
                          reserved);
            if (!chip.IsValueReadOnly(name, j) && !f.ReadOnly)
                page.Line(FormatText("  %s [ON WRITE] = %s", index.c_str(), Text(chip.FormatValue(name, from, false)).c_str()) +
                          reserved);
        } else {
            page.Line(FormatText("  %s = %s", index.c_str(), Text(chip.FormatValue(name, from, true)).c_str()) + reserved);
        }
    }
}

// ---- the register page ----------------------------------------------------------

namespace {

// The owner of each bit of the register: its position in the feature table, or -1.
std::vector<int> BitOwners(const ChipDefBase& chip, uint32_t reg, int bitWidth) {
    std::vector<int> owners(static_cast<std::size_t>(bitWidth), -1);
    const std::size_t count = chip.GetFeatureCount();
    for (int bit = 0; bit < bitWidth; ++bit) {
        // The first matching feature in table order owns the bit, which gives each bit at most one
        // owner even if masks collide. The shift by bit needs bitWidth to be 32 or less.
        for (std::size_t i = 0; i < count; ++i) {
            const FeatureDef& f = chip.GetFeatureRecord(i);
            if (InDiagram(chip, f, reg) && (f.Mask & (1u << bit))) {
                owners[static_cast<std::size_t>(bit)] = static_cast<int>(i);
                break;
            }
        }
    }
    return owners;
}

// Cuts or pads with blanks to exactly width characters, so the borders of the diagram stay in
// line.
std::string Fit(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

// Draws rows from the highest bit down, each with two lines for names and one for bit numbers,
// which is also the top border of the next row. The result starts with newLine and does not end
// with one. The caller passes a bitWidth of 8, 16 or 32.
std::string BitDiagram(ChipDefBase& chip, uint32_t reg, int bitWidth, int columns, const std::string& newLine) {
    // One character is kept for the leftmost border, then the count is rounded down to whole
    // bytes, with 8 as the minimum. At 80 columns, 79 / 9 = 8 bits fit, so a 16-bit register takes
    // two rows: 15 to 8 and 7 to 0.
    int perRow = (columns - 1) / kCellWidth;
    perRow -= perRow % 8;
    if (perRow < 8) perRow = 8;
    const int rows = perRow < bitWidth ? bitWidth / perRow : 1;
    const int bitsPerRow = bitWidth / rows;
    const std::vector<int> owners = BitOwners(chip, reg, bitWidth);
    // Bits outside the register count as unowned, so the neighbour tests at the row ends need no
    // range checks of their own.
    auto owner = [&](int bit) { return bit >= 0 && bit < bitWidth ? owners[static_cast<std::size_t>(bit)] : -1; };

    std::string s = newLine + "+";
    for (int i = 0; i < bitsPerRow; ++i) s += "--------+";
    for (int row = 0; row < rows; ++row) {
        const int top = bitWidth - 1 - row * bitsPerRow;
        const int bottom = top - bitsPerRow + 1;
        // True when the feature owning this row's top bit also owns the bit above it, at the end
        // of the previous row. The row then opens with ":" instead of "|", and the name is not
        // repeated.
        const bool continued = owner(top) >= 0 && owner(top + 1) == owner(top) && top + 1 < bitWidth;
        std::string names = continued ? ":" : "|";
        std::string more = names;
        std::string numbers = "+";
        for (int bit = top; bit >= bottom;) {
            const int o = owner(bit);
            int k = 1;
            if (o >= 0)
                while (bit - k >= bottom && owner(bit - k) == o) ++k;
            const int low = bit - k + 1;
            if (o < 0) {
                names += "::::::::|";
                more += "::::::::|";
            } else {
                const FeatureDef& f = chip.GetFeatureRecord(static_cast<std::size_t>(o));
                // The borders between merged cells become part of the box: three bits give 3 * 9 -
                // 1 = 26 characters.
                const std::size_t width = static_cast<std::size_t>(k * kCellWidth - 1);
                std::string label;
                if (!(bit == top && continued)) label = chip.IsFeatureReserved(f.KeyName.c_str()) ? "RESERVED" : f.KeyName;
                std::string first = label, rest;
                if (label.size() > width) {
                    // A label too long for its box goes on in the second line, split at CapitalAt
                    // when that lies inside the name, else where the box is full. In a one-bit
                    // box, a 10-character name with CapitalAt 4 splits into 4 and 6 characters,
                    // without it into 8 and 2. "RESERVED" has 8 characters and fits even the
                    // smallest box.
                    std::size_t split = f.CapitalAt >= 0 && static_cast<std::size_t>(f.CapitalAt) < label.size() &&
                                                !chip.IsFeatureReserved(f.KeyName.c_str())
                                            ? static_cast<std::size_t>(f.CapitalAt)
                                            : width;
                    first = label.substr(0, split);
                    rest = label.substr(split);
                }
                // The matching mark to the ":" that opens the next row: the feature goes on below
                // this row's lowest bit.
                const char* border = (low == bottom && owner(low - 1) == o) ? ":" : "|";
                names += Fit(first, width) + border;
                more += Fit(rest, width) + border;
            }
            // Bit numbers are written for each bit, even inside a merged box. Two-digit numbers
            // get one dash less, so both forms fill 9 characters.
            for (int b = bit; b >= low; --b) numbers += FormatText(b < 10 ? "----%d---+" : "---%d---+", b);
            bit = low - 1;
        }
        s += newLine + names + newLine + more + newLine + numbers;
    }
    return s;
}

}  // namespace

// FindRegister turns index into a table position and the register number reg, which the feature
// tests use from then on. If nothing is found, a message is appended to out; otherwise out is
// cleared and filled.
void chipdef::GetRegisterInfo(ChipDefBase& chip, uint32_t index, std::string& out, bool useHclList, const char* linePrefix,
                     const char* lineEnd, int columns, bool brief) {
    int position = -1;
    uint32_t reg = index;
    if (!chip.FindRegister(index, useHclList, position, reg)) {
        out += FormatText("REG[%0*Xh] does not exist for this chip.", chip.GetIndexWidth(), index);
        return;
    }
    out.clear();
    const RegisterDef r = chip.GetRegisterRecord(static_cast<std::size_t>(position));
    const std::string prefix = Text(linePrefix);
    // Starts a new prefixed line. Feature pages carry their own prefix, so they are joined with
    // newLine plus a bare line end, which leaves one line holding only the prefix between them.
    const std::string newLine = Text(lineEnd) + prefix;
    const std::size_t count = chip.GetFeatureCount();

    if (brief) {
        out += prefix + Text(chip.GetRegisterTitle(reg, false, TF_REG | TF_NAME | TF_ACCESS | TF_SHORT));
        for (std::size_t i = 0; i < count; ++i) {
            const FeatureDef& f = chip.GetFeatureRecord(i);
            if (!InDiagram(chip, f, reg)) continue;
            // The key and the flag are copied first, because f refers into the model and the title
            // and value calls below may move its caches.
            const std::string key = f.KeyName;
            const bool writeOnly = f.WriteOnly;
            out += newLine + FormatText("%*s %s", 10, Text(chip.GetFeatureTitle(key.c_str(), TF_BITS | TF_SHORT)).c_str(),
                                    Text(chip.GetFeatureTitle(key.c_str(), TF_NAME | TF_ACCESS | TF_SHORT)).c_str());
            if (!writeOnly) out += " = " + Text(chip.GetValueText(key.c_str(), true));
        }
        return;
    }

    // Number of hex digits, used to pad default and current values alike.
    const int digits = chip.GetValueWidth(reg, false);
    out += prefix + Text(chip.GetRegisterTitle(reg, false, TF_REG | TF_NAME | TF_ACCESS));
    int listed = -1;
    if (r.WriteOnly) {
        out += newLine + "Default=N/A";
    } else if (r.FakeReg) {
        // A pseudo register (a delay, the end marker) lives only in the
        // configuration's register list; the chip has nothing at its index.
        if (chip.FindListEntry(reg, listed, false))
            out += newLine + FormatText("Default=%0*Xh Current=%0*Xh", digits, r.Default, digits,
                                    static_cast<unsigned>(chip.GetListValue(listed)));
        else
            out += newLine + FormatText("Default=%0*Xh", digits, r.Default);
    } else {
        // The read gets the caller's index together with useHclList, the same pair FindRegister
        // resolved, and not the resolved reg.
        out += newLine + FormatText("Default=%0*Xh Current=%0*Xh", digits, r.Default, digits,
                                chip.ReadRegister(index, useHclList));
    }
    int bitWidth = static_cast<int>(r.BitWidth);
    // The diagram's row arithmetic and bit masks rely on one of these three widths; other values
    // are drawn as 16 bits.
    if (bitWidth != 8 && bitWidth != 16 && bitWidth != 32) bitWidth = 16;
    out += BitDiagram(chip, reg, bitWidth, columns, newLine);

    for (std::size_t i = 0; i < count; ++i) {
        const FeatureDef& f = chip.GetFeatureRecord(i);
        // Unlike the diagram, this lets overlap features through, so they get their pages. Spans
        // are skipped here because they follow one of their parts.
        if (f.Span || !f.HasReg() || f.Reg != reg || !f.HasMask() || !ForProduct(chip, f) || !chip.IsFeatureListed(f))
            continue;
        const std::string key = f.KeyName;
        std::string page;
        // GetFeatureInfo clears page on each call, so the same string can serve the part and then
        // its span.
        GetFeatureInfo(chip, key.c_str(), page, linePrefix, lineEnd, true, columns);
        out += newLine + Text(lineEnd) + page;

        // The span's page follows its highest existing part.
        const std::size_t n = key.size();
        if (n < 3 || key[n - 2] != 'b' || key[n - 1] < '0' || key[n - 1] > '9') continue;
        const std::string parentName = key.substr(0, n - 2);
        const FeatureDef* parent = chip.FindFeatureRecord(parentName.c_str());
        if (!parent || !parent->Span) continue;
        const std::vector<Part> parts = SpanParts(chip, *parent);
        // Only the last existing part brings in the span's page, so it appears once: with parts b0
        // and b1 it follows b1. If b1 belongs to another register, the span's page appears with
        // that register instead.
        if (parts.empty() || parts.back().name != key) continue;
        GetFeatureInfo(chip, parentName.c_str(), page, linePrefix, lineEnd, true, columns);
        out += newLine + Text(lineEnd) + page;
    }
}

// Returns string literals, which the caller must not free; an unknown type gives an empty string,
// not null.
const char* chipdef::FeatureTypeWord(int type) {
    switch (type) {
        case FT_NUMB: return "NUMB";
        case FT_ADDR: return "ADDR";
        case FT_FREQ: return "FREQ";
        case FT_TEXT: return "TEXT";
        case FT_LIST: return "LIST";
        case FT_BOOL: return "BOOL";
        case FT_SEQU: return "SEQU";
        default: return "";
    }
}
