/*
 * Builds the identification banner from the caller's texts, the revision numbers and the
 * configuration block seHclData, then copies as much as fits into the caller's buffer. The block's
 * stored CRC is compared with a freshly computed one to show its state.
 */
#include "hcl/Version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hcl/HclData.h"

namespace {

// Revisions of the access layer and of the adapter layer.
constexpr const char* kLibraryRevision = "$Revision: 75 $";
constexpr const char* kAdapterRevision = "$Revision: 56 $";
constexpr const char* kNotice = "For evaluation boards of the 52640 only; not for production use.";

// "$Revision: 75 $" gives 75: strtoul skips the blank after the colon and stops at the next one. A
// null text or one without a colon gives 0.
unsigned RevisionNumber(const char* text) {
    const char* colon = text ? std::strchr(text, ':') : nullptr;
    if (!colon) return 0;
    return static_cast<unsigned>(std::strtoul(colon + 1, nullptr, 10));
}

// A fixed-size text field that may lack its terminator after a patch.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

void seGetVersionText(const char* program, const char* description, const char* revision, char* buffer,
                      std::size_t length) {
    if (!buffer || length == 0) return;
    const uint16_t stored = seHclData.HclCRC;
    // The match is tested first, so a stored 0 reads "unconfigured" only when the computed CRC
    // differs.
    const char* state = stored == seComputeHclCrc() ? "OK" : (stored != 0 ? "error" : "unconfigured");
    std::string chipId = FieldText(seHclData.szChipId, sizeof seHclData.szChipId);
    std::string config = FieldText(seHclData.szConfigString, sizeof seHclData.szConfigString);

    char text[1024];
    int n = std::snprintf(text, sizeof text,
                          "%s%s - %s - Build %u [L:%u A:%u]\n%s\nConfiguration CRC %04Xh (%s)\nBus Type            %s\n",
                          chipId.c_str(), program ? program : "", description ? description : "",
                          RevisionNumber(revision), RevisionNumber(kLibraryRevision), RevisionNumber(kAdapterRevision),
                          kNotice, static_cast<unsigned>(stored), state, HclBusTypeName(seHclData.USBConfig[0]));
    // snprintf returns the length it wanted to write, so the count is limited to the 1023
    // characters really held; an error gives an empty banner.
    std::string banner(text, n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1) : 0);
    if (!config.empty()) banner += ", Description:\n" + config + "\n";
    // One byte is kept for the terminator; length is at least 1 here.
    std::size_t copy = std::min(banner.size(), length - 1);
    std::memcpy(buffer, banner.data(), copy);
    buffer[copy] = '\0';
}
