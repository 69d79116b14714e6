#include "lang/InfoPages.h"

#include "chipdef/ChipDefBase.h"

void GetRegisterInfo(ChipDefBase&, uint32_t, std::string& out, bool, const char*, const char*, int, bool) {
    out.clear();
}

void GetFeatureInfo(ChipDefBase&, const char*, std::string& out, const char*, const char*, bool, int) { out.clear(); }

std::string GetFeatureDescription(ChipDefBase&, const char*) { return {}; }
