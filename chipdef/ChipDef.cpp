// The 52640's chip definition: construction, the register image (the HCL
// register list of the configuration copy), chip access and the computed
// features.
#include "chipdef/ChipDef.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "chipdef/ChipDefCheck.h"
#include "hcl/Hcl.h"
#include "hcl/HclOps.h"
#include "platform/Files.h"

using namespace chipdef;

namespace {

// The site-local marker file; it is only tested for, never read.
constexpr const char* kSiteLocalFile = "T:\\PROJECTS\\panels.xml";

// The register window starts 0x800 bytes above the end of the display buffer, whose size of
// 0x60000 is 384 KiB.
constexpr uint32_t kRegisterBaseAddress = 0x60800;
constexpr uint32_t kDisplayBufferSize = 0x60000;
constexpr uint32_t kMaxClki = 120000000;
constexpr int kLcdSeqCapacity = 768;
constexpr int kCameraSeqCapacity = 496;
// Both sizes are taken from the fields of HclData, so the bounds checks in the pool and cfgdesc
// code follow the structure if its arrays change.
constexpr std::size_t kCommentPoolSize = sizeof(HclData::sLCD1StringPool);
constexpr std::size_t kConfigStringSize = sizeof(HclData::szConfigString);

// Indexed by the two-bit paneldatawidth code. An entry of 0 means the code names no width for that
// panel type: code 3 is 24 bits on TFT but reads as 0 on STN.
constexpr uint8_t kTftDataWidth[4] = {0, 16, 18, 24};
constexpr uint8_t kStnDataWidth[4] = {4, 8, 16, 0};

// The bridge's host-interface configuration fields: byte and bit mask.
struct ConfigField {
    const char* name;
    int byte;
    uint8_t mask;
};
// Two names may share one field: mgedbw and mgedbw2 both stand for bits 6..5 of byte 0, so a write
// through one shows in the other. Each mask must be one unbroken, non-zero run of bits, because
// the value is moved by LowBit(mask) alone.
constexpr ConfigField kConfigFields[] = {
    {"mgeiftype", 0, 0x03},   {"mgesigtype2", 0, 0x04}, {"mgeserialclk", 0, 0x18}, {"mgedbw", 0, 0x60},
    {"mgedbw2", 0, 0x60},     {"mgeintpol", 0, 0x80},   {"mgecs2rd", 1, 0x03},     {"mgecs2wr", 1, 0x0C},
    {"mgerd2cs", 1, 0x30},    {"mgewr2cs", 1, 0xC0},    {"mgerdwait", 2, 0x0F},    {"mgewrwait", 2, 0xF0},
    {"mgeb2bwait", 3, 0x0F},  {"mgeb2bcshigh", 3, 0x10}, {"mgeabw", 3, 0x60},
};

const ConfigField* FindConfigField(const char* key) {
    for (const ConfigField& f : kConfigFields)
        if (std::strcmp(f.name, key) == 0) return &f;
    return nullptr;
}

// The mask must have a bit set, or the loop has nothing to stop it. For 0x60 it returns 5, the
// shift that brings the field down to bit 0.
int LowBit(uint8_t mask) {
    int lo = 0;
    while (!(mask & (1u << lo))) ++lo;
    return lo;
}

// usbconfig0..usbconfig5: the byte number, or -1.
int UsbConfigByte(const char* key) {
    if (std::strncmp(key, "usbconfig", 9) == 0 && key[9] >= '0' && key[9] <= '5' && key[10] == '\0') return key[9] - '0';
    return -1;
}

bool IsHostInterfaceName(const char* key) {
    return std::strcmp(key, "hostinterface") == 0 || std::strcmp(key, "hostinterfacespi") == 0 ||
           std::strcmp(key, "hostinterfacenospi") == 0;
}

uint32_t Saturate(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

// Computed names are matched in lower case, whatever case the caller used.
struct LowerName {
    // Holds the lower-case copy, with one byte more than the longest feature name for the zero. A
    // longer name is cut at that length, and a null pointer becomes an empty key.
    char text[kMaxFeatureNameLen + 1];
    explicit LowerName(const char* name) {
        std::size_t i = 0;
        if (name)
            for (; name[i] && i < kMaxFeatureNameLen; ++i)
                text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
        text[i] = '\0';
    }
};

// A type may use only bits 30..28 and must not be 0, so 0x10000000 to 0x70000000 in steps of
// 0x10000000 pass. This keeps a stored entry from being a zero word, which marks the end of the
// sequence, and leaves the low 24 bits free for the value.
bool IsSequenceType(uint32_t type) { return type != 0 && (type & 0x8FFFFFFFu) == 0; }

}  // namespace

// ---------------------------------------------------------------- construction

ChipDef::ChipDef() : ChipDef(seHclData) {}

ChipDef::ChipDef(const HclData& block) : ChipDef(block, BuiltInChipDefLines()) {}

ChipDef::ChipDef(const HclData& block, std::span<const char* const> documentLines) {
    // Config is a private copy. Later changes to features and to the register list stay in it and
    // reach seHclData only when InitializeChip copies the block back.
    std::memcpy(&Config, &block, sizeof Config);
    Construct(documentLines);
}

// The order matters: the definition must be loaded before a product can be selected from it, and
// the register list is compacted last, because RegisterExists decides against the loaded
// definition with the product chosen.
void ChipDef::Construct(std::span<const char* const> documentLines) {
    // Tested without opening it: a FIFO of that name would hold the start.
    if (platform::CanReadFile(kSiteLocalFile)) m_SiteLocal = true;
    m_IndexWidth = 4;
    LoadDefinition(documentLines.data(), documentLines.size());

    HclListCount = 0;
    for (std::size_t i = 0; i < kHclRegsCount; ++i)
        if (Config.Regs[i].index == riREGEND) {
            HclListCount = static_cast<int>(i);
            break;
        }

    // The id may fill its field without a closing zero, so it is copied into a zeroed buffer one
    // byte longer before it is used as a C string.
    char chipId[sizeof Config.szChipId + 1] = {};
    std::memcpy(chipId, Config.szChipId, sizeof Config.szChipId);
    CHIPDEF_CHECK_TEXT(SelectProduct(chipId), "SelectProduct(Config.szChipId)");
    CompleteSpanLimits();
    CompactHclList();
}

// Drops the entries whose register RegisterExists does not report, in place and in their old
// order. With five entries of which two are dropped, three remain, slot 3 takes riREGEND, the
// slots after it are zeroed and HclListCount becomes 3. A table without an end mark is left as it
// is and counts as empty.
void ChipDef::CompactHclList() {
    std::size_t end = kHclRegsCount;
    for (std::size_t i = 0; i < kHclRegsCount; ++i)
        if (Config.Regs[i].index == riREGEND) {
            end = i;
            break;
        }
    if (end == kHclRegsCount) {
        HclListCount = 0;
        return;
    }
    // kept never passes i, so an entry is read before its slot can be overwritten. It also stays
    // at or below end, which is inside the table, so there is room for the end mark.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < end; ++i) {
        HclRegEntry e = Config.Regs[i];
        if (RegisterExists(e.index, false)) Config.Regs[kept++] = e;
    }
    Config.Regs[kept].index = riREGEND;
    Config.Regs[kept].value = 0;
    for (std::size_t i = kept + 1; i < kHclRegsCount; ++i) {
        Config.Regs[i].index = 0;
        Config.Regs[i].value = 0;
    }
    HclListCount = static_cast<int>(kept);
}

ChipDef& chipdef::TheChipDef() {
    static ChipDef* const chip = new ChipDef();  // never destroyed: used up to the last exit path
    return *chip;
}

namespace {
// Built before the shell starts, like every static of the program.
[[maybe_unused]] ChipDef& g_builtAtStart = TheChipDef();
}  // namespace

// Availability is tested first, so a definition or product without one of these features is passed
// over rather than written to.
void chipdef::ResetAutoStrideFeatures(ChipDefBase& chip) {
    for (const char* name : {"autostride", "pip1autostride", "pip2autostride"})
        if (chip.IsFeatureAvailable(name)) chip.SetRawValue(name, 0);
}

// ---------------------------------------------------------------- products

bool ChipDef::SelectProduct(const char* keyName) {
    // A key the base class refuses leaves the id in Config untouched.
    if (!ChipDefBase::SelectProduct(keyName)) return false;
    if (m_SelectedProduct >= 0) {
        const std::string& k = m_Products[static_cast<std::size_t>(m_SelectedProduct)].KeyName;
        // Clearing the field first removes the tail of a longer old id. The copy takes at most one
        // byte less than the field, so a zero always remains at the end.
        std::memset(Config.szChipId, 0, sizeof Config.szChipId);
        std::memcpy(Config.szChipId, k.data(), k.size() < sizeof Config.szChipId ? k.size() : sizeof Config.szChipId - 1);
    }
    return true;
}

// There is one area, number 0 of the OFFSET_SYS kind. Its size is reported as 0, and its address
// is the computed baseaddr, whose meaning changes with m_fHotHotHot.
bool ChipDef::GetMemoryArea(int kind, int n, const char*& name, uint32_t& address, uint32_t& size) {
    if (kind != OFFSET_SYS || n != 0) return false;
    name = "Chip Base Address";
    address = GetValue("baseaddr");
    size = 0;
    return true;
}

// ---------------------------------------------------------------- storage

uint32_t ChipDef::ReadChipRegister(uint32_t index) {
    // The result of this check does not choose the path, unlike the two below, which end the read
    // with 0. A caller cannot tell that 0 from a register that really holds 0.
    CHIPDEF_CHECK_TEXT(m_fHotHotHot, "m_fHotHotHot");
    int position;
    uint32_t reg;
    if (!CHIPDEF_CHECK_TEXT(FindRegister(index, false, position, reg), "FindRegister(index)")) return 0;
    const uint32_t bits = m_Registers[static_cast<std::size_t>(position)].BitWidth;
    if (!CHIPDEF_CHECK_TEXT(bits == 8 || bits == 16 || bits == 32, "BitWidth==8 || BitWidth==16 || BitWidth==32"))
        return 0;
    return seReadRegWidth(index, bits);
}

bool ChipDef::WriteChipRegister(uint32_t index, uint32_t value) {
    CHIPDEF_CHECK_TEXT(m_fHotHotHot, "m_fHotHotHot");
    int position;
    uint32_t reg;
    if (!CHIPDEF_CHECK_TEXT(FindRegister(index, false, position, reg), "FindRegister(index)")) return false;
    const uint32_t bits = m_Registers[static_cast<std::size_t>(position)].BitWidth;
    if (!CHIPDEF_CHECK_TEXT(bits == 8 || bits == 16 || bits == 32, "BitWidth==8 || BitWidth==16 || BitWidth==32"))
        return false;
    seWriteRegWidth(index, bits, value);
    // Once the chip is initialized and tracking is on, a write to a register that holds at least
    // one RedrawPattern feature marks the pattern stale. The test is by register and not by bits,
    // so writing the same value again marks it too.
    if (m_RedrawTracking && m_Initialized) {
        for (const FeatureDef& f : m_Features)
            if (f.Reg == index && f.RedrawPattern) {
                m_PatternStale = 1;
                break;
            }
    }
    return true;
}

uint16_t ChipDef::GetListValue(int position) {
    // The position equal to HclListCount is allowed here and reads the value stored beside the end
    // mark. SetListValue refuses that position, so the end mark cannot be given a value through
    // it.
    if (position < 0 || position > HclListCount) return 0;
    return Config.Regs[position].value;
}

bool ChipDef::SetListValue(int position, uint32_t value) {
    if (position < 0 || position >= HclListCount) return false;
    // The list holds 16-bit values; higher bits are dropped without an error.
    Config.Regs[position].value = static_cast<uint16_t>(value);
    return true;
}

// A register may be listed more than once. With first set, the search stops at its earliest entry;
// otherwise it runs on and position ends at the latest one. When nothing matches, position keeps
// the caller's value.
bool ChipDef::FindListEntry(uint32_t index, int& position, bool first) {
    bool found = false;
    for (int i = 0; i < HclListCount; ++i)
        if (Config.Regs[i].index == index) {
            position = i;
            found = true;
            if (first) break;
        }
    return found;
}

bool ChipDef::GetListRegister(int position, uint32_t& index) {
    if (position < 0 || position > HclListCount) return false;
    // One step past the last entry yields riREGEND and still succeeds, so a caller walking the
    // list sees the end mark before the call fails at the next position.
    index = position == HclListCount ? uint32_t{riREGEND} : uint32_t{Config.Regs[position].index};
    return true;
}

// ---------------------------------------------------------------- computed features

// The host interface list (hostInterface, which stands for the value list
// hostInterfaceNoSPI or hostInterfaceSPI) is answered from the bridge's
// configuration byte 0, bits 4..2 and bit 1, so that it shows the bus type the
// banner names rather than a fixed first entry.
uint32_t ChipDef::HostInterfaceCode() const {
    uint8_t b0 = Config.USBConfig[0];
    // This is the inverse of kBits in SetHostInterfaceCode. Code 3 is stored as 0x14, whose bits
    // 4..2 are 5, and 5 gives back 3. Bit 1 matters only for bus type 7, where it separates code 7
    // (0x1E) from code 6 (0x1C).
    switch ((b0 >> 2) & 7) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 4;
        case 3: return 5;
        case 4: return 0;
        case 5: return 3;
        case 7: return (b0 & 0x02) ? 7 : 6;
        default: return 8;  // bus type 6 has no host interface value
    }
}

bool ChipDef::SetHostInterfaceCode(uint32_t v) {
    static constexpr uint8_t kBits[8] = {0x10, 0x00, 0x04, 0x14, 0x08, 0x0C, 0x1C, 0x1E};
    if (v > 7) return false;
    // Bits 4..1 are replaced together; bit 0 and bits 7..5 belong to other fields and are kept.
    Config.USBConfig[0] = static_cast<uint8_t>((Config.USBConfig[0] & ~0x1E) | kBits[v]);
    return true;
}

// Answers the features that are worked out from Config or from other features, and returns false
// for other names so that GetRawValue turns to the base class. The key must already be in lower
// case. Many branches ask for further features by name, so sysclk leads on to sysclksrc and from
// there to pllbypass; a new branch must not lead back to itself.
bool ChipDef::ComputedRaw(const char* key, uint32_t& raw) {
    const uint32_t flags = Config.Flags;
    auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };
    // While m_fHotHotHot is set this is no address but a sign of acquisition, 0xFF or 0. Otherwise
    // it is the configured BaseAddress.
    if (is("baseaddr")) raw = m_fHotHotHot ? (seIsAcquired() ? 0xFFu : 0u) : Config.BaseAddress;
    else if (is("baseregaddr")) raw = kRegisterBaseAddress;
    else if (is("adapter")) raw = (flags & sefADAPTER_USB) ? 1 : 0;
    else if (is("regwrite")) raw = (flags & sefDEBUG_REG_WRITES) ? 1 : 0;
    else if (is("resetduringinit")) raw = (flags & sefNO_RESET) ? 0 : 1;
    else if (is("gpiohiduringinit")) raw = (flags & sefNO_INIT_GPIO) ? 0 : 1;
    else if (is("i2cduringinit")) raw = (flags & sefNO_INIT_I2C) ? 0 : 1;
    else if (is("i2covergpio")) raw = (flags & sefSOFTWARE_I2C) ? 1 : 0;
    else if (is("qlmlocal")) raw = m_SiteLocal ? 1 : 0;
    else if (is("clki")) raw = Config.ClkI;
    else if (is("pllclk")) {
        // A divider of 0 gives a frequency of 0 instead of a division by zero; the pclk branch
        // does the same. With clki at 48000000 and a divider of 24 the result is 2000000.
        uint32_t m = GetValue("mdivider");
        raw = m ? GetValue("clki") / m : 0;
    } else if (is("plloutclk")) {
        uint32_t m = GetValue("mdivider");
        raw = m ? Saturate(uint64_t{GetValue("lcounter")} * GetValue("clki") / m) : 0;
    } else if (is("sysclk")) raw = GetRawValue("sysclksrc") != 0 ? GetRawValue("plloutclk") : Config.ClkI;
    else if (is("sysclksrc")) raw = GetRawValue("pllbypass") == 0 ? 1 : 0;
    else if (is("pclk")) {
        uint32_t d = GetValue("pclkdiv");
        raw = d ? GetValue("sysclk") / d : 0;
    } else if (is("bpp") || is("pipbpp")) {
        // Format codes 0 to 2 and 4 to 6 pair up as 24, 16 and 8 bits per pixel; any other code
        // gives 0, which makes the stride 0 as well. For a width of 320 at 16 bits per pixel the
        // stride is 320 * 16 >> 3 = 640 bytes, with the product formed in 64 bits.
        switch (GetRawValue(is("bpp") ? "format" : "pipformat")) {
            case 0: case 4: raw = 24; break;
            case 1: case 5: raw = 16; break;
            case 2: case 6: raw = 8; break;
            default: raw = 0; break;
        }
    } else if (is("datawidth")) {
        // The mask keeps the index inside the four-entry tables.
        uint32_t w = GetRawValue("paneldatawidth") & 3;
        raw = GetRawValue("tft") != 0 ? kTftDataWidth[w] : kStnDataWidth[w];
    } else if (is("swwidth")) raw = (GetRawValue("rot") & 1) ? GetValue("vdp") : GetValue("hdp");
    else if (is("swheight")) raw = (GetRawValue("rot") & 1) ? GetValue("hdp") : GetValue("vdp");
    else if (is("stride")) raw = static_cast<uint32_t>(uint64_t{GetValue("swwidth")} * GetValue("bpp") >> 3);
    else if (is("pipstride")) raw = static_cast<uint32_t>(uint64_t{GetValue("pipwidth")} * GetValue("pipbpp") >> 3);
    else if (is("bufsize")) raw = kDisplayBufferSize;
    else if (int b = UsbConfigByte(key); b >= 0) raw = Config.USBConfig[b];
    else if (const ConfigField* f = FindConfigField(key)) raw = (Config.USBConfig[f->byte] & f->mask) >> LowBit(f->mask);
    else if (IsHostInterfaceName(key)) raw = HostInterfaceCode();
    else return false;
    return true;
}

// The return value tells whether the name is handled here, and result whether the value was
// accepted. They must stay apart: a refused value still returns true, so SetRawValue does not pass
// it on to the base class. Names that are only computed for reading, such as pclk and stride,
// return false and do go on to it.
bool ChipDef::ComputedWrite(const char* key, uint32_t v, bool& result) {
    auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };
    auto setFlag = [this](uint32_t flag, bool on) { Config.Flags = on ? (Config.Flags | flag) : (Config.Flags & ~flag); };
    result = true;
    if (is("baseaddr")) Config.BaseAddress = v;
    else if (is("adapter")) setFlag(sefADAPTER_USB, v != 0);
    else if (is("regwrite")) setFlag(sefDEBUG_REG_WRITES, v != 0);
    else if (is("resetduringinit")) {
        // The flag has the opposite sense of the feature: writing 0 sets sefNO_RESET. The swreset
        // feature is written as well, and its outcome does not affect the result. The GPIO branch
        // below follows the same scheme with two features.
        SetRawValue("swreset", v);
        setFlag(sefNO_RESET, v == 0);
    } else if (is("gpiohiduringinit")) {
        SetRawValue("gpio0c", v);
        SetRawValue("gpio0s", v);
        setFlag(sefNO_INIT_GPIO, v == 0);
    } else if (is("i2cduringinit")) setFlag(sefNO_INIT_I2C, v == 0);
    else if (is("i2covergpio")) setFlag(sefSOFTWARE_I2C, v != 0);
    else if (is("clki")) Config.ClkI = v;
    else if (is("pllclk")) {
        // A frequency of 0 has no divider: refused.
        if (v == 0) result = false;
        else SetValue("mdivider", GetValue("clki") / v);
    } else if (is("plloutclk")) {
        uint32_t input = GetValue("pllclk");
        if (input == 0) result = false;
        else {
            uint32_t ratio = v / input;
            SetValue("lcounter", ratio ? ratio - 1 : 0);
        }
    } else if (is("sysclk")) {
        // The write goes to the clock that feeds sysclk at this moment, clki for source 0 and
        // plloutclk for source 1. The choice of source itself is not changed.
        uint32_t source = GetRawValue("sysclksrc");
        if (source == 0) result = SetRawValue("clki", v);
        else if (source == 1) result = SetRawValue("plloutclk", v);
        else result = false;
    } else if (is("sysclksrc")) {
        // The source is the reverse of pllbypass: source 1, the PLL, needs a bypass of 0. Values
        // above 1 are refused before pllbypass is touched.
        result = v <= 1 && SetRawValue("pllbypass", v == 0 ? 1 : 0);
    } else if (is("datawidth")) {
        bool tft = GetRawValue("tft") != 0;
        int w;
        // 16 is the one width whose code depends on the panel type: it sits at index 1 of the TFT
        // table and at index 2 of the STN table. An unknown width becomes -1 and is refused before
        // anything is written.
        switch (v) {
            case 4: w = 0; break;
            case 8: w = 1; break;
            case 16: w = tft ? 1 : 2; break;
            case 18: w = 2; break;
            case 24: w = 3; break;
            default: w = -1; break;
        }
        result = w >= 0 && SetRawValue("paneldatawidth", static_cast<uint32_t>(w));
    } else if (int b = UsbConfigByte(key); b >= 0) {
        // The byte is stored as given. (Its host interface code is not
        // written back: that could only clear bit 1 of the byte just written.)
        if (v > 0xFF) result = false;
        else Config.USBConfig[b] = static_cast<uint8_t>(v);
    } else if (const ConfigField* f = FindConfigField(key)) {
        // The value must fit the field, or it would spill into its neighbours. For mgewrwait, mask
        // 0xF0, lo is 4 and the limit 15, so writing 5 puts 0x50 into byte 2 and keeps its low
        // four bits.
        int lo = LowBit(f->mask);
        if (v > static_cast<uint32_t>(f->mask >> lo)) result = false;
        else Config.USBConfig[f->byte] = static_cast<uint8_t>((Config.USBConfig[f->byte] & ~f->mask) | (v << lo));
    } else if (is("buswidth")) {
        // The field in bits 6..5 holds the value plus one: 0 is stored as 0x20 and 1 as 0x40.
        if (v > 1) result = false;
        else Config.USBConfig[0] = static_cast<uint8_t>((Config.USBConfig[0] & ~0x60) | (((v + 1) & 3) << 5));
    } else if (IsHostInterfaceName(key)) {
        result = SetHostInterfaceCode(v);
    } else {
        return false;
    }
    return true;
}

uint32_t ChipDef::GetRawValue(const char* name) {
    LowerName key(name);
    uint32_t raw;
    // Computed names come first, so they hide a feature of the same name in the loaded definition.
    // The base class gets the caller's own spelling, not the lowered and possibly shortened key.
    if (ComputedRaw(key.text, raw)) return raw;
    return ChipDefBase::GetRawValue(name);
}

bool ChipDef::SetRawValue(const char* name, uint32_t raw) {
    LowerName key(name);
    bool result;
    if (ComputedWrite(key.text, raw, result)) return result;
    return ChipDefBase::SetRawValue(name, raw);
}

const char* ChipDef::GetValueText(const char* name, bool onRead) {
    LowerName key(name);
    auto is = [&key](const char* n) { return std::strcmp(key.text, n) == 0; };
    if (is("chipid")) return GetProductText(nullptr, PT_NAME);
    if (is("chipname")) return GetProductText(nullptr, PT_PREFIX | PT_NAME | PT_SUFFIX);
    if (is("chipdesc")) return GetProductText(nullptr, PT_DESC);
    if (is("cfgdesc")) {
        char* t = NextText();
        // The description may fill its field without a closing zero, so the search for its end is
        // bounded, and one byte is kept for the zero written below.
        std::size_t n = strnlen(Config.szConfigString, kConfigStringSize);
        if (n > kConfigStringSize - 1) n = kConfigStringSize - 1;
        std::memcpy(t, Config.szConfigString, n);
        t[n] = '\0';
        return t;
    }
    if (is("clki") || is("pllclk") || is("plloutclk") || is("sysclk") || is("pclk"))
        return PoolText(FormatFrequency(GetValue(name)));
    return ChipDefBase::GetValueText(name, onRead);
}

bool ChipDef::SetValueText(const char* name, const char* text) {
    LowerName key(name);
    if (std::strcmp(key.text, "cfgdesc") == 0) {
        // The whole field is cleared first, so no rest of a longer old text stays behind. A null
        // text therefore empties the description, and a long one is cut to leave room for the
        // zero.
        std::memset(Config.szConfigString, 0, kConfigStringSize);
        if (text) {
            std::size_t n = std::strlen(text);
            if (n > kConfigStringSize - 1) n = kConfigStringSize - 1;
            std::memcpy(Config.szConfigString, text, n);
        }
        return true;
    }
    return ChipDefBase::SetValueText(name, text);
}

uint32_t ChipDef::GetMin(const char* name) {
    LowerName key(name);
    auto is = [&key](const char* n) { return std::strcmp(key.text, n) == 0; };
    if (is("baseaddr") || is("clki") || is("pllclk") || is("plloutclk")) return 0;
    if (is("sysclk")) return GetMin("plloutclk");
    return ChipDefBase::GetMin(name);
}

// The limits of the clocks build on each other: pllclk can reach clki undivided, and sysclk takes
// the range of plloutclk whichever source is selected. At 120000000 Hz a factor of 35 still fits
// in 32 bits (4200000000), while 36 does not and is held at 0xFFFFFFFF.
uint32_t ChipDef::GetMax(const char* name) {
    LowerName key(name);
    auto is = [&key](const char* n) { return std::strcmp(key.text, n) == 0; };
    if (is("baseaddr")) return 0xFFFFFFFFu;
    if (is("clki")) return kMaxClki;
    if (is("pllclk")) return GetMax("clki");
    // The product exceeds 32 bits with the built-in limits: held at the largest value.
    if (is("plloutclk")) return Saturate(uint64_t{GetMax("clki")} * (uint64_t{GetMax("lcounter")} + 1));
    if (is("sysclk")) return GetMax("plloutclk");
    return ChipDefBase::GetMax(name);
}

// ---------------------------------------------------------------- the LCD initialisation sequence

int ChipDef::PoolFind(int tag) const {
    // The pool is a row of entries, each a tag byte, the text and a zero; a zero where a tag
    // should stand ends it. Tag 0 can therefore not be used. The inner scan starts after the tag,
    // so an entry with empty text is stepped over correctly.
    std::size_t pos = 0;
    while (pos < kCommentPoolSize && Config.sLCD1StringPool[pos] != 0) {
        std::size_t end = pos + 1;
        while (end < kCommentPoolSize && Config.sLCD1StringPool[end] != 0) ++end;
        // The cast is needed for tags from 128 up, which are negative where char is signed and
        // would never match.
        if (static_cast<unsigned char>(Config.sLCD1StringPool[pos]) == tag) return static_cast<int>(pos);
        pos = end + 1;
    }
    return -1;
}

int ChipDef::PoolEnd() const {
    std::size_t pos = 0;
    while (pos < kCommentPoolSize && Config.sLCD1StringPool[pos] != 0) {
        std::size_t end = pos + 1;
        while (end < kCommentPoolSize && Config.sLCD1StringPool[end] != 0) ++end;
        pos = end + 1;
    }
    // Returns the place of the closing zero, where the next tag goes, or -1 when the entries run
    // to the very end of the array.
    return pos < kCommentPoolSize ? static_cast<int>(pos) : -1;
}

void ChipDef::PoolRemove(int tag) {
    int at = PoolFind(tag);
    if (at < 0) return;
    std::size_t start = static_cast<std::size_t>(at);
    std::size_t end = start + 1;
    while (end < kCommentPoolSize && Config.sLCD1StringPool[end] != 0) ++end;
    // Clamped for an entry that reaches the end of the array without its zero. Otherwise next is
    // the following tag: removing a two-letter comment at 0 has its zero at 3, so the bytes from 4
    // on move down by four and the last four are cleared.
    std::size_t next = end + 1 < kCommentPoolSize ? end + 1 : kCommentPoolSize;
    std::memmove(Config.sLCD1StringPool + start, Config.sLCD1StringPool + next, kCommentPoolSize - next);
    std::memset(Config.sLCD1StringPool + (kCommentPoolSize - (next - start)), 0, next - start);
}

bool ChipDef::PoolAppend(int tag, const char* text) {
    // Does not look for an older entry with the same tag. PoolFind would go on returning that one,
    // so the caller removes it first. Appending "AB" with the pool's end at 10 fills bytes 10 to
    // 14, and 14 becomes the new end.
    int end = PoolEnd();
    std::size_t len = std::strlen(text);
    // Tag, text and its zero, then the zero that ends the pool.
    if (end < 0 || static_cast<std::size_t>(end) + len + 3 > kCommentPoolSize) return false;
    char* p = Config.sLCD1StringPool + end;
    p[0] = static_cast<char>(tag);
    std::memcpy(p + 1, text, len);
    p[len + 1] = '\0';
    p[len + 2] = '\0';
    return true;
}

bool ChipDef::GetSequenceEntry(const char* name, int i, uint32_t& type, uint32_t& value, const char*& comment) {
    LowerName key(name);
    comment = nullptr;
    if (std::strcmp(key.text, "lcdseq") != 0 || i < 0 || i >= kLcdSeqCapacity) return false;
    // One word holds both parts: 0x10000123 splits into type 0x10000000 and value 0x123. An empty
    // word makes the call return false, although the outputs have been filled in by then.
    uint32_t word = Config.LCD1Regs[i];
    type = word & 0xFF000000u;
    value = word & 0x00FFFFFFu;
    if (i + 1 <= 255) {
        int at = PoolFind(i + 1);
        if (at >= 0) {
            // The caller gets a copy in a text buffer and not a pointer into the pool, where
            // PoolRemove shifts the entries.
            char* t = NextText();
            std::size_t n = 0;
            for (std::size_t k = static_cast<std::size_t>(at) + 1; k < kCommentPoolSize && Config.sLCD1StringPool[k]; ++k)
                t[n++] = Config.sLCD1StringPool[k];
            t[n] = '\0';
            comment = t;
        }
    }
    return type != 0;
}

void ChipDef::ClearSequence(const char* name) {
    LowerName key(name);
    // Only the comments go. The entries in LCD1Regs stay until SetSequenceLength zeroes them or
    // SetSequenceEntry replaces them.
    if (std::strcmp(key.text, "lcdseq") == 0) std::memset(Config.sLCD1StringPool, 0, kCommentPoolSize);
}

bool ChipDef::SetSequenceEntry(const char* name, int i, uint32_t type, uint32_t value, const char* comment) {
    LowerName key(name);
    if (std::strcmp(key.text, "lcdseq") != 0 || i < 0 || i >= kLcdSeqCapacity) return false;
    if (!IsSequenceType(type) || value > 0x00FFFFFFu) return false;
    // Comments are tagged by entry number + 1 in one byte, so entries from
    // 255 on have none. A comment that does not fit the pool is not kept;
    // the entry itself is stored either way.
    if (i + 1 <= 255) {
        // The old comment is removed even when no new one is given, so storing an entry without a
        // comment also deletes the one it had.
        PoolRemove(i + 1);
        if (comment && *comment) PoolAppend(i + 1, comment);
    }
    // The checks above leave type and value without a common bit, so the sum simply joins them.
    Config.LCD1Regs[i] = type + value;
    return true;
}

int ChipDef::GetSequenceCapacity(const char* name) {
    LowerName key(name);
    if (std::strcmp(key.text, "lcdseq") == 0) return kLcdSeqCapacity;
    // The camera sequences report a capacity only; the entry and length calls of this class answer
    // for lcdseq alone.
    if (std::strcmp(key.text, "cm1i2cseq") == 0 || std::strcmp(key.text, "cm2i2cseq") == 0) return kCameraSeqCapacity;
    return 0;
}

int ChipDef::GetSequenceLength(const char* name) {
    LowerName key(name);
    if (std::strcmp(key.text, "lcdseq") != 0) return 0;
    int n = 0;
    while (n < kLcdSeqCapacity && Config.LCD1Regs[n] != 0) ++n;
    return n;
}

bool ChipDef::SetSequenceLength(const char* name, int n) {
    LowerName key(name);
    if (std::strcmp(key.text, "lcdseq") != 0 || n < 0 || n > kLcdSeqCapacity) return false;
    // Works by clearing the words from n on. It can shorten the sequence but not lengthen it, as a
    // larger n adds no entries.
    for (int i = n; i < kLcdSeqCapacity; ++i) Config.LCD1Regs[i] = 0;
    return true;
}

// ---------------------------------------------------------------- the rest of the slots

bool ChipDef::FindUnlistedRegister(const char* name, uint32_t& index) {
    int iFeature;
    if (!FindFeature(name, iFeature)) return true;
    const FeatureDef& f = m_Features[static_cast<std::size_t>(iFeature)];
    int position;
    if (f.Span) {
        // A span has its bits in up to eight part features, which may lie in different registers.
        // The first part whose register is not in the list is reported; false means that the
        // registers of all parts found are listed.
        for (int i = 0; i < 8; ++i) {
            int part;
            if (!FindPart(f, i, part)) continue;
            uint32_t reg = m_Features[static_cast<std::size_t>(part)].Reg;
            if (!FindListEntry(reg, position, true)) {
                index = reg;
                return true;
            }
        }
        return false;
    }
    if (!f.HasReg()) return false;
    if (FindListEntry(f.Reg, position, true)) return false;
    index = f.Reg;
    return true;
}

// Supplies no text and leaves the caller's buffer untouched.
int ChipDef::GetErrorText(char*, int) { return 0; }

bool ChipDef::InitializeChip(uint32_t, const char*& errorText) {
    // The configuration copy becomes the program's block, sealed with its
    // CRC, and its register table is applied to the acquired controller.
    Config.HclCRC = seComputeHclCrc(Config);
    // The program's block is replaced before the controller is tried, so it holds the new
    // configuration even if the start below fails. Changes to Config must be made before the CRC
    // is taken, or the copied block would not match it.
    std::memcpy(&seHclData, &Config, sizeof Config);
    const char* failure = nullptr;
    // Acquisition is tested first, so the controller is not initialized without it and the message
    // names the actual cause.
    if (!seIsAcquired()) failure = "The controller has not been acquired";
    else if (!seInitializeController()) failure = "An unspecified error occured";
    if (failure) {
        // After a failure the object no longer counts as hot, so baseaddr again shows the
        // configured address. Success does not set the flag here.
        m_fHotHotHot = false;
        char* t = NextText();
        std::snprintf(t, kTextSize, "Cannot Initialize: %s.\n", failure);
        errorText = t;
        return false;
    }
    errorText = PoolText("");
    return true;
}

void ChipDef::OnPatternRedraw() {}
