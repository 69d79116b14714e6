// The CHIPDEF loader: two passes of expat over the document's lines. The
// first pass counts the elements that become table rows, the second fills the
// tables, which never grow while loading.
#include <expat.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chipdef/ChipDefBase.h"
#include "chipdef/ChipDefCheck.h"
#include "platform/Text.h"

using namespace chipdef;

namespace {

// Filled by CountStart in the first pass and turned into table capacities before the second.
struct Counts {
    long products = 0, categories = 0, registers = 0, features = 0;
};

// hex: digits 0-9, A-F, a-f; "_" skipped; ends at the first other character.
uint32_t ReadHex(const char* s) {
    // "1_FFh" reads as 1FFh, and "0x10" reads as 0 because the scan stops at the x. Beyond eight
    // digits the leading ones are shifted out. Null and text without digits give 0.
    uint32_t v = 0;
    if (!s) return 0;
    for (; *s; ++s) {
        char c = *s;
        if (c == '_') continue;
        const int d = platform::HexDigitValue(c);
        if (d < 0) break;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    return v;
}

// dec: digits, "_" skipped, ends at the first other character.
uint32_t ReadDec(const char* s) {
    // "1_024" reads as 1024. There is no sign, and a number too large for 32 bits wraps around.
    uint32_t v = 0;
    if (!s) return 0;
    for (; *s; ++s) {
        if (*s == '_') continue;
        if (*s < '0' || *s > '9') break;
        v = v * 10 + static_cast<uint32_t>(*s - '0');
    }
    return v;
}

// The first character is the operator and the rest its operand, so "*16" gives '*' and 16. The
// operand is decimal, unlike MIN, MAX and STEP, where "16" means 22. Null or empty text gives a
// default FeatureOp.
FeatureOp ReadOp(const char* s) {
    FeatureOp op;
    if (!s || !*s) return op;
    op.op = *s;
    op.n = ReadDec(s + 1);
    return op;
}

using platform::EqualNoCase;

// The match is exact and in lower case. An unknown word gives 0, which StartFeature reports as an
// unknown TYPE.
int TypeOf(const char* s) {
    static const struct {
        const char* word;
        int type;
    } kTypes[] = {{"numb", FT_NUMB}, {"addr", FT_ADDR}, {"freq", FT_FREQ}, {"text", FT_TEXT},
                  {"list", FT_LIST}, {"bool", FT_BOOL}, {"sequ", FT_SEQU}};
    for (const auto& t : kTypes)
        if (std::strcmp(s, t.word) == 0) return t.type;
    return 0;
}

// ---- FEATURE attributes ---------------------------------------------------

// What the attribute rules of one FEATURE element work on.
struct FeatureAttributes {
    // Both references point at data owned by StartFeature's caller side: the row being built and
    // the live feature table. This object must therefore not outlive that call.
    FeatureDef& f;
    const std::vector<FeatureDef>& earlier;   // the features defined before it
    std::function<int(uint32_t)> valueWidth;  // hex digits of a register's value
    bool radixLocked = false;                 // TYPE="addr" fixes the radix at 16
    std::string badKeyName;                   // a KEYNAME that is not letters and digits
};

using FeatureAttributeRule = void (*)(FeatureAttributes& a, const char* value);

// KEYNAME: lower-cased, with the position of its first capital kept; the
// name "reserved" makes a reserved filler (named later after its bits).
void FeatureKeyName(FeatureAttributes& a, const char* value) {
    FeatureDef& f = a.f;
    // If RESERVED came earlier in the element, this branch is skipped and the literal name
    // "reserved" is stored; StartFeature exempts that name from its duplicate check.
    if (platform::EqualNoCase(value, "reserved") && !f.Reserved) {
        f.Reserved = "all";
        f.KeyName.clear();
        return;
    }
    f.KeyName.clear();
    // 1000 means "no capital seen". "panelWidth" is stored as "panelwidth" with CapitalAt 5, which
    // the register diagram uses to break long names.
    f.CapitalAt = 1000;
    for (int i = 0; value[i]; ++i) {
        char c = value[i];
        if (c >= 'A' && c <= 'Z') {
            if (f.CapitalAt == 1000) f.CapitalAt = i;
            f.KeyName += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            f.KeyName += c;
        } else {
            // The built-in document has none; a name with such a
            // character could never be typed as a token.
            CHIPDEF_CHECK_TEXT(false, "KEYNAME consists of letters and digits");
            // The rules cannot record errors themselves, so the full name is handed back for
            // StartFeature to report. The characters before the bad one stay as the name: "lcd-on"
            // becomes "lcd".
            a.badKeyName = value;
            break;
        }
    }
}

void FeatureType(FeatureAttributes& a, const char* value) {
    a.f.Type = TypeOf(value);
    // Setting the radix and locking it makes the attribute order irrelevant: an earlier RADIX is
    // overwritten here and a later one is ignored.
    if (a.f.Type == FT_ADDR) {
        a.f.Radix = 16;
        a.radixLocked = true;
    }
}

void FeatureRadix(FeatureAttributes& a, const char* value) {
    if (a.radixLocked) return;
    // An unknown word leaves the radix as it was.
    if (std::strcmp(value, "bin") == 0) a.f.Radix = 2;
    else if (std::strcmp(value, "dec") == 0) a.f.Radix = 10;
    else if (std::strcmp(value, "hex") == 0) a.f.Radix = 16;
}

void FeatureOffsetOf(FeatureAttributes& a, const char* value) {
    if (std::strcmp(value, "sys") == 0) a.f.OffsetOf = OFFSET_SYS;
    else if (std::strcmp(value, "base") == 0) a.f.OffsetOf = OFFSET_BASE;
    else if (std::strcmp(value, "disp") == 0) a.f.OffsetOf = OFFSET_DISP;
}

void FeatureReg(FeatureAttributes& a, const char* value) {
    // A span has no register of its own; its bits come from the part features named with b0, b1
    // and so on.
    if (std::strcmp(value, "span") == 0) a.f.Span = true;
    else a.f.Reg = ReadHex(value);
}

// INDEXOF: the feature is reached through the index register pair
// <name>ADDR / <name>DATA defined before it; REG (given before INDEXOF)
// sets the width of the index mask.
void FeatureIndexOf(FeatureAttributes& a, const char* value) {
    FeatureDef& f = a.f;
    f.Indexed = true;
    f.IndexOf = value;
    std::string addrName = f.IndexOf + "ADDR";
    std::string dataName = f.IndexOf + "DATA";
    for (const FeatureDef& other : a.earlier) {
        // The comparison must ignore case, because stored names are in lower case while the
        // suffixes are capitals. The scan does not stop at a match, so the last one counts;
        // without a match the register field keeps its previous value.
        if (platform::EqualNoCase(other.KeyName, addrName)) f.IndexAddrReg = other.Reg;
        if (platform::EqualNoCase(other.KeyName, dataName)) f.IndexDataReg = other.Reg;
    }
    int w = a.valueWidth(f.Reg);
    // Four bits per hex digit: a width of 2 gives FFh and a width of 4 gives FFFFh. From 8 digits
    // on the full mask is used directly.
    f.IndexMask = w >= 8 ? 0xFFFFFFFFu : static_cast<uint32_t>((uint64_t{1} << (4 * w)) - 1);
}

void FeatureAccess(FeatureAttributes& a, const char* value) {
    // Both flags are set from the same value, so they can never be true together, and any other
    // word clears both.
    a.f.ReadOnly = std::strcmp(value, "ro") == 0;
    a.f.WriteOnly = std::strcmp(value, "wo") == 0;
}

// One rule per attribute name; attributes not listed are ignored.
const struct {
    const char* name;
    FeatureAttributeRule apply;
} kFeatureAttributes[] = {
    {"KEYNAME", FeatureKeyName},
    {"NAME", [](FeatureAttributes& a, const char* v) { a.f.Name = v; }},
    {"FULLNAME", [](FeatureAttributes& a, const char* v) { a.f.Name = v; }},
    {"DESC", [](FeatureAttributes& a, const char* v) { a.f.Desc = v; }},
    {"UNIT", [](FeatureAttributes& a, const char* v) { a.f.Unit = v; }},
    {"TYPE", FeatureType},
    {"MIN",
     [](FeatureAttributes& a, const char* v) {
         a.f.Min = ReadHex(v);
         // Needed because 0 is a valid MIN; the flag stops CompleteNumericLimits from replacing
         // it.
         a.f.HasMin = true;
     }},
    {"MAX",
     [](FeatureAttributes& a, const char* v) {
         a.f.Max = ReadHex(v);
         a.f.HasMax = true;
     }},
    {"OP1", [](FeatureAttributes& a, const char* v) { a.f.Op1 = ReadOp(v); }},
    {"OP2", [](FeatureAttributes& a, const char* v) { a.f.Op2 = ReadOp(v); }},
    {"STEP", [](FeatureAttributes& a, const char* v) { a.f.Step = ReadHex(v); }},
    {"RADIX", FeatureRadix},
    {"INVERTED", [](FeatureAttributes& a, const char*) { a.f.Inverted = true; }},
    {"OFFSETOF", FeatureOffsetOf},
    {"REG", FeatureReg},
    {"MASK", [](FeatureAttributes& a, const char* v) { a.f.Mask = ReadHex(v); }},
    {"REGEND", [](FeatureAttributes& a, const char* v) { a.f.RegEnd = ReadHex(v); }},
    {"REGSTEP", [](FeatureAttributes& a, const char* v) { a.f.RegStep = ReadHex(v); }},
    {"INDEXOF", FeatureIndexOf},
    {"NEEDCODE", [](FeatureAttributes& a, const char*) { a.f.NeedCode = true; }},
    {"ACCESS", FeatureAccess},
    {"OVERLAP", [](FeatureAttributes& a, const char*) { a.f.Overlap = true; }},
    {"REDRAWPATTERN", [](FeatureAttributes& a, const char*) { a.f.RedrawPattern = true; }},
    {"RESERVED", [](FeatureAttributes& a, const char* v) { if (!a.f.Reserved) a.f.Reserved = v; }},
    {"PRODUCT", [](FeatureAttributes& a, const char* v) { a.f.Product = v; }},
    {"INFLUENCES", [](FeatureAttributes& a, const char* v) { a.f.Influences = v; }},
};

void ApplyFeatureAttribute(FeatureAttributes& a, const char* name, const char* value) {
    for (const auto& rule : kFeatureAttributes)
        if (std::strcmp(name, rule.name) == 0) return rule.apply(a, value);
}

// A reserved filler without KEYNAME is named after the bits it covers.
void NameReservedFiller(FeatureDef& f) {
    // Must run after the last attribute, since the name depends on REG and MASK, which may follow
    // KEYNAME. Register 28h with mask F0h gives "rsvd28b7to4", and with mask 08h "rsvd28b3".
    if (!f.KeyName.empty() || !f.Reserved) return;
    BitRange r = MaskBitRange(f.Mask);
    char generated[64];
    if (r.hi == r.lo)
        std::snprintf(generated, sizeof generated, "rsvd%Xb%d", static_cast<unsigned>(f.Reg), r.lo);
    else
        std::snprintf(generated, sizeof generated, "rsvd%Xb%dto%d", static_cast<unsigned>(f.Reg), r.hi, r.lo);
    f.KeyName = generated;
    // Set regardless of any TYPE given, so a filler passes the type check and gets numeric limits.
    f.Type = FT_NUMB;
}

// Numeric features without MIN or MAX: the display values of 0 and of the
// whole mask (no mask: any 32-bit value).
void CompleteNumericLimits(FeatureDef& f) {
    if (f.Type != FT_NUMB && f.Type != FT_ADDR && f.Type != FT_FREQ) return;
    // OP1 is applied before OP2, in the order in which the feature page prints them.
    if (!f.HasMin) f.Min = OpForward(f.Op2, OpForward(f.Op1, 0));
    if (!f.HasMax) {
        if (!f.HasMask()) {
            f.Max = 0xFFFFFFFFu;
        } else {
            BitRange r = MaskBitRange(f.Mask);
            // The mask is moved down to bit 0 first, so F0h counts as 0Fh. A negative lo means
            // that no bit is set; shifting by it would be undefined.
            uint32_t m = r.lo < 0 ? 0 : f.Mask >> r.lo;
            f.Max = OpForward(f.Op2, OpForward(f.Op1, m));
        }
    }
}

// A bool feature has the two values False and True (swapped when INVERTED).
void AddBoolValues(FeatureDef& f) {
    // EndFeature fills the value table of list features alone, so the pair made here survives the
    // end tag.
    if (f.Type != FT_BOOL) return;
    FeatureValueDef no, yes;
    no.Index = no.ToIndex = 0;
    yes.Index = yes.ToIndex = 1;
    // The index is the raw bit: when INVERTED, a raw 0 reads "True".
    no.Value = f.Inverted ? "True" : "False";
    yes.Value = f.Inverted ? "False" : "True";
    f.Values = {no, yes};
    f.NumValues = 2;
}

}  // namespace

void ChipDefBase::RecordError(const char* format, ...) {
    // The buffer is created at the first error, so a definition without errors leaves the pointer
    // null.
    if (!m_ErrDiagnoseBuf) {
        m_ErrDiagnoseBuf = std::make_unique<char[]>(kErrDiagnoseSize);
        m_ErrDiagnoseBuf[0] = '\0';
    }
    std::size_t used = std::strlen(m_ErrDiagnoseBuf.get());
    // Keeps 256 characters in reserve for the expanded arguments. Once the buffer is nearly full,
    // further messages are dropped whole, so the text never ends in half a message for lack of
    // room.
    if (std::strlen(format) + used + 256 > kErrDiagnoseSize - 1) return;
    char message[kErrDiagnoseSize];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (n < 0) return;
    std::size_t len = std::strlen(message);
    // The actual length is checked again, since long arguments can need more than the reserve. The
    // copy below includes the terminating zero, which the next call's strlen relies on.
    if (used + len > kErrDiagnoseSize - 1) return;
    std::memcpy(m_ErrDiagnoseBuf.get() + used, message, len + 1);
}

void ChipDefBase::LoadDefinition(const char* const* lines, std::size_t count) {
    LoadDefinitionWith(lines, count, Capacities{});
}

void ChipDefBase::LoadDefinitionWith(const char* const* lines, std::size_t count, const Capacities& caps) {
    // Loads once: if products, registers or features are already there, the call changes nothing.
    if (!m_Products.empty() || !m_Registers.empty() || !m_Features.empty()) return;
    // With a null array neither pass parses anything, and the tables stay empty.
    if (!lines) count = 0;

    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return;

    // Pass 1: count the rows of each table.
    Counts counts;
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(parser, &ChipDefBase::CountStart, nullptr);
    // Lines are fed as successive pieces of one document. The parser keeps its state between
    // calls, so an element may run over several lines; the last argument marks the final piece.
    for (std::size_t i = 0; i < count; ++i) {
        const char* line = lines[i] ? lines[i] : "";
        XML_Parse(parser, line, static_cast<int>(std::strlen(line)), i + 1 == count);
    }

    // A capacity of 0 or more overrides the count, and a negative one means "as many as counted".
    auto capacity = [](long given, long counted) {
        return static_cast<std::size_t>(given >= 0 ? given : counted);
    };
    m_ProductCapacity = capacity(caps.products, counts.products);
    m_CategoryCapacity = capacity(caps.categories, counts.categories);
    m_RegisterCapacity = capacity(caps.registers, counts.registers);
    m_FeatureCapacity = capacity(caps.features, counts.features);
    // With the space reserved and the Start methods refusing rows beyond the capacity, push_back
    // never moves a table, so references to earlier rows stay valid during the load.
    m_Products.reserve(m_ProductCapacity);
    m_Categories.reserve(m_CategoryCapacity);
    m_Registers.reserve(m_RegisterCapacity);
    m_Features.reserve(m_FeatureCapacity);
    m_TempFValues.clear();
    m_TempFValues.reserve(kMaxFeatureValues);
    m_FeatureOpen = false;
    m_OpenFeature = -1;

    // Pass 2: fill the tables.
    XML_ParserReset(parser, nullptr);
    // The reset drops the handlers along with the parse state, so the user data and handlers are
    // set anew; the callbacks now receive this object and no longer the counts.
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &ChipDefBase::FillStart, &ChipDefBase::FillEnd);
    for (std::size_t i = 0; i < count; ++i) {
        const char* line = lines[i] ? lines[i] : "";
        XML_Parse(parser, line, static_cast<int>(std::strlen(line)), i + 1 == count);
    }

    m_TempFValues.clear();
    // Gives back the scratch space for kMaxFeatureValues entries, which is of no use after
    // loading.
    m_TempFValues.shrink_to_fit();
    m_FeatureOpen = false;
    m_OpenFeature = -1;
    XML_ParserFree(parser);
}

// Counts by exact element name, so REGISTERS does not add to the registers. Nested FEATURE
// elements count too, as each takes a row.
void ChipDefBase::CountStart(void* user, const char* element, const char**) {
    auto* counts = static_cast<Counts*>(user);
    if (std::strcmp(element, "PRODUCT") == 0) ++counts->products;
    else if (std::strcmp(element, "CATEGORY") == 0) ++counts->categories;
    else if (std::strcmp(element, "REGISTER") == 0) ++counts->registers;
    else if (std::strcmp(element, "FEATURE") == 0) ++counts->features;
}

// Bridges expat's C callback to the object; elements with other names are skipped.
void ChipDefBase::FillStart(void* user, const char* element, const char** attributes) {
    auto* self = static_cast<ChipDefBase*>(user);
    if (std::strcmp(element, "PRODUCT") == 0) self->StartProduct(attributes);
    else if (std::strcmp(element, "CATEGORY") == 0) self->StartCategory(attributes);
    else if (std::strcmp(element, "REGISTERS") == 0) self->StartRegisters(attributes);
    else if (std::strcmp(element, "REGISTER") == 0) self->StartRegister(attributes);
    else if (std::strcmp(element, "FEATURE") == 0) self->StartFeature(attributes);
    else if (std::strcmp(element, "FEATUREVALUE") == 0) self->StartFeatureValue(attributes);
}

// A feature is the one element that needs its end tag, because its values arrive as child elements
// and are stored when it closes.
void ChipDefBase::FillEnd(void* user, const char* element) {
    auto* self = static_cast<ChipDefBase*>(user);
    if (std::strcmp(element, "FEATURE") == 0) self->EndFeature();
}

void ChipDefBase::StartProduct(const char** attributes) {
    if (m_Products.size() >= m_ProductCapacity) {
        RecordError("CHIPDEF ERROR: Number of PRODUCTs exceeded maximum of %ld.\n", static_cast<long>(m_ProductCapacity));
        return;
    }
    ProductDef p;
    // Expat passes names and values in turn and ends the array with a null name, hence the step of
    // 2.
    for (const char** a = attributes; a[0]; a += 2) {
        const char* name = a[0];
        const char* value = a[1];
        if (std::strcmp(name, "KEYNAME") == 0) p.KeyName = value;
        else if (std::strcmp(name, "PREFIX") == 0) p.Prefix = value;
        else if (std::strcmp(name, "NAME") == 0) p.Name = value;
        else if (std::strcmp(name, "SUFFIX") == 0) p.Suffix = value;
        else if (std::strcmp(name, "DESC") == 0) p.Desc = value;
        else if (std::strcmp(name, "VARIANTOF") == 0) p.VariantOf = value;
        else if (std::strcmp(name, "SPEC") == 0) p.DataSheet = value;
    }
    // The number in the message counts from 0, so the first product is reported as the 0th.
    long n = static_cast<long>(m_Products.size());
    // The chain reports the first gap it finds, and the product is stored all the same.
    if (p.KeyName.empty()) RecordError("CHIPDEF ERROR: %ldth PRODUCT doesn't have a KEYNAME.\n", n);
    else if (p.Name.empty()) RecordError("CHIPDEF ERROR: %s PRODUCT does not have a NAME.\n", p.KeyName.c_str());
    else if (p.Desc.empty()) RecordError("CHIPDEF ERROR: %s PRODUCT does not have a DESC.\n", p.KeyName.c_str());
    m_Products.push_back(std::move(p));
}

void ChipDefBase::StartCategory(const char** attributes) {
    if (m_Categories.size() >= m_CategoryCapacity) {
        RecordError("CHIPDEF ERROR: Number of CATEGORYs exceeded maximum of %ld.\n",
                    static_cast<long>(m_CategoryCapacity));
        return;
    }
    CategoryDef c;
    for (const char** a = attributes; a[0]; a += 2) {
        if (std::strcmp(a[0], "KEYNAME") == 0) c.KeyName = a[1];
        else if (std::strcmp(a[0], "NAME") == 0) c.Name = a[1];
        else if (std::strcmp(a[0], "RESERVED") == 0) c.Reserved = a[1];
        else if (std::strcmp(a[0], "PRODUCT") == 0) c.Product = a[1];
    }
    long n = static_cast<long>(m_Categories.size());
    if (c.KeyName.empty()) RecordError("CHIPDEF ERROR: %ldth CATEGORY doesn't have a KEYNAME.\n", n);
    else if (c.Name.empty()) RecordError("CHIPDEF ERROR: %s CATEGORY does not have a NAME.\n", c.KeyName.c_str());
    m_Categories.push_back(std::move(c));
}

void ChipDefBase::StartRegisters(const char** attributes) {
    // Back to 4 digits first, so a missing attribute does not inherit an earlier value. This
    // element must come before the REGISTER elements, which take their default bit width from
    // m_ValueWidth.
    m_IndexWidth = 4;
    m_ValueWidth = 4;
    for (const char** a = attributes; a[0]; a += 2) {
        if (std::strcmp(a[0], "DEFAULTINDEXWIDTH") == 0) m_IndexWidth = static_cast<int>(ReadDec(a[1]));
        else if (std::strcmp(a[0], "DEFAULTVALUEWIDTH") == 0) m_ValueWidth = static_cast<int>(ReadDec(a[1]));
    }
    // A width the formats could not use would only garble every register text.
    if (m_IndexWidth < 1 || m_IndexWidth > 8) m_IndexWidth = 4;
    if (m_ValueWidth < 1 || m_ValueWidth > 8) m_ValueWidth = 4;
}

void ChipDefBase::StartRegister(const char** attributes) {
    if (m_Registers.size() >= m_RegisterCapacity) {
        RecordError("CHIPDEF ERROR: Number of REGISTERs exceeded maximum of %ld.\n",
                    static_cast<long>(m_RegisterCapacity));
        return;
    }
    RegisterDef r;
    // Four bits per hex digit, so a value width of 4 makes 16 bits. Set before the attributes are
    // read so that BITWIDTH can override it; BITWIDTH is decimal, while REG and DEFAULT are hex.
    r.BitWidth = static_cast<uint32_t>(4 * m_ValueWidth);
    bool hasLexName = false, hasName = false;
    for (const char** a = attributes; a[0]; a += 2) {
        const char* name = a[0];
        const char* value = a[1];
        if (std::strcmp(name, "LEXNAME") == 0 || std::strcmp(name, "KEYNAME") == 0) {
            r.LexName = value;
            hasLexName = true;
        } else if (std::strcmp(name, "NAME") == 0 || std::strcmp(name, "FULLNAME") == 0) {
            r.Name = value;
            hasName = true;
        } else if (std::strcmp(name, "DESC") == 0) r.Desc = value;
        else if (std::strcmp(name, "REG") == 0) r.Reg = ReadHex(value);
        else if (std::strcmp(name, "REGEND") == 0) r.RegEnd = ReadHex(value);
        else if (std::strcmp(name, "REGSTEP") == 0) r.RegStep = ReadHex(value);
        else if (std::strcmp(name, "BITWIDTH") == 0) r.BitWidth = ReadDec(value);
        else if (std::strcmp(name, "DEFAULT") == 0) r.Default = ReadHex(value);
        else if (std::strcmp(name, "FAKEREG") == 0) r.FakeReg = true;
        else if (std::strcmp(name, "ACCESS") == 0) {
            r.ReadOnly = std::strcmp(value, "ro") == 0;
            r.WriteOnly = std::strcmp(value, "wo") == 0;
        } else if (std::strcmp(name, "SAFETEST") == 0) r.SafeTest = true;
        else if (std::strcmp(name, "CATEGORY") == 0) r.Category = value;
        else if (std::strcmp(name, "RESERVED") == 0) r.Reserved = value;
        else if (std::strcmp(name, "PRODUCT") == 0) r.Product = value;
    }
    long n = static_cast<long>(m_Registers.size());
    if (!hasLexName || r.LexName.empty()) RecordError("CHIPDEF ERROR: %ldth REGISTER doesn't have a KEYNAME.\n", n);
    else if (!hasName || r.Name.empty())
        RecordError("CHIPDEF ERROR: %s REGISTER does not have a NAME.\n", r.LexName.c_str());
    // A REGEND of 0 counts as not given, and the range is then the single register REG.
    if (r.RegEnd == 0) r.RegEnd = r.Reg;
    // Only 8, 16 and 32 bits can be read and written.
    if (r.BitWidth != 8 && r.BitWidth != 16 && r.BitWidth != 32)
        RecordError("CHIPDEF ERROR: REG[%04lX] is not assigned a proper BITWIDTH.\n", static_cast<unsigned long>(r.Reg));
    if (!r.FakeReg) {
        // Compared with the last real register: pseudo registers stand outside the order.
        const RegisterDef* previous = nullptr;
        // Rows are appended in document order, so the nearest real one from the back is the one to
        // compare with. A repeat further back shows up as a sorting error: 10h, 20h, 10h is
        // reported as not ascending.
        for (auto it = m_Registers.rbegin(); it != m_Registers.rend(); ++it)
            if (!it->FakeReg) {
                previous = &*it;
                break;
            }
        if (previous) {
            if (r.Reg == previous->Reg)
                RecordError("CHIPDEF ERROR: REG[%04lX] is defined twice.\n", static_cast<unsigned long>(r.Reg));
            else if (r.Reg < previous->Reg)
                RecordError("CHIPDEF ERROR: REG[%04lX] is not sorted in an ascending order.\n",
                            static_cast<unsigned long>(r.Reg));
        }
    }
    m_Registers.push_back(std::move(r));
}

void ChipDefBase::StartFeature(const char** attributes) {
    if (m_Features.size() >= m_FeatureCapacity) {
        RecordError("CHIPDEF ERROR: Number of FEATUREs exceeded maximum of %ld.\n", static_cast<long>(m_FeatureCapacity));
        // No row is open for this element, so its FEATUREVALUE children are ignored and its end
        // tag stores nothing.
        m_OpenFeature = -1;
        m_FeatureOpen = true;
        return;
    }
    // Still open means that the previous FEATURE has had no end tag yet. The inner feature gets a
    // row of its own and becomes the open one.
    if (m_FeatureOpen && m_OpenFeature >= 0)
        RecordError("CHIPDEF ERROR: %s has a child FEATURE.\n", m_Features[static_cast<std::size_t>(m_OpenFeature)].KeyName.c_str());
    m_FeatureOpen = true;

    FeatureDef f;
    // The rules write into `f` through this object, so `f` may be moved into the table only after
    // the last attribute.
    FeatureAttributes parsed{f, m_Features, [this](uint32_t reg) { return GetValueWidth(reg, false); }, false, {}};
    for (const char** a = attributes; a[0]; a += 2) {
        ApplyFeatureAttribute(parsed, a[0], a[1]);
        // Looked at after each attribute and then cleared, so that a bad name is reported once.
        if (!parsed.badKeyName.empty()) {
            RecordError("CHIPDEF ERROR: %s has a KEYNAME that is not letters and digits.\n", parsed.badKeyName.c_str());
            parsed.badKeyName.clear();
        }
    }
    NameReservedFiller(f);

    long n = static_cast<long>(m_Features.size());
    if (f.KeyName.empty()) {
        RecordError("CHIPDEF ERROR: %ldth FEATURE doesn't have a KEYNAME.\n", n);
    } else {
        for (const FeatureDef& earlier : m_Features) {
            if (earlier.KeyName == "reserved") continue;
            // Two features may share a name as long as at least one of them is tied to a PRODUCT.
            // The comparison runs over the rows before this one, as `f` is not in the table yet.
            if (EqualNoCase(earlier.KeyName, f.KeyName) && !earlier.Product && !f.Product) {
                RecordError("CHIPDEF ERROR: %s is defined twice.\n", f.KeyName.c_str());
                break;
            }
        }
    }
    if (f.Type == 0) RecordError("CHIPDEF ERROR: %s has an unknown TYPE.\n", f.KeyName.c_str());
    // Needs the type, the mask and both OPs, which may come in any order, so it waits until the
    // attributes are done.
    CompleteNumericLimits(f);
    AddBoolValues(f);

    m_Features.push_back(std::move(f));
    // Kept as an index, with -1 for none; StartFeatureValue and EndFeature find the row through
    // it.
    m_OpenFeature = static_cast<int>(m_Features.size()) - 1;
}

void ChipDefBase::StartFeatureValue(const char** attributes) {
    if (m_OpenFeature < 0) return;
    const FeatureDef& f = m_Features[static_cast<std::size_t>(m_OpenFeature)];
    // Reported, yet the value is still collected; EndFeature then discards it, since it copies
    // values for lists alone.
    if (f.Type != FT_LIST)
        RecordError("CHIPDEF ERROR: %s has a FEATUREVALUEs but is not defined as TYPE=\"list\".\n", f.KeyName.c_str());
    if (m_TempFValues.size() >= kMaxFeatureValues) {
        RecordError("CHIPDEF ERROR: Number of FEATUREVALUEs exceeded maximum of %ld.\n",
                    static_cast<long>(kMaxFeatureValues));
        return;
    }
    FeatureValueDef v;
    for (const char** a = attributes; a[0]; a += 2) {
        const char* name = a[0];
        const char* value = a[1];
        if (std::strcmp(name, "INDEX") == 0) v.Index = ReadHex(value);
        else if (std::strcmp(name, "TOINDEX") == 0) v.ToIndex = ReadHex(value);
        else if (std::strcmp(name, "VALUE") == 0) v.Value = value;
        else if (std::strcmp(name, "READVALUE") == 0) v.ReadValue = value;
        else if (std::strcmp(name, "WRITEVALUE") == 0) v.WriteValue = value;
        else if (std::strcmp(name, "RESERVED") == 0) v.Reserved = value;
        else if (std::strcmp(name, "PRODUCT") == 0) v.Product = value;
    }
    // One text out of VALUE, READVALUE and WRITEVALUE is enough; the last two give a value
    // different wording per direction.
    if (!v.Value && !v.ReadValue && !v.WriteValue)
        RecordError("CHIPDEF ERROR: %s has a FEATUREVALUEs but one of them isn't NAMEd.\n", f.KeyName.c_str());
    // Keeps ranges ascending: a TOINDEX below INDEX makes a single value, so INDEX 4 with TOINDEX
    // 2 covers just 4.
    if (v.ToIndex < v.Index) v.ToIndex = v.Index;
    m_TempFValues.push_back(std::move(v));
}

void ChipDefBase::EndFeature() {
    // The end tag of an outer feature after a nested one closed: the nested
    // feature keeps the values it already took.
    bool wasOpen = m_FeatureOpen;
    m_FeatureOpen = false;
    if (wasOpen && m_OpenFeature >= 0) {
        FeatureDef& f = m_Features[static_cast<std::size_t>(m_OpenFeature)];
        if (f.Type == FT_LIST) {
            // A NEEDCODE list may be empty without an error.
            if (!f.NeedCode && m_TempFValues.empty())
                RecordError("CHIPDEF ERROR: %s is missing FEATUREVALUEs.\n", f.KeyName.c_str());
            // Copied instead of moved, so the scratch vector keeps its reserved space for the next
            // feature.
            f.Values.assign(m_TempFValues.begin(), m_TempFValues.end());
            f.Values.shrink_to_fit();
            f.NumValues = f.Values.size();
        }
    }
    // Runs for each end tag, also when nothing was stored, so that values never leak into the next
    // feature.
    m_TempFValues.clear();
}

void ChipDefBase::CompleteSpanLimits() {
    for (FeatureDef& f : m_Features) {
        // The result depends on the selected product, as spans that do not belong to it keep the
        // limits they have.
        if (!f.Span || !IsForProduct(f.Product ? f.Product->c_str() : nullptr)) continue;
        uint32_t m = 0;
        int s = 0;
        for (int i = 0; i < 8; ++i) {
            int position;
            bool found = FindPart(f, i, position);
            // A span needs at least b0 and b1, while higher parts may be absent. After the break
            // the limits are still set, from the parts gathered so far.
            if (i < 2 && !found) {
                CHIPDEF_CHECK_TEXT(false, "span feature has parts B0 and B1");
                RecordError("CHIPDEF ERROR: %s is missing its part B%d.\n", f.KeyName.c_str(), i);
                break;
            }
            if (!found) continue;
            const FeatureDef& part = m_Features[static_cast<std::size_t>(position)];
            BitRange r = MaskBitRange(part.Mask);
            if (r.lo < 0) continue;
            // Parts are packed upwards in the same way as SpanParts does for the feature page:
            // masks FFh and 03h give 3FFh. The test avoids a shift by 32 or more, which is
            // undefined, so parts starting beyond bit 31 add nothing.
            if (s < 32) m |= (part.Mask >> r.lo) << s;
            s += r.width();
        }
        // Replaces whatever limits the row had, including a MIN or MAX from the document.
        f.Max = OpForward(f.Op2, OpForward(f.Op1, m));
        f.Min = OpForward(f.Op2, OpForward(f.Op1, 0));
    }
}
