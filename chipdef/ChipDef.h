// ChipDef: the chip definition of the 52640, the one concrete model.
//
// It adds to ChipDefBase its own copy of the configuration block (from which
// configuration features are read and into which they are written), the code
// behind the features the document marks NEEDCODE (clocks, strides, bits per
// pixel, bridge configuration bytes, initialisation switches, texts, the LCD
// initialisation sequence), and the storage of the model: the HCL register
// list of its configuration copy is the register image used while not live.
//
// The program has exactly one static instance (TheChipDef), built before the
// shell starts; tests may build their own from a configuration block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "chipdef/ChipDefBase.h"
#include "hcl/HclData.h"

class ChipDef : public ChipDefBase {
public:
    // From the program's configuration block and the built-in document.
    ChipDef();
    // From the given block and the built-in document.
    explicit ChipDef(const HclData& block);
    // From the given block and document lines.
    ChipDef(const HclData& block, std::span<const char* const> documentLines);

    /* 0 */ bool SelectProduct(const char* keyName) override;
    /* 1 */ const char* GetSummary(const char* linePrefix) override;
    /* 2 */ bool GetMemoryArea(int kind, int n, const char*& name, uint32_t& address, uint32_t& size) override;
    /* 4 */ uint32_t GetRawValue(const char* name) override;
    /* 5 */ bool SetRawValue(const char* name, uint32_t raw) override;
    /* 6 */ const char* GetValueText(const char* name, bool onRead) override;
    /* 7 */ bool SetValueText(const char* name, const char* text) override;
    /* 9 */ uint32_t GetMin(const char* name) override;
    /* 10 */ uint32_t GetMax(const char* name) override;
    /* 13 */ bool GetSequenceEntry(const char* name, int i, uint32_t& type, uint32_t& value,
                                   const char*& comment) override;
    /* 14 */ void ClearSequence(const char* name) override;
    /* 15 */ bool SetSequenceEntry(const char* name, int i, uint32_t type, uint32_t value,
                                   const char* comment) override;
    /* 16 */ int GetSequenceCapacity(const char* name) override;
    /* 17 */ int GetSequenceLength(const char* name) override;
    /* 18 */ bool SetSequenceLength(const char* name, int n) override;
    /* 19 */ bool FindUnlistedRegister(const char* name, uint32_t& index) override;
    /* 20 */ int GetErrorText(char* text, int size) override;
    /* 22 */ bool InitializeChip(uint32_t flags, const char*& errorText) override;
    /* 23 */ void OnPatternRedraw() override;
    /* 24 */ uint32_t ReadChipRegister(uint32_t index) override;
    /* 25 */ bool WriteChipRegister(uint32_t index, uint32_t value) override;
    /* 26 */ uint16_t GetListValue(int position) override;
    /* 27 */ bool SetListValue(int position, uint32_t value) override;
    /* 28 */ bool FindListEntry(uint32_t index, int& position, bool first) override;
    /* 29 */ bool GetListRegister(int position, uint32_t& index) override;

    // The configuration copy (read-only view) and the number of register
    // list entries before the end marker.
    const HclData& GetConfig() const { return Config; }
    int GetHclListCount() const { return HclListCount; }
    // The loader's fault messages (the GetErrorText slot of this class shows none).
    int GetLoadErrors(char* text, int size) { return ChipDefBase::GetErrorText(text, size); }

private:
    void Construct(std::span<const char* const> documentLines);
    void CompactHclList();
    bool ComputedRaw(const char* key, uint32_t& raw);
    bool ComputedWrite(const char* key, uint32_t v, bool& result);
    uint32_t HostInterfaceCode() const;
    bool SetHostInterfaceCode(uint32_t v);
    // Comment pool of the LCD sequence.
    int PoolFind(int tag) const;
    int PoolEnd() const;
    void PoolRemove(int tag);
    bool PoolAppend(int tag, const char* text);

    HclData Config;
    int HclListCount = 0;
};

namespace chipdef {

// The program's chip definition.
ChipDef& TheChipDef();

// The built-in CHIPDEF document, one text per line (without line ends).
std::span<const char* const> BuiltInChipDefLines();

// Start-up wiring: calls `insert` with the KEYNAME of every available feature
// in document order (for the line editor's word tree) and returns how many.
template <typename Insert>
int ForEachFeatureKeyName(ChipDefBase& chip, Insert insert) {
    int count = 0;
    const char* keyName;
    for (int n = 0; chip.GetFeatureKeyName(n, keyName); ++n)
        if (chip.IsFeatureAvailable(keyName)) {
            insert(keyName);
            ++count;
        }
    return count;
}

// Start-up step after SetLive: sets the auto-stride features the definition
// has (autostride, pip1autostride, pip2autostride) to raw 0.
void ResetAutoStrideFeatures(ChipDefBase& chip);

}  // namespace chipdef
