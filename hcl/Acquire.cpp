/*
 * Acquires the controller through the USB bridge, runs the start-up steps on it and keeps the last
 * error with its texts. seAcquireController has to succeed in opening the adapter before
 * seInitializeHcl will touch the hardware, since that function refuses while the acquired word is
 * 0. A failed attempt also notes why the adapter did not open, and the two message functions turn
 * that into advice for the user. All of this lives in file-level variables, so there is one
 * controller and one last error per process.
 */
#include "hcl/Acquire.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "hcl/DebugHooks.h"
#include "hcl/Hcl.h"
#include "hcl/HclAssert.h"
#include "hcl/HclData.h"
#include "hcl/HclOps.h"
#include "hcl/Lut.h"
#include "hcl/usbibridge.h"
#include "platform/Environment.h"
#include "platform/UsbDevice.h"

namespace {

int g_error = HCL_ERR_NONE;
uint32_t g_acquired = 0;
bool g_firstAcquisition = true;
// Set by a failed acquisition and cleared when the next one starts. At most one of this and
// g_usbAccessDenied is true, so at most one of the two advice texts is non-empty.
bool g_usbAdapterMissing = false;
bool g_usbAccessDenied = false;  // the adapter is there, but this user may not open it

// Indexed by error code, so the order must follow the HCL_ERR values, from 0 for no error to 17
// for unspecified.
const char* const kErrorTexts[] = {
    "There was no error detected",
    "Unable to find/load the KQ952xxx driver",
    "Unable to locate an KQ952xxx controller",
    "Unable to locate the USB adapter",
    "This program has not been configured",
    "Config CRC does not match configuration",
    "I2C bus/device initialization failure",
    "The controller has not been acquired",
    "IRQ interrupt handler failure",
    "Breakpoint: Register alignment error",
    "Breakpoint: Mask out of bounds",
    "Breakpoint: Timing not recognized",
    "Breakpoint: Register format not recognized",
    "Breakpoint: Register closing brace not found",
    "Breakpoint: Error parsing match value",
    "Breakpoint: Maximum breakpoints used",
    "Breakpoint: Error parsing access type",
    "An unspecified error occured",
};
constexpr int kErrorCount = sizeof kErrorTexts / sizeof kErrorTexts[0];

// Display memory is 000000h-05FFFFh; the look-up tables follow at once, so
// the clear stops where the first table begins.
constexpr uint32_t kDisplayMemoryUnits32 = kLut1Address / 4;

}  // namespace

int seGetLastError() { return g_error; }
void seSetLastError(int code) { g_error = code; }
uint32_t seGetAcquiredWord() { return g_acquired; }

int seGetLastErrorText(char* buffer, std::size_t length) {
    // A code outside the table borrows the unspecified text, while the return value stays as
    // stored: 40 prints as unspecified but returns 40. A null buffer or zero length just returns
    // the code.
    int code = g_error >= 0 && g_error < kErrorCount ? g_error : HCL_ERR_UNSPECIFIED;
    if (buffer && length > 0) {
        if (code == HCL_ERR_NONE) {
            std::snprintf(buffer, length, "%s", kErrorTexts[0]);
        } else {
            std::snprintf(buffer, length, "ERROR: %s", kErrorTexts[code]);
        }
    }
    return g_error;
}

// Takes the operations table out as well, whereas hcl::ClearBridgeAcquired only zeroes the word
// and leaves the table installed.
void seClearAcquired() {
    g_acquired = 0;
    hcl::InstallOps(nullptr);
}

void hcl::SetAdapterOpened(bool opened) { g_acquired = opened ? 255 : 0; }
void hcl::ClearBridgeAcquired() { g_acquired = 0; }

int seAcquireController() {
    g_error = HCL_ERR_NONE;
    g_usbAdapterMissing = false;
    g_usbAccessDenied = false;
    // The echo setting is taken from the configuration at the first attempt only, even if that
    // attempt then fails. Later changes to the flag are not picked up here.
    if (g_firstAcquisition) {
        g_firstAcquisition = false;
        hcl::SetWriteEcho((seHclData.Flags & sefDEBUG_REG_WRITES) != 0);
    }
    if (g_acquired) return 1;
    // Returns success without installing operations or setting g_acquired.
    if (!(seHclData.Flags & sefADAPTER_USB)) return 1;  // no other adapter exists
    hcl::InstallOps(&g_UsbBridgeOps);
    if (!seOpenAdapter()) {
        // No adapter: no operations table either, so nothing tries to reach it.
        hcl::InstallOps(nullptr);
        g_error = HCL_ERR_NO_ADAPTER;
        // Only an adapter that is not there at all is "not found": one that is
        // busy or broken was reported as such when it was opened.
        hcl::UsbDriver* driver = hcl::GetUsbDriver();
        // With the simulated board, or without a driver, both reasons stay false and the advice
        // functions return "".
        const bool real = driver && !hcl::UsingSimulatedBoard();
        g_usbAccessDenied = real && driver->AccessDenied();
        g_usbAdapterMissing = real && !g_usbAccessDenied && driver->Missing();
        return 0;
    }
    g_acquired = 255;
    return 1;
}

// The text sits in a static buffer that the next call overwrites, so callers must not free it or
// keep it for long.
const char* seGetLastErrorHint() {
    static char hint[256];
    if (g_error != HCL_ERR_NO_ADAPTER || !g_usbAdapterMissing) return "";
    // The adapter looked for; none when VORN_USB_ID could not be read (that was said already).
    std::string id = hcl::kDefaultUsbId;
    // `id` carries its own trailing space because the format runs straight on into "was". When the
    // variable cannot be parsed it becomes empty and the sentence reads "adapter was found".
    if (auto text = platform::GetEnv("VORN_USB_ID"); text && !text->empty())
        id = platform::ParseUsbId(*text, nullptr) ? *text + " " : "";
    else
        id += " ";
    const char* name = hcl::UsbDeviceName();
    // The last character of the device name serves as the board number, so the name must not be
    // empty. A serial number, when given, replaces this wording.
    std::string where = std::string("as board ") + name[std::strlen(name) - 1];
    if (auto serial = platform::GetEnv("VORN_USB_SERIAL"); serial && !serial->empty())
        where = "with serial number " + *serial;
    std::snprintf(hint, sizeof hint,
                  "No USB bridge adapter %swas found %s. To use the simulated board instead, "
                  "start VORN with VORN_ADAPTER=sim.",
                  id.c_str(), where.c_str());
    return hint;
}

// Returns a static buffer that is rebuilt on each call. The id is shown as given in the
// environment, without being parsed as seGetLastErrorHint does.
const char* seGetPermissionProblem() {
    static char text[1024];
    if (g_error != HCL_ERR_NO_ADAPTER || !g_usbAccessDenied) return "";
    std::string id = hcl::kDefaultUsbId;
    if (auto given = platform::GetEnv("VORN_USB_ID"); given && !given->empty()) id = *given;
    std::snprintf(text, sizeof text,
                  "ERROR: The USB adapter %s was found, but this user is not permitted to open it.\n"
                  "The udev rule 60-vorn.rules gives the logged-in user (TAG+=\"uaccess\") and the plugdev\n"
                  "group access to the adapter. The Debian package installs it in /usr/lib/udev/rules.d;\n"
                  "from the source folder install it with\n"
                  "    sudo install -m 644 packaging/60-vorn.rules /etc/udev/rules.d/\n"
                  "    sudo udevadm control --reload-rules && sudo udevadm trigger\n"
                  "then plug the adapter in again. Logged in from afar, join the group instead\n"
                  "(sudo adduser $USER plugdev) and log in again.\n",
                  id.c_str());
    // The rule is written for the default id, so another adapter needs this extra line. It is
    // appended at the terminator, with only the space left in the buffer as its limit.
    if (id != hcl::kDefaultUsbId) {
        const std::size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used,
                      "The rule names %s: for %s change its idVendor and idProduct to match.\n", hcl::kDefaultUsbId,
                      id.c_str());
    }
    return text;
}

// Configuration is checked before acquisition, so a bad configuration is reported even when no
// adapter is open. Nothing is printed or written to the controller until these checks have passed.
int seInitializeHcl(uint32_t flags) {
    g_error = HCL_ERR_NONE;
    // Turns "only" flags into "no" flags for everything else, as each pair lies 16 bits apart.
    // INIT_ONLYREGS (100000h) gives 80E2h: the CRC check, LCDs, LUT and video memory are off while
    // the registers stay on. Any "no" flags passed along with it are dropped.
    if (flags & INIT_ONLY_MASK) flags = (~flags & INIT_ONLY_MASK) >> 16;
    if (!(flags & INIT_NOCRC)) {
        // A stored CRC of 0 stands for a program that was never configured, so it is tested first
        // and gets its own error instead of a mismatch.
        if (seHclData.HclCRC == 0) {
            g_error = HCL_ERR_NOT_CONFIGURED;
            return 0;
        }
        if (seHclData.HclCRC != seComputeHclCrc()) {
            g_error = HCL_ERR_CRC;
            return 0;
        }
    }
    if (!g_acquired) {
        g_error = HCL_ERR_NOT_ACQUIRED;
        return 0;
    }
    hcl::ConsoleText("   List of HCL Initialization Events:\n");
    if (!(flags & INIT_NOREGS)) {
        seInitializeController();
        hcl::ConsoleText("   - Registers initialized as per configured settings.\n");
    } else {
        hcl::ConsoleText("   - Registers NOT initialized!\n");
    }
    if (!(flags & INIT_NOLUT)) {
        seLcdInitLut(0);
        seLcdInitLut(1);
        hcl::ConsoleText("   - LUT initialized.\n");
    } else {
        hcl::ConsoleText("   - LUT NOT initialized!\n");
    }
    if (!(flags & INIT_NOVRAM)) {
        // The count is in 32-bit units, so 60000h bytes are 18000h units.
        seFillMemory32(0, 0, kDisplayMemoryUnits32);
        hcl::ConsoleText("   - All video memory cleared to 00h.\n");
    } else {
        hcl::ConsoleText("   - Video memory NOT cleared!\n");
    }
    // No step above ends the function early. An error set while they ran shows up only here, after
    // the remaining steps have run too.
    return g_error == HCL_ERR_NONE ? 1 : 0;
}
