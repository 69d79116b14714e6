// The register and feature model: lookups with their caches, the product
// filter, register queries and the register image versus the live chip.
#include "chipdef/ChipDefBase.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "chipdef/ChipDefCheck.h"
#include "platform/Text.h"

using namespace chipdef;

namespace {

using platform::EqualNoCase;

// An absent entry becomes nullptr, which IsForProduct takes as no restriction. The pointer refers
// to the string inside the record, so it lasts only as long as that string is unchanged.
const char* OptText(const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; }

}  // namespace

BitRange chipdef::MaskBitRange(uint32_t mask) {
    BitRange r;
    if (mask == 0) return r;
    int lo = 0;
    while (!(mask & (1u << lo))) ++lo;
    int hi = lo;
    while (hi < 31 && (mask & (1u << (hi + 1)))) ++hi;
    r.lo = lo;
    r.hi = hi;
    return r;
}

ChipDefBase::ChipDefBase() : m_TextPool(kTextPoolCount), m_SummaryPool(kSummaryPoolCount) {
    for (auto& b : m_TextPool) b[0] = '\0';
    for (auto& b : m_SummaryPool) b[0] = '\0';
}

ChipDefBase::~ChipDefBase() = default;

// Hands out the pool buffers in rotation. A returned text is overwritten once the pool has gone
// round, so callers may hold several results at once but must copy what they want to keep.
char* ChipDefBase::NextText() {
    char* b = m_TextPool[m_NextText].data();
    m_NextText = (m_NextText + 1) % m_TextPool.size();
    b[0] = '\0';
    return b;
}

// A second ring with its own position, so calls to NextText do not overwrite its buffers.
char* ChipDefBase::NextSummaryText() {
    char* b = m_SummaryPool[m_NextSummary].data();
    m_NextSummary = (m_NextSummary + 1) % m_SummaryPool.size();
    b[0] = '\0';
    return b;
}

// Text longer than kTextSize - 1 bytes is cut there to leave room for the terminator.
const char* ChipDefBase::PoolText(const std::string& s) {
    char* b = NextText();
    std::size_t n = s.size() < kTextSize - 1 ? s.size() : kTextSize - 1;
    std::memcpy(b, s.data(), n);
    b[n] = '\0';
    return b;
}

// ---------------------------------------------------------------- products

bool ChipDefBase::SelectProduct(const char* keyName) {
    if (!keyName) return false;
    // The caches hold results of the old selection.
    m_FeatureCachePos = -1;
    // The position of -1 is what disables the cache: FindFeature compares the name only when the
    // position is not negative, so this text can never produce a hit.
    m_FeatureCacheName = "invalid";
    m_RegCachePos = -1;
    m_RegCacheIndex = 0xFFFFFFFFu;
    // The stored -1 switches the filter off, because IsForProduct then accepts every list. The
    // comparison is case-sensitive, unlike the one for feature names.
    if (std::strcmp(keyName, "all") == 0) {
        m_SelectedProduct = -1;
        return true;
    }
    int position;
    // An unknown name keeps the previous selection; only the caches have been dropped by then, and
    // the next lookup refills them.
    if (!FindProduct(keyName, position)) return false;
    m_SelectedProduct = position;
    return true;
}

bool ChipDefBase::FindProduct(const char* keyName, int& position) const {
    if (!keyName) return false;
    for (std::size_t i = 0; i < m_Products.size(); ++i)
        if (m_Products[i].KeyName == keyName) {
            position = static_cast<int>(i);
            return true;
        }
    return false;
}

bool ChipDefBase::GetCategory(int n, const char*& keyName, const char*& name) const {
    if (n < 0 || static_cast<std::size_t>(n) >= m_Categories.size()) return false;
    keyName = m_Categories[static_cast<std::size_t>(n)].KeyName.c_str();
    name = m_Categories[static_cast<std::size_t>(n)].Name.c_str();
    return true;
}

// A null keyName means the selected product. With an unknown name, or with null while no single
// product is selected, the placeholder text is returned whatever the flags ask for.
const char* ChipDefBase::GetProductText(const char* keyName, unsigned flags) {
    const ProductDef* p = nullptr;
    int position;
    if (keyName) {
        if (FindProduct(keyName, position)) p = &m_Products[static_cast<std::size_t>(position)];
    } else if (m_SelectedProduct >= 0) {
        p = &m_Products[static_cast<std::size_t>(m_SelectedProduct)];
    }
    if (!p) return PoolText("<A Product Was Not Selected>");
    std::string s;
    if ((flags & PT_PREFIX) && !p->Prefix.empty()) s += p->Prefix;
    if (flags & PT_NAME) s += p->Name;
    if ((flags & PT_SUFFIX) && !p->Suffix.empty()) s += p->Suffix;
    if (flags & PT_DESC) s += " " + p->Desc;
    return PoolText(s);
}

// Decides whether a product list applies to the selection. A null list, "all", or no selected
// product always passes. Otherwise the list must mention the selected product, the product it is a
// variant of, or one of its own variants. If B is a variant of A, a list with only A applies when
// B is selected, and a list with only B applies when A is selected.
bool ChipDefBase::IsForProduct(const char* list) const {
    if (m_SelectedProduct < 0 || !list || std::strcmp(list, "all") == 0) return true;
    const ProductDef& selected = m_Products[static_cast<std::size_t>(m_SelectedProduct)];
    bool result = std::strstr(list, selected.KeyName.c_str()) != nullptr;
    // The test for an empty VariantOf is needed because strstr finds an empty string in any list,
    // which would make every list match.
    if (!result && !selected.VariantOf.empty()) result = std::strstr(list, selected.VariantOf.c_str()) != nullptr;
    for (const ProductDef& p : m_Products) {
        if (p.KeyName.empty() || !std::strstr(list, p.KeyName.c_str())) continue;
        if (p.VariantOf == selected.KeyName) result = true;
    }
    return result;
}

// ---------------------------------------------------------------- features

bool ChipDefBase::FindFeature(const char* name, int& position) {
    // Null, empty and overlong names are plain misses. The output position is written only on
    // success.
    if (!name || !*name || std::strlen(name) > kMaxFeatureNameLen) return false;
    // The alias is resolved before the cache is consulted, so the cache stores the real key name
    // and a change of m_SpiSwitch takes effect on the next lookup.
    if (EqualNoCase(name, "hostInterface")) name = m_SpiSwitch ? "hostinterfacespi" : "hostinterfacenospi";
    if (m_Features.empty()) return false;
    // The cache compares exactly while the search ignores case. A different spelling of the cached
    // name misses here but is found at the first step of the search.
    if (m_FeatureCachePos >= 0 && m_FeatureCacheName == name) {
        position = m_FeatureCachePos;
        return true;
    }
    std::size_t count = m_Features.size();
    // The search starts at the last hit and wraps round: with 10 features and a hit at 7 it visits
    // 7, 8, 9, then 0 to 6. The result is independent of the starting point only while no two
    // features available to the selection share a key name.
    std::size_t start = m_FeatureCachePos >= 0 ? static_cast<std::size_t>(m_FeatureCachePos) : 0;
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t i = (start + k) % count;
        const FeatureDef& f = m_Features[i];
        if (EqualNoCase(f.KeyName.c_str(), name) && IsForProduct(OptText(f.Product))) {
            m_FeatureCachePos = static_cast<int>(i);
            m_FeatureCacheName = name;
            position = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// For callers that expect the name to exist: a miss goes through the check macro and yields -1,
// which the getters below turn into a neutral result such as 0 or false.
int ChipDefBase::FindFeatureChecked(const char* name) {
    int iFeature = -1;
    bool found = FindFeature(name, iFeature);
    CHIPDEF_CHECK_TEXT(found, "IsFeatureAvailable(name)");
    return found ? iFeature : -1;
}

// A miss returns nullptr without going through the check. The pointer refers into m_Features and
// does not survive a change to that container.
const FeatureDef* ChipDefBase::FindFeatureRecord(const char* name) {
    int position;
    if (!FindFeature(name, position)) return nullptr;
    return &m_Features[static_cast<std::size_t>(position)];
}

bool ChipDefBase::GetFeatureRegister(const char* name, uint32_t& index, uint32_t& mask) {
    const FeatureDef* f = FindFeatureRecord(name);
    if (!f || !f->HasReg() || f->Span || f->Indexed) return false;
    index = f->Reg;
    mask = f->Mask;
    return true;
}

bool ChipDefBase::IsFeatureAvailable(const char* name) {
    int position;
    return FindFeature(name, position);
}

// Here n counts only features available to the selection, so the numbers shift when another
// product is selected. Callers can step n up from 0 until the result is false, as
// ForEachFeatureKeyName does.
bool ChipDefBase::GetFeatureKeyName(int n, const char*& keyName) const {
    if (n < 0) return false;
    int k = 0;
    for (const FeatureDef& f : m_Features) {
        if (!IsForProduct(OptText(f.Product))) continue;
        if (k == n) {
            keyName = f.KeyName.c_str();
            return true;
        }
        ++k;
    }
    return false;
}

int ChipDefBase::GetFeatureType(const char* name) {
    int iFeature = FindFeatureChecked(name);
    return iFeature < 0 ? 0 : m_Features[static_cast<std::size_t>(iFeature)].Type;
}

bool ChipDefBase::IsFeatureReadOnly(const char* name) {
    int iFeature = FindFeatureChecked(name);
    return iFeature >= 0 && m_Features[static_cast<std::size_t>(iFeature)].ReadOnly;
}

bool ChipDefBase::IsFeatureWriteOnly(const char* name) {
    int iFeature = FindFeatureChecked(name);
    return iFeature >= 0 && m_Features[static_cast<std::size_t>(iFeature)].WriteOnly;
}

// Reserved holds a product list rather than a flag, so a feature can be reserved for one product
// and open for another. With no product selected, the presence of the entry is enough.
bool ChipDefBase::IsFeatureReservedRecord(const FeatureDef& f) const {
    return f.Reserved && IsForProduct(f.Reserved->c_str());
}

bool ChipDefBase::IsFeatureReserved(const char* name) {
    int iFeature = FindFeatureChecked(name);
    return iFeature >= 0 && IsFeatureReservedRecord(m_Features[static_cast<std::size_t>(iFeature)]);
}

bool ChipDefBase::IsFeatureListed(const FeatureDef& f) const { return m_ShowReserved || !IsFeatureReservedRecord(f); }

bool ChipDefBase::IsValueListed(const FeatureValueDef& v) const {
    return m_ShowReserved || !(v.Reserved && IsForProduct(v.Reserved->c_str()));
}

// Both conditions must hold: m_ShowReserved can reveal a reserved value, but not one that belongs
// to another product.
bool ChipDefBase::IsValueSelectable(const FeatureValueDef& v) const {
    return IsForProduct(OptText(v.Product)) && IsValueListed(v);
}

const char* ChipDefBase::GetFeatureUnit(const char* name) {
    int iFeature = FindFeatureChecked(name);
    return iFeature < 0 ? PoolText("") : m_Features[static_cast<std::size_t>(iFeature)].Unit.c_str();
}

int ChipDefBase::GetFeatureRadix(const char* name) {
    int iFeature = FindFeatureChecked(name);
    if (iFeature < 0) return 10;
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    // Address features are shown in hexadecimal whatever radix their record gives.
    return f.Type == FT_ADDR ? 16 : f.Radix;
}

// The parts of a feature are separate features named after it with "b" and a number appended, so
// part 1 of "xyz" is looked up as "xyzb1". A combined name over kMaxFeatureNameLen is rejected by
// FindFeature and counts as no part.
bool ChipDefBase::FindPart(const FeatureDef& f, int part, int& position) {
    char name[kMaxFeatureNameLen + 8];
    std::snprintf(name, sizeof name, "%sb%d", f.KeyName.c_str(), part);
    return FindFeature(name, position);
}

bool ChipDefBase::IsPartFeatureName(const std::string& k) const {
    std::size_t n = k.size();
    // Only the last two characters are tested, and something must precede them: "xb1" passes, "b1"
    // does not. The cast keeps isdigit defined for negative char values.
    return n >= 3 && (k[n - 2] == 'b' || k[n - 2] == 'B') && std::isdigit(static_cast<unsigned char>(k[n - 1]));
}

// ---------------------------------------------------------------- registers

bool ChipDefBase::FindRegister(uint32_t index, bool useHclList, int& position, uint32_t& foundIndex) {
    // In list mode the incoming index is a position in the register list, and it is replaced by
    // the register number stored there before the search.
    if (useHclList) {
        uint32_t reg;
        if (!GetListRegister(static_cast<int>(index), reg)) return false;
        index = reg;
    }
    // Set before the search, so the caller gets the register number even when no definition
    // matches. It stays unset if the list position itself was refused.
    foundIndex = index;
    if (m_Registers.empty()) return false;
    if (m_RegCachePos >= 0 && m_RegCacheIndex == index) {
        position = m_RegCachePos;
        return true;
    }
    std::size_t count = m_Registers.size();
    std::size_t start = m_RegCachePos >= 0 ? static_cast<std::size_t>(m_RegCachePos) : 0;
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t i = (start + k) % count;
        const RegisterDef& r = m_Registers[i];
        if (!IsForProduct(OptText(r.Product))) continue;
        bool match = r.Reg == index;
        // One record can describe a row of registers. With Reg 0x10, RegEnd 0x18 and RegStep 4,
        // indexes 0x10, 0x14 and 0x18 match and 0x12 does not. Testing Reg < index first keeps the
        // unsigned subtraction from wrapping, and the zero test prevents a division by zero.
        if (!match && r.Reg < index && index <= r.RegEnd && r.RegStep != 0 && (index - r.Reg) % r.RegStep == 0)
            match = true;
        if (match) {
            m_RegCachePos = static_cast<int>(i);
            // The key is the requested index, not the record's first register. A neighbour in the
            // same row therefore misses the cache, but the search starts at this record and finds
            // it at once.
            m_RegCacheIndex = index;
            position = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool ChipDefBase::RegisterExists(uint32_t index, bool useHclList) {
    int position;
    uint32_t found;
    return FindRegister(index, useHclList, position, found);
}

bool ChipDefBase::IsRegisterReserved(uint32_t index, bool useHclList) {
    int position;
    uint32_t found;
    if (!FindRegister(index, useHclList, position, found)) return false;
    const RegisterDef& r = m_Registers[static_cast<std::size_t>(position)];
    return r.Reserved && IsForProduct(r.Reserved->c_str());
}

bool ChipDefBase::IsRegisterReadOnly(uint32_t index, bool useHclList) {
    int position;
    uint32_t found;
    return FindRegister(index, useHclList, position, found) && m_Registers[static_cast<std::size_t>(position)].ReadOnly;
}

bool ChipDefBase::IsRegisterWriteOnly(uint32_t index, bool useHclList) {
    int position;
    uint32_t found;
    return FindRegister(index, useHclList, position, found) && m_Registers[static_cast<std::size_t>(position)].WriteOnly;
}

uint32_t ChipDefBase::GetRegisterDefault(uint32_t index, bool useHclList) {
    int position;
    uint32_t found;
    return FindRegister(index, useHclList, position, found) ? m_Registers[static_cast<std::size_t>(position)].Default : 0;
}

const char* ChipDefBase::GetRegisterCategory(uint32_t index, bool useHclList) {
    int position;
    uint32_t found;
    if (!FindRegister(index, useHclList, position, found)) return PoolText("");
    return m_Registers[static_cast<std::size_t>(position)].Category.c_str();
}

bool ChipDefBase::GetRegisterAt(bool useHclList, int n, uint32_t& index, bool includePseudo) {
    // This overload walks the definitions only; a request for the register list is refused.
    if (!CHIPDEF_CHECK(!useHclList) || n < 0) return false;
    int k = 0;
    for (const RegisterDef& r : m_Registers) {
        if (!IsForProduct(OptText(r.Product))) continue;
        if (r.FakeReg && !includePseudo) continue;
        if (k == n) {
            // A record that covers a row of registers counts once and reports its first index.
            index = r.Reg;
            return true;
        }
        ++k;
    }
    return false;
}

bool ChipDefBase::GetRegisterAt(bool useHclList, int n, uint32_t& index) {
    if (useHclList) {
        int count = 0;
        uint32_t reg;
        // The list count is the position of the end marker.
        while (GetListRegister(count, reg) && !(reg == 0xFF)) ++count;
        // Positions at or beyond the marker are refused here, even if GetListRegister would accept
        // them.
        if (n < 0 || n >= count) return false;
        return GetListRegister(n, index);
    }
    return GetRegisterAt(false, n, index, false);
}

int ChipDefBase::GetValueWidth(uint32_t index, bool useHclList) {
    int position;
    uint32_t found;
    if (index == kNoReg && !useHclList) return m_ValueWidth;
    if (!FindRegister(index, useHclList, position, found)) return m_ValueWidth;
    // The width is in hexadecimal digits, four bits each: a 16-bit register gives 4. Unknown
    // registers use the general m_ValueWidth above.
    return static_cast<int>(m_Registers[static_cast<std::size_t>(position)].BitWidth / 4);
}

const char* ChipDefBase::GetRegisterTitle(uint32_t index, bool useHclList, unsigned flags) {
    int position;
    uint32_t reg;
    if (!FindRegister(index, useHclList, position, reg)) return PoolText("UNKNOWN");
    const RegisterDef& r = m_Registers[static_cast<std::size_t>(position)];
    char buf[64];
    std::string s;
    // Tested for equality, so the macro form appears only when no other flag is set. With an index
    // width of 4, register 0x10 and LexName "foo" it gives REG0010_FOO; a pseudo register gets
    // REGFLAG_ and no number.
    if (flags == TF_MACRO) {
        if (r.FakeReg) s = "REGFLAG_" + r.LexName;
        else {
            std::snprintf(buf, sizeof buf, "REG%0*X_", m_IndexWidth, static_cast<unsigned>(reg));
            s = buf + r.LexName;
        }
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return PoolText(s);
    }
    if (flags & TF_REG) {
        std::snprintf(buf, sizeof buf, "REG[%0*Xh]", m_IndexWidth, static_cast<unsigned>(reg));
        s += buf;
    }
    if (flags & TF_NAME) {
        if (!s.empty()) s += ' ';
        s += r.Name;
    }
    if (flags & TF_ACCESS) {
        bool shortForm = flags & TF_SHORT;
        std::string bracket;
        if (r.ReadOnly) bracket += shortForm ? "RO," : "READONLY,";
        if (r.WriteOnly) bracket += shortForm ? "WO," : "WRITEONLY,";
        if (r.Reserved && IsForProduct(r.Reserved->c_str())) bracket += shortForm ? "RSVD," : "RESERVED,";
        if (!bracket.empty()) {
            // Each word was added with a trailing comma, so the last comma becomes the closing
            // bracket: "RO,RSVD," ends up as "[RO,RSVD]".
            bracket.back() = ']';
            if (!s.empty()) s += ' ';
            s += "[" + bracket;
        }
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return PoolText(s);
}

// Returns the first available feature, in document order, whose mask covers the bit. Features
// marked Span or Overlap are passed over. A register number without a definition is still searched
// for, while an unresolved list position gives nullptr.
const char* ChipDefBase::GetBitFeature(uint32_t index, bool useHclList, int bit) {
    int position;
    uint32_t reg;
    if (bit < 0 || bit > 31) return nullptr;
    if (!FindRegister(index, useHclList, position, reg)) {
        if (useHclList) return nullptr;
        reg = index;
    }
    for (const FeatureDef& f : m_Features) {
        if (f.Span || f.Overlap || f.Reg != reg || !f.HasReg()) continue;
        if (!IsForProduct(OptText(f.Product))) continue;
        if (f.Mask & (1u << bit)) return f.KeyName.c_str();
    }
    return nullptr;
}

// The value comes from one of three places: the chip when m_fHotHotHot is set, otherwise the
// register list, and for a register missing from the list its documented default, which is 0 if it
// has no definition.
uint32_t ChipDefBase::ReadRegister(uint32_t index, bool useHclList) {
    if (m_fHotHotHot) {
        int position;
        uint32_t reg;
        if (useHclList) {
            // While live, a list position must lead to a defined register, otherwise the result is
            // 0. A plain register number goes to the chip without that test.
            if (!FindRegister(index, true, position, reg)) return 0;
            index = reg;
        }
        return ReadChipRegister(index);
    }
    if (useHclList) {
        uint32_t reg;
        // Called only to test that the position is valid; the register number it returns is not
        // used.
        if (!GetListRegister(static_cast<int>(index), reg)) return 0;
        return GetListValue(static_cast<int>(index));
    }
    int position;
    if (FindListEntry(index, position, false)) return GetListValue(position);
    return GetRegisterDefault(index, false);
}

// Follows the same routes as ReadRegister, but without the last one: while not live, a register
// missing from the list has nowhere to be stored, so the write returns false even though a read
// would give its default.
bool ChipDefBase::WriteRegister(uint32_t index, bool useHclList, uint32_t value) {
    if (m_fHotHotHot) {
        int position;
        uint32_t reg;
        if (useHclList) {
            if (!CHIPDEF_CHECK_TEXT(FindRegister(index, true, position, reg), "GetListRegister(index)")) return false;
            index = reg;
        }
        return WriteChipRegister(index, value);
    }
    if (useHclList) {
        uint32_t reg;
        if (!GetListRegister(static_cast<int>(index), reg)) return false;
        return SetListValue(static_cast<int>(index), value);
    }
    int position;
    if (!FindListEntry(index, position, false)) return false;
    return SetListValue(position, value);
}

// ---------------------------------------------------------------- base operations without storage

bool ChipDefBase::GetSequenceEntry(const char*, int, uint32_t&, uint32_t&, const char*& comment) {
    // The caller gets a defined comment pointer even though the call fails; type and value are
    // left untouched.
    comment = nullptr;
    CHIPDEF_CHECK(false);
    return false;
}

void ChipDefBase::ClearSequence(const char*) {}

bool ChipDefBase::SetSequenceEntry(const char*, int, uint32_t, uint32_t, const char*) { return false; }

// Capacity and length of 0, together with the failing setters, make every sequence look empty and
// fixed at this level. ChipDef overrides the whole group.
int ChipDefBase::GetSequenceCapacity(const char*) { return 0; }

int ChipDefBase::GetSequenceLength(const char*) { return 0; }

bool ChipDefBase::SetSequenceLength(const char*, int) { return false; }

// Returns the number of characters copied, without the terminator. A result of 0 can also mean
// that nothing was written to the buffer, so the caller must not rely on it being terminated then.
int ChipDefBase::GetErrorText(char* text, int Size) {
    if (!m_ErrDiagnoseBuf || !text || Size <= 0) return 0;
    int length = static_cast<int>(std::strlen(m_ErrDiagnoseBuf.get()));
    CHIPDEF_CHECK_TEXT(Size > length, "Size>(int)strlen(m_ErrDiagnoseBuf)");
    // Text that does not fit is cut: a length of 10 with Size 5 copies 4 characters, adds the
    // terminator and returns 4.
    int n = length < Size - 1 ? length : Size - 1;
    std::memcpy(text, m_ErrDiagnoseBuf.get(), static_cast<std::size_t>(n));
    text[n] = '\0';
    return n;
}
