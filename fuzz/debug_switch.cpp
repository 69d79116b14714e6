// The text after "/debug:" (access kinds and a log file name). The file is
// only named here; nothing is written.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "hcl/AccessLog.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietHcl();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));  // as the program passes it
    hcl::ResetAccessLog();
    if (!hcl::ParseDebugSwitch(text.c_str())) return 0;
    const uint16_t block[4] = {1, 2, 3, 4};
    hcl::RecordAccess(hcl::LogKind::RegRead16, 0x20, 0x1234, nullptr);
    hcl::RecordAccess(hcl::LogKind::RegRead16, 0x20, 0x1234, nullptr);
    hcl::RecordAccess(hcl::LogKind::MemBurstWrite16, 0x100, 4, block);
    hcl::FormatAccessLog();
    return 0;
}
