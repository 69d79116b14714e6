// ChipDefBase: the register and feature model built from a CHIPDEF document.
//
// The loader (LoadDefinition) fills five tables from the document: products,
// categories, registers, features and feature values. The model answers
// questions about them by name or register index, converts feature values
// between their raw, display and text forms, and reads and writes register
// bits either on the live chip (through the HCL) or, while not live, in the
// register image held by the concrete class (its copy of the HCL register
// list).
//
// Feature names are looked up ignoring case. An unknown name, or an operation
// that does not fit the feature's type, is a caller error: it is reported
// through the check handler (ChipDefCheck.h) and the operation answers false,
// 0 or an empty text. Callers ask IsFeatureAvailable, GetFeatureType and
// IsFeatureWriteOnly first.
//
// Every text returned by the model lives in a rotating pool of 32 buffers of
// 4096 bytes: it stays valid until 32 further texts have been produced.
//
// Single-threaded: the pool and the lookup caches are plain shared state.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Feature types.
enum : int {
    FT_NUMB = 1,
    FT_ADDR = 2,
    FT_FREQ = 4,
    FT_TEXT = 8,
    FT_LIST = 16,
    FT_BOOL = 32,
    FT_SEQU = 64,
};

// Address spaces an FT_ADDR feature is relative to (OFFSETOF).
enum : int {
    OFFSET_SYS = 1,
    OFFSET_BASE = 2,
    OFFSET_DISP = 4,
};

// "No register" and "no mask" of a feature record.
inline constexpr uint32_t kNoReg = 0xFFFFFFFFu;
inline constexpr uint32_t kNoMask = 0xFFFFFFFFu;

inline constexpr std::size_t kMaxFeatureValues = 50;   // values of one open feature
inline constexpr std::size_t kMaxFeatureNameLen = 127;  // longer names are never found
inline constexpr std::size_t kTextPoolCount = 32;
inline constexpr std::size_t kSummaryPoolCount = 16;
inline constexpr std::size_t kTextSize = 4096;
inline constexpr std::size_t kErrDiagnoseSize = 4096;

// GetProductText flags.
enum : unsigned {
    PT_NAME = 0x01,
    PT_DESC = 0x40,
    PT_PREFIX = 0x80,
    PT_SUFFIX = 0x100,
};

// Title flags of GetRegisterTitle and GetFeatureTitle.
enum : unsigned {
    TF_NAME = 0x01,     // the NAME
    TF_REG = 0x02,      // the register form REG[..h]
    TF_BITS = 0x04,     // the bit range (feature titles)
    TF_ACCESS = 0x08,   // the access bracket [READONLY,WRITEONLY,RESERVED]
    TF_SHORT = 0x10,    // short forms: RO/WO/RSVD, -b9:0, b9:0
    TF_MACRO = 0x20,    // REG40_MAIN_SET, FEATURE_HDP
};

// One OP conversion of a feature: an operation character and its number.
struct FeatureOp {
    char op = 0;  // 0: none; '*', '/', '+', '-', 'e', 'm'
    uint32_t n = 0;
    bool present() const { return op != 0; }
};

struct ProductDef {
    std::string KeyName, Prefix, Name, Suffix, Desc, VariantOf, DataSheet;  // DataSheet: the SPEC attribute, the chip document it follows
};

struct CategoryDef {
    std::string KeyName, Name;
    std::optional<std::string> Reserved, Product;
};

struct RegisterDef {
    std::string LexName, Name, Desc;
    uint32_t Reg = 0;
    uint32_t RegEnd = 0;
    uint32_t RegStep = 0;
    uint32_t BitWidth = 0;
    uint32_t Default = 0;
    bool FakeReg = false;
    bool ReadOnly = false;
    bool WriteOnly = false;
    bool SafeTest = false;
    std::string Category;
    std::optional<std::string> Reserved, Product;
};

struct FeatureValueDef {
    uint32_t Index = 0;
    uint32_t ToIndex = 0;
    std::optional<std::string> Value, ReadValue, WriteValue;
    std::optional<std::string> Reserved, Product;
};

struct FeatureDef {
    std::string KeyName;  // lower case (reserved fillers keep their generated name)
    int CapitalAt = 1000;
    std::string Name, Desc, Unit;
    int Type = 0;
    uint32_t Min = 0, Max = 0;
    bool HasMin = false, HasMax = false;
    FeatureOp Op1, Op2;
    uint32_t Step = 1;
    int Radix = 10;
    bool Inverted = false;
    int OffsetOf = OFFSET_SYS;
    uint32_t Reg = kNoReg;
    uint32_t Mask = kNoMask;
    uint32_t RegEnd = 0, RegStep = 0;
    bool Span = false;
    bool Indexed = false;
    uint32_t IndexAddrReg = kNoReg;
    uint32_t IndexDataReg = kNoReg;
    uint32_t IndexMask = 0xFFFFFFFFu;
    std::string IndexOf;
    bool NeedCode = false;
    bool ReadOnly = false;
    bool WriteOnly = false;
    bool Overlap = false;
    bool RedrawPattern = false;
    std::optional<std::string> Reserved, Product;
    std::string Influences;
    std::vector<FeatureValueDef> Values;
    std::size_t NumValues = 0;
    bool HasReg() const { return Reg != kNoReg; }
    bool HasMask() const { return Mask != kNoMask; }
};

namespace chipdef {

// Bit range of a mask: lo = the lowest set bit, hi = the last bit of the run
// of ones starting there. An empty mask gives -1 for both.
struct BitRange {
    int lo = -1;
    int hi = -1;
    int width() const { return lo < 0 ? 0 : hi - lo + 1; }
};
BitRange MaskBitRange(uint32_t mask);

// OP conversions, raw to display (forward) and back (inverse). An unknown
// operation character is reported and yields 0.
uint32_t OpForward(const FeatureOp& op, uint32_t v);
uint32_t OpInverse(const FeatureOp& op, uint32_t v);
// "+1" shows as "+ 1", "e" as "e".
std::string OpText(const FeatureOp& op);

// Frequency text of a value in hertz: "24.000 MHz", "100.000 KHz", "1000 Hz".
std::string FormatFrequency(uint32_t hz);
// Reads a frequency text (megahertz when no unit is written). False when the
// text holds no digit or the value does not fit 32 bits.
bool ParseFrequency(const char* text, uint32_t& hz);

}  // namespace chipdef

class ChipDefBase {
public:
    ChipDefBase();
    virtual ~ChipDefBase();
    ChipDefBase(const ChipDefBase&) = delete;
    ChipDefBase& operator=(const ChipDefBase&) = delete;

    // ---- The 30 virtual operations, in slot order ----
    /* 0 */ virtual bool SelectProduct(const char* keyName);
    /* 1 */ virtual const char* GetSummary(const char* linePrefix) = 0;
    /* 2 */ virtual bool GetMemoryArea(int kind, int n, const char*& name, uint32_t& address, uint32_t& size) = 0;
    /* 3 */ virtual bool GetRegisterAt(bool useHclList, int n, uint32_t& index, bool includePseudo);
    /* 4 */ virtual uint32_t GetRawValue(const char* name);
    /* 5 */ virtual bool SetRawValue(const char* name, uint32_t raw);
    /* 6 */ virtual const char* GetValueText(const char* name, bool onRead);
    /* 7 */ virtual bool SetValueText(const char* name, const char* text);
    /* 8 */ virtual uint32_t GetValue(const char* name);
    /* 9 */ virtual uint32_t GetMin(const char* name);
    /* 10 */ virtual uint32_t GetMax(const char* name);
    /* 11 */ virtual uint32_t GetStep(const char* name);
    /* 12 */ virtual bool SetValue(const char* name, uint32_t value);
    /* 13 */ virtual bool GetSequenceEntry(const char* name, int i, uint32_t& type, uint32_t& value,
                                           const char*& comment);
    /* 14 */ virtual void ClearSequence(const char* name);
    /* 15 */ virtual bool SetSequenceEntry(const char* name, int i, uint32_t type, uint32_t value,
                                           const char* comment);
    /* 16 */ virtual int GetSequenceCapacity(const char* name);
    /* 17 */ virtual int GetSequenceLength(const char* name);
    /* 18 */ virtual bool SetSequenceLength(const char* name, int n);
    /* 19 */ virtual bool FindUnlistedRegister(const char* name, uint32_t& index) = 0;
    /* 20 */ virtual int GetErrorText(char* text, int size);
    /* 21 */ virtual int Diagnose(char* text, int size);
    /* 22 */ virtual bool InitializeChip(uint32_t flags, const char*& errorText) = 0;
    /* 23 */ virtual void OnPatternRedraw() = 0;
    /* 24 */ virtual uint32_t ReadChipRegister(uint32_t index) = 0;
    /* 25 */ virtual bool WriteChipRegister(uint32_t index, uint32_t value) = 0;
    /* 26 */ virtual uint16_t GetListValue(int position) = 0;
    /* 27 */ virtual bool SetListValue(int position, uint32_t value) = 0;
    /* 28 */ virtual bool FindListEntry(uint32_t index, int& position, bool first) = 0;
    /* 29 */ virtual bool GetListRegister(int position, uint32_t& index) = 0;

    // ---- Loading ----
    // Parses the document given as `count` lines (each without its line end),
    // one parser call per line. Does nothing when tables are already filled.
    // Faults are collected with RecordError and read back with GetErrorText.
    void LoadDefinition(const char* const* lines, std::size_t count);

    // ---- Products and categories ----
    bool FindProduct(const char* keyName, int& position) const;
    bool GetCategory(int n, const char*& keyName, const char*& name) const;
    const char* GetProductText(const char* keyName, unsigned flags);
    // The product filter of every PRODUCT and RESERVED list (nullptr: absent).
    bool IsForProduct(const char* productList) const;
    int GetSelectedProduct() const { return m_SelectedProduct; }

    // ---- Features ----
    bool FindFeature(const char* name, int& position);
    bool IsFeatureAvailable(const char* name);
    // The n-th feature of the selected product in document order.
    bool GetFeatureKeyName(int n, const char*& keyName) const;
    int GetFeatureType(const char* name);
    bool IsFeatureReadOnly(const char* name);
    bool IsFeatureWriteOnly(const char* name);
    bool IsFeatureReserved(const char* name);
    const char* GetFeatureUnit(const char* name);
    int GetFeatureRadix(const char* name);
    const char* GetFeatureTitle(const char* name, unsigned flags);
    // The text GetValueText would show if the field held `raw`.
    const char* FormatValue(const char* name, uint32_t raw, bool onRead);
    // Position of the value record the text selects, or -1.
    int ParseListText(const char* name, const char* text);
    // List helpers; j counts the selectable values of the feature.
    bool GetValueRange(const char* name, int j, uint32_t& from, uint32_t& to);
    bool IsValueReserved(const char* name, int j);
    bool IsValueReadOnly(const char* name, int j);
    bool IsValueWriteOnly(const char* name, int j);
    bool HasDirectionTexts(const char* name, int j);

    // ---- Registers ----
    bool FindRegister(uint32_t index, bool useHclList, int& position, uint32_t& foundIndex);
    bool RegisterExists(uint32_t index, bool useHclList);
    bool IsRegisterReserved(uint32_t index, bool useHclList);
    bool IsRegisterReadOnly(uint32_t index, bool useHclList);
    bool IsRegisterWriteOnly(uint32_t index, bool useHclList);
    uint32_t GetRegisterDefault(uint32_t index, bool useHclList);
    const char* GetRegisterCategory(uint32_t index, bool useHclList);
    // From the HCL register list when useHclList, else the n-th register of
    // the product from the definition, pseudo registers left out.
    bool GetRegisterAt(bool useHclList, int n, uint32_t& index);
    int GetIndexWidth() const { return m_IndexWidth; }
    int GetValueWidth(uint32_t index, bool useHclList);
    const char* GetRegisterTitle(uint32_t index, bool useHclList, unsigned flags);
    // KEYNAME of the first feature owning the bit, or nullptr.
    const char* GetBitFeature(uint32_t index, bool useHclList, int bit);
    uint32_t ReadRegister(uint32_t index, bool useHclList);
    bool WriteRegister(uint32_t index, bool useHclList, uint32_t value);

    // ---- State ----
    void SetLive(bool on) { m_fHotHotHot = on; }
    bool IsLive() const { return m_fHotHotHot; }
    int GetPatternStale() const { return m_PatternStale; }
    void ClearPatternStale() { m_PatternStale = 0; }

    // ---- Read-only views of the tables (information pages, tests) ----
    std::size_t GetProductCount() const { return m_Products.size(); }
    std::size_t GetCategoryCount() const { return m_Categories.size(); }
    std::size_t GetRegisterCount() const { return m_Registers.size(); }
    std::size_t GetFeatureCount() const { return m_Features.size(); }
    const ProductDef& GetProductRecord(std::size_t i) const { return m_Products[i]; }
    const CategoryDef& GetCategoryRecord(std::size_t i) const { return m_Categories[i]; }
    const RegisterDef& GetRegisterRecord(std::size_t i) const { return m_Registers[i]; }
    const FeatureDef& GetFeatureRecord(std::size_t i) const { return m_Features[i]; }
    // The record of a feature by name, or nullptr.
    const FeatureDef* FindFeatureRecord(const char* name);
    // The register and mask of a feature held in one register, for callers
    // that access the register themselves (a wait on a status bit, a
    // register all the pins share); false for a feature unknown, computed
    // or spread over several registers.
    bool GetFeatureRegister(const char* name, uint32_t& index, uint32_t& mask);
    // Is the feature/value listed (ShowReserved on, or not reserved for the product)?
    bool IsFeatureListed(const FeatureDef& f) const;
    bool IsValueListed(const FeatureValueDef& v) const;
    bool IsValueSelectable(const FeatureValueDef& v) const;

protected:
    // Appends one message to m_ErrDiagnoseBuf (dropped when it would not fit).
    void RecordError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A fresh, empty buffer of the text pool (kTextSize bytes).
    char* NextText();
    char* NextSummaryText();
    const char* PoolText(const std::string& s);

    // Completes the limits of every span feature of the selected product.
    void CompleteSpanLimits();

    // Loader with table capacities given instead of counted (to exercise the
    // capacity checks); a negative capacity means "as counted".
    struct Capacities {
        long products = -1, categories = -1, registers = -1, features = -1;
    };
    void LoadDefinitionWith(const char* const* lines, std::size_t count, const Capacities& caps);

    int FindFeatureChecked(const char* name);
    FeatureDef* FeatureAt(int iFeature) { return &m_Features[static_cast<std::size_t>(iFeature)]; }
    bool FindPart(const FeatureDef& f, int part, int& position);
    bool IsFeatureReservedRecord(const FeatureDef& f) const;
    bool IsPartFeatureName(const std::string& keyName) const;
    const char* FormatValueOf(int iFeature, uint32_t raw, bool onRead, bool numericIsRaw);
    // The value record the text selects, or -1; tryNumber off compares the
    // value texts only.
    int ParseListTextAt(int iFeature, const char* text, bool tryNumber = true);
    int SelectableValue(const FeatureDef& f, int j) const;
    std::string FeatureTitle(int iFeature, unsigned flags);
    uint32_t RawOfFeature(int iFeature);
    bool WriteRawOfFeature(int iFeature, uint32_t raw);

    // Loader callbacks (expat).
    static void CountStart(void* user, const char* element, const char** attributes);
    static void FillStart(void* user, const char* element, const char** attributes);
    static void FillEnd(void* user, const char* element);
    void StartProduct(const char** attributes);
    void StartCategory(const char** attributes);
    void StartRegisters(const char** attributes);
    void StartRegister(const char** attributes);
    void StartFeature(const char** attributes);
    void StartFeatureValue(const char** attributes);
    void EndFeature();

    // State, in the order of the model.
    bool m_SpiSwitch = false;
    std::vector<ProductDef> m_Products;
    std::size_t m_ProductCapacity = 0;
    int m_SelectedProduct = -1;
    std::vector<CategoryDef> m_Categories;
    std::size_t m_CategoryCapacity = 0;
    std::vector<RegisterDef> m_Registers;
    std::size_t m_RegisterCapacity = 0;
    std::vector<FeatureValueDef> m_TempFValues;
    std::vector<FeatureDef> m_Features;
    std::size_t m_FeatureCapacity = 0;
    std::unique_ptr<char[]> m_ErrDiagnoseBuf;
    int m_IndexWidth = 4;
    int m_ValueWidth = 4;
    bool m_ShowReserved = true;
    std::vector<std::array<char, kTextSize>> m_TextPool;
    std::size_t m_NextText = 0;
    std::vector<std::array<char, kTextSize>> m_SummaryPool;
    std::size_t m_NextSummary = 0;
    bool m_Acquired = false;
    bool m_Initialized = false;
    bool m_fHotHotHot = false;
    bool m_RedrawTracking = false;
    int m_PatternStale = 0;
    int m_RegCachePos = -1;
    uint32_t m_RegCacheIndex = 0xFFFFFFFFu;
    int m_FeatureCachePos = -1;
    std::string m_FeatureCacheName = "invalid";
    bool m_FeatureOpen = false;
    int m_OpenFeature = -1;    // position of the feature the loader is filling, -1: none
    bool m_SiteLocal = false;  // read through the feature qlmlocal
};
