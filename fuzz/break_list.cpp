// The breakpoint list of "/break:", then single register accesses checked
// against the table it built (the stop prompt reads "ended input" and takes
// its default answer).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "hcl/Breakpoints.h"
#include "platform/Console.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietHcl();
    hcl::SetBreakpointKeySource([] { return platform::kKeyEnd; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));  // as the program passes it
    hcl::ResetBreakpoints();
    if (!hcl::ParseBreakpointList(text.c_str())) return 0;
    for (uint32_t index : {0x00u, 0x20u, 0x21u, 0x30u, 0xFEu, 0xFFu})
        for (uint32_t width : {8u, 16u}) {
            hcl::CheckBreakpoints(index, hcl::AccessKind::Read, hcl::AccessPhase::After, 0x1234, width);
            hcl::CheckBreakpoints(index, hcl::AccessKind::Write, hcl::AccessPhase::Before, 0x00FF, width);
        }
    return 0;
}
