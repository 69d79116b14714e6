// The driver of the real bridge, through libusb.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hcl/HclAssert.h"
#include "hcl/usbibridge.h"
#include "platform/Console.h"
#include "platform/Environment.h"
#include "platform/UsbDevice.h"

namespace hcl {

namespace {

// Only the last character counts: a name ending in "3" gives 3, one ending in "12" gives 2. A null
// or empty name, or one that ends in something other than a digit, gives board 0.
int BoardIndex(const char* deviceName) {
    std::size_t n = deviceName ? std::strlen(deviceName) : 0;
    char digit = n ? deviceName[n - 1] : '0';
    return (digit >= '0' && digit <= '9') ? digit - '0' : 0;
}

// Cuts the text to the buffer's size and returns the bytes copied. No terminating zero is added,
// so callers must go by the returned length.
std::size_t CopyText(const std::string& text, uint8_t* buffer, std::size_t size) {
    std::size_t n = text.size() < size ? text.size() : size;
    if (n) std::memcpy(buffer, text.data(), n);
    return n;
}

// The adapter id of VORN_USB_ID, else the default; false (said) when it cannot be read.
bool AdapterId(platform::UsbId* id) {
    // The default goes in first, so an unset or empty VORN_USB_ID leaves a usable id.
    platform::ParseUsbId(kDefaultUsbId, id);
    auto idText = platform::GetEnv("VORN_USB_ID");
    if (idText && !idText->empty() && !platform::ParseUsbId(*idText, id)) {
        ConsolePrintf("ERROR: VORN_USB_ID=%s is not of the form vvvv:pppp (hexadecimal).\n", idText->c_str());
        return false;
    }
    return true;
}

// An unset variable and an empty one both come back as "", which ResolveBoard takes as no serial
// number wanted.
std::string SerialWanted() { return platform::GetEnv("VORN_USB_SERIAL").value_or(""); }

class LibusbDriver final : public UsbDriver {
public:
    bool Open(const char* deviceName) override {
        platform::UsbId id;
        // Set afresh at each open, so a bad id from an earlier attempt does not linger. While it
        // is true, Missing() reports the adapter as missing although no device was looked for.
        idProblem_ = !AdapterId(&id);
        if (idProblem_) return false;
        std::string why;
        if (device_.Open(id, BoardIndex(deviceName), SerialWanted(), &why)) return true;
        // No device, and no permission to open it, are reported by the caller.
        if (device_.failure() != platform::UsbOpenFailure::NotFound && !device_.AccessDenied()) {
            if (platform::ConsoleCursorColumn() != 0) ConsoleText("\n");  // after RESET's " Resetting ..."
            ConsolePrintf("%s\n", why.c_str());
        }
        return false;
    }
    bool AccessDenied() const override { return device_.AccessDenied(); }
    bool Missing() const override { return idProblem_ || device_.failure() == platform::UsbOpenFailure::NotFound; }
    bool Gone() const override { return device_.Gone(); }
    // Turns the wanted serial number into the board digit of the adapter that carries it: a match
    // on the third adapter listed gives '2', whatever digit came in. With no match the digit is
    // returned unchanged.
    char ResolveBoard(char digit) override {
        const std::string serial = SerialWanted();
        platform::UsbId id;
        std::vector<platform::UsbAdapterInfo> adapters;
        // The serial number is tested first, so without one neither the id is parsed nor the
        // adapters listed.
        if (serial.empty() || !AdapterId(&id) || !platform::ListUsbAdapters(id, &adapters)) return digit;
        for (std::size_t i = 0; i < adapters.size() && i < 8; ++i)
            if (adapters[i].serial == serial) return static_cast<char>('0' + i);
        return digit;
    }
    void Close() override { device_.Close(); }
    bool IsOpen() const override { return device_.IsOpen(); }
    // The numbers are this transport's own constants, not read from the device; an open device is
    // still required.
    bool DriverVersion(uint16_t version[3]) override {
        if (!device_.IsOpen()) return false;
        version[0] = kTransportMajor;
        version[1] = kTransportMinor;
        version[2] = 0;
        return true;
    }
    bool PipeInfo(uint8_t* buffer, std::size_t size, std::size_t* returned) override {
        if (!device_.IsOpen()) return false;
        *returned = CopyText(device_.Describe(), buffer, size);
        return true;
    }
    // Data goes out on the request pipe only; another pipe number fails with EINVAL before the
    // device is touched. The unnamed flag is ignored.
    bool Send(int pipe, const uint8_t* data, std::size_t length, bool, std::size_t* accepted, int* error) override {
        if (pipe != kRequestPipe) {
            *error = EINVAL;
            return false;
        }
        return device_.BulkOut(data, length, kUsbSendTimeoutMs, accepted, error);
    }
    bool Receive(int pipe, uint8_t* buffer, std::size_t size, bool, std::size_t* received, int* error) override {
        if (pipe != kAnswerPipe) {
            *error = EINVAL;
            return false;
        }
        return device_.BulkIn(buffer, size, kUsbReceiveTimeoutMs, received, error);
    }

private:
    platform::UsbDevice device_;
    bool idProblem_ = false;
};

}  // namespace

std::unique_ptr<UsbDriver> MakeLibusbDriver() { return std::make_unique<LibusbDriver>(); }

// False with the text untouched means a bad id, already reported on the console; a failed listing
// returns false with the error in the text. Finding no adapters counts as success.
bool UsbAdapterListing(std::string* text) {
    platform::UsbId id;
    if (!AdapterId(&id)) return false;
    std::vector<platform::UsbAdapterInfo> adapters;
    std::string why;
    char idText[16];
    std::snprintf(idText, sizeof idText, "%04x:%04x", id.vendor, id.product);
    if (!platform::ListUsbAdapters(id, &adapters, &why)) {
        *text = "ERROR: The USB adapters cannot be listed: " + why + ".\n";
        return false;
    }
    if (adapters.empty()) {
        *text = std::string("No USB bridge adapter ") + idText + " was found.\n";
        return true;
    }
    *text = std::string("USB bridge adapters ") + idText + " (KQ9BOARD picks by board number, VORN_USB_SERIAL by serial number):\n";
    char line[512];
    std::snprintf(line, sizeof line, "%-6s %-4s %-12s %-24s %s\n", "Board", "Bus", "Port path", "Serial number",
                  "Product");
    *text += line;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        const platform::UsbAdapterInfo& a = adapters[i];
        // ResolveBoard searches only the first eight adapters, so later ones get "-" instead of a
        // number.
        const std::string board = i < 8 ? std::to_string(i) : "-";
        const std::string serial = a.accessible ? (a.serial.empty() ? "(none)" : a.serial) : "(no access)";
        // The bus takes three digits and two spaces, which matches the header's four-character
        // column and its one space.
        std::snprintf(line, sizeof line, "%-6s %03d  %-12s %-24s %s\n", board.c_str(), a.bus, a.portPath.c_str(),
                      serial.c_str(), a.product.c_str());
        *text += line;
    }
    return true;
}

}  // namespace hcl
