// A USB bridge adapter reached through libusb-1.0: one device, its first
// interface, one bulk OUT and one bulk IN endpoint.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct libusb_context;
struct libusb_device_handle;

namespace platform {

struct UsbId {
    uint16_t vendor = 0;
    uint16_t product = 0;
};
// Reads "vvvv:pppp" (hexadecimal); false for anything else.
bool ParseUsbId(const std::string& text, UsbId* id);

// One bulk IN transfer with the given time limit (never 0): a libusb result
// code, and the bytes received in `received`.
using BulkInAttempt = std::function<int(unsigned timeoutMs, std::size_t* received)>;
// Receives one packet within `timeoutMs` (milliseconds of `nowMs`). A
// zero-length packet is no answer: receiving goes on until data arrives or
// the time runs out, so a device that sends nothing but empty packets fails
// like a silent one (LIBUSB_ERROR_TIMEOUT) instead of holding its caller in
// a loop of empty receives.
int ReceiveSkippingEmpty(const BulkInAttempt& attempt, unsigned timeoutMs, const std::function<uint64_t()>& nowMs,
                         std::size_t* received);

class UsbDevice {
public:
    UsbDevice() = default;
    ~UsbDevice();
    UsbDevice(const UsbDevice&) = delete;
    UsbDevice& operator=(const UsbDevice&) = delete;

    // Opens the `index`-th device (counting from 0 in bus order) that carries
    // `id`, claims interface 0 and finds its bulk endpoints. On failure `why`
    // says what was missing.
    bool Open(UsbId id, int index, std::string* why);
    // True when the last Open found the device but was not permitted to open
    // or claim it.
    bool AccessDenied() const { return accessDenied_; }
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // Bulk transfers with a time limit. On failure `error` holds the libusb
    // error code (negative); `transferred`/`received` hold what moved anyway.
    // BulkIn skips zero-length packets (ReceiveSkippingEmpty).
    bool BulkOut(const uint8_t* data, std::size_t length, unsigned timeoutMs, std::size_t* transferred, int* error);
    bool BulkIn(uint8_t* buffer, std::size_t size, unsigned timeoutMs, std::size_t* received, int* error);

    // A short text naming the device and its endpoints.
    std::string Describe() const;

private:
    libusb_context* context_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
    unsigned char outEndpoint_ = 0;
    unsigned char inEndpoint_ = 0;
    bool claimed_ = false;
    bool accessDenied_ = false;
    UsbId id_;
    int index_ = 0;
};

}  // namespace platform
