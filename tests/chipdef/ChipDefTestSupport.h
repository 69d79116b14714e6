// Helpers of the chip-definition tests: a small model with its own register
// list (for documents other than the built-in one), the loader's messages,
// and a capture of failed internal checks.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chipdef/ChipDef.h"
#include "chipdef/ChipDefBase.h"
#include "chipdef/ChipDefCheck.h"

namespace chipdef_test {

// A model over a test document. Its register list plays the HCL register
// list; its chip map plays the live chip.
class TestChip : public ChipDefBase {
public:
    using ChipDefBase::Capacities;
    using ChipDefBase::CompleteSpanLimits;
    using ChipDefBase::LoadDefinitionWith;

    std::vector<std::pair<uint32_t, uint32_t>> list;  // (register index, value)
    std::map<uint32_t, uint32_t> chip;
    std::vector<std::pair<uint32_t, uint32_t>> chipWrites;

    void Load(const std::vector<std::string>& lines) {
        pointers_.clear();
        storage_ = lines;
        for (const std::string& l : storage_) pointers_.push_back(l.c_str());
        LoadDefinition(pointers_.data(), pointers_.size());
    }
    std::string Errors() {
        char text[kErrDiagnoseSize];
        int n = GetErrorText(text, sizeof text);
        return std::string(text, static_cast<std::size_t>(n));
    }

    const char* GetSummary(const char*) override { return ""; }
    bool GetMemoryArea(int, int, const char*&, uint32_t&, uint32_t&) override { return false; }
    bool FindUnlistedRegister(const char*, uint32_t&) override { return false; }
    bool InitializeChip(uint32_t, const char*&) override { return false; }
    void OnPatternRedraw() override {}
    uint32_t ReadChipRegister(uint32_t index) override { return chip[index]; }
    bool WriteChipRegister(uint32_t index, uint32_t value) override {
        chip[index] = value;
        chipWrites.emplace_back(index, value);
        return true;
    }
    uint16_t GetListValue(int position) override {
        return position >= 0 && static_cast<std::size_t>(position) < list.size()
                   ? static_cast<uint16_t>(list[static_cast<std::size_t>(position)].second)
                   : 0;
    }
    bool SetListValue(int position, uint32_t value) override {
        if (position < 0 || static_cast<std::size_t>(position) >= list.size()) return false;
        list[static_cast<std::size_t>(position)].second = value & 0xFFFF;
        return true;
    }
    bool FindListEntry(uint32_t index, int& position, bool first) override {
        bool found = false;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].first == index) {
                position = static_cast<int>(i);
                found = true;
                if (first) break;
            }
        return found;
    }
    bool GetListRegister(int position, uint32_t& index) override {
        if (position < 0 || static_cast<std::size_t>(position) > list.size()) return false;
        index = static_cast<std::size_t>(position) == list.size() ? 0xFF : list[static_cast<std::size_t>(position)].first;
        return true;
    }

private:
    std::vector<std::string> storage_;
    std::vector<const char*> pointers_;
};

// Wraps element lines into a document.
inline std::vector<std::string> Doc(const std::vector<std::string>& body) {
    std::vector<std::string> lines = {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", "<CHIPDEF VERSION=\"1\">"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("</CHIPDEF>");
    return lines;
}

// Records the conditions of failed internal checks while alive.
class CheckCapture {
public:
    CheckCapture() { previous_ = chipdef::SetChipDefCheckHandler(&Record); }
    ~CheckCapture() { chipdef::SetChipDefCheckHandler(previous_); }
    static std::vector<std::string>& Conditions() {
        static std::vector<std::string> c;
        return c;
    }
    static void Clear() { Conditions().clear(); }

private:
    static void Record(const char*, int, const char* condition) { Conditions().emplace_back(condition); }
    chipdef::ChipDefCheckHandler previous_;
};

// A fresh model of the built-in document over a copy of the shipped block.
inline std::unique_ptr<ChipDef> MakeChipDef() { return std::make_unique<ChipDef>(seHclData); }
inline std::unique_ptr<ChipDef> MakeChipDef(const HclData& block) { return std::make_unique<ChipDef>(block); }

}  // namespace chipdef_test
