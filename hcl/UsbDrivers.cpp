// The driver of the real bridge, through libusb.
#include <cerrno>
#include <cstring>
#include <string>

#include "hcl/HclAssert.h"
#include "hcl/usbibridge.h"
#include "platform/Console.h"
#include "platform/Environment.h"
#include "platform/UsbDevice.h"

namespace hcl {

namespace {

// Takes the index from the last character only: a name ending in "-3" gives 3. A null or empty
// name, or one without a final digit, gives 0.
int BoardIndex(const char* deviceName) {
    std::size_t n = deviceName ? std::strlen(deviceName) : 0;
    char digit = n ? deviceName[n - 1] : '0';
    return (digit >= '0' && digit <= '9') ? digit - '0' : 0;
}

// Cuts the text to the buffer and adds no terminator; the returned count is the only mark of its
// end.
std::size_t CopyText(const std::string& text, uint8_t* buffer, std::size_t size) {
    std::size_t n = text.size() < size ? text.size() : size;
    if (n) std::memcpy(buffer, text.data(), n);
    return n;
}

class LibusbDriver final : public UsbDriver {
public:
    bool Open(const char* deviceName) override {
        auto idText = platform::GetEnv("VORN_USB_ID");
        platform::UsbId id;
        // The default goes in first, so an unset or empty VORN_USB_ID keeps it. A malformed value
        // is refused rather than replaced by the default, which could open the wrong adapter.
        platform::ParseUsbId(kDefaultUsbId, &id);
        if (idText && !idText->empty() && !platform::ParseUsbId(*idText, &id)) {
            ConsolePrintf("ERROR: VORN_USB_ID=%s is not of the form vvvv:pppp (hexadecimal).\n", idText->c_str());
            return false;
        }
        std::string why;
        if (device_.Open(id, BoardIndex(deviceName), &why)) return true;
        // No device, and no permission to open it, are reported by the caller.
        if (why.rfind("no USB device", 0) != 0 && !device_.AccessDenied()) ConsolePrintf("%s\n", why.c_str());
        return false;
    }
    bool AccessDenied() const override { return device_.AccessDenied(); }
    void Close() override { device_.Close(); }
    bool IsOpen() const override { return device_.IsOpen(); }
    // Reports this program's own transport version, 2.0, not one read from the device; it passes
    // the 1.34 check in seUsbTransportOpen().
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
    // The transfer flag is left unnamed because the bulk transfer is the same either way. A wrong
    // pipe fails with EINVAL before the device is touched.
    bool Send(int pipe, const uint8_t* data, std::size_t length, bool, std::size_t* accepted, int* error) override {
        if (pipe != kRequestPipe) {
            *error = EINVAL;
            return false;
        }
        return device_.BulkOut(data, length, kUsbSendTimeoutMs, accepted, error);
    }
    // The time limit handed to BulkIn is what meets the UsbDriver rule that a receive must come
    // back.
    bool Receive(int pipe, uint8_t* buffer, std::size_t size, bool, std::size_t* received, int* error) override {
        if (pipe != kAnswerPipe) {
            *error = EINVAL;
            return false;
        }
        return device_.BulkIn(buffer, size, kUsbReceiveTimeoutMs, received, error);
    }

private:
    platform::UsbDevice device_;
};

}  // namespace

std::unique_ptr<UsbDriver> MakeLibusbDriver() { return std::make_unique<LibusbDriver>(); }

}  // namespace hcl
