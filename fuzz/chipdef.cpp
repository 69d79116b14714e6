// The chip-definition loader fed any document (split into lines at line
// feeds, as the built-in one is), then the model it built: every feature's
// value, text, limits and title, every register's title and bit features,
// the diagnosis and the loader's messages.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chipdef/ChipDefBase.h"
#include "chipdef/ChipDefCheck.h"
#include "support/FuzzSupport.h"

namespace {

// A model whose chip is a map and whose register list is empty.
class FuzzChip : public ChipDefBase {
public:
    std::map<uint32_t, uint32_t> chip;

    const char* GetSummary(const char*) override { return ""; }
    bool GetMemoryArea(int, int, const char*&, uint32_t&, uint32_t&) override { return false; }
    bool FindUnlistedRegister(const char*, uint32_t&) override { return false; }
    bool InitializeChip(uint32_t, const char*&) override { return false; }
    void OnPatternRedraw() override {}
    uint32_t ReadChipRegister(uint32_t index) override { return chip[index]; }
    bool WriteChipRegister(uint32_t index, uint32_t value) override {
        chip[index] = value;
        return true;
    }
    uint16_t GetListValue(int) override { return 0; }
    bool SetListValue(int, uint32_t) override { return false; }
    bool FindListEntry(uint32_t, int&, bool) override { return false; }
    bool GetListRegister(int position, uint32_t& index) override {
        if (position != 0) return false;
        index = 0xFF;  // the list is empty: its end marker only
        return true;
    }
};

// Failed internal checks are expected from a document that breaks the rules.
void IgnoreCheck(const char*, int, const char*) {}

constexpr int kMaxItems = 512;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietHcl();
    chipdef::SetChipDefCheckHandler(IgnoreCheck);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string document(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= document.size()) {
        std::size_t end = document.find('\n', start);
        if (end == std::string::npos) end = document.size();
        lines.push_back(document.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> pointers;
    for (const std::string& line : lines) pointers.push_back(line.c_str());

    FuzzChip chip;
    chip.LoadDefinition(pointers.data(), pointers.size());
    char text[4096];
    chip.GetErrorText(text, sizeof text);

    const char* key = nullptr;
    for (int n = 0; n < kMaxItems && chip.GetFeatureKeyName(n, key); ++n) {
        if (!key) continue;
        chip.GetFeatureType(key);
        chip.GetFeatureTitle(key, 0xFF);
        chip.GetValueText(key, true);
        chip.FormatValue(key, 0x5A5A5A5Au, false);
        const uint32_t value = chip.GetValue(key);
        chip.GetMin(key);
        chip.GetMax(key);
        chip.GetStep(key);
        chip.SetValue(key, value);
        chip.SetValueText(key, "1");
    }
    uint32_t index = 0;
    for (int n = 0; n < kMaxItems && chip.GetRegisterAt(false, n, index); ++n) {
        chip.GetRegisterTitle(index, false, 0xFF);
        for (int bit = 0; bit < 32; ++bit) chip.GetBitFeature(index, false, bit);
        chip.ReadRegister(index, false);
    }
    chip.Diagnose(text, sizeof text);
    return 0;
}
