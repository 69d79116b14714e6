// A USB bridge adapter reached through libusb-1.0: one device, its first
// interface, one bulk OUT and one bulk IN endpoint.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// Why the last Open failed.
enum class UsbOpenFailure {
    None,
    NotFound,      // no such device (or none with the serial number asked for)
    AccessDenied,  // found, but this user may not open it
    Busy,          // found, but another program has claimed its interface
    Other,         // found, but it could not be used (no bulk endpoints, I/O error)
};

// One adapter as the USB bus shows it.
struct UsbAdapterInfo {
    int bus = 0;
    std::string portPath;  // "1-4.2": bus, then the hub ports down to the device
    int address = 0;
    std::string serial;    // empty when the device could not be opened to read it
    std::string product;
    bool accessible = true;  // false when this user may not open it
};

// The devices that carry `id`, in the order boards are numbered: by bus, then
// by port path, so the numbering stays the same from one run to the next as
// long as the adapters stay in the same ports. False when libusb cannot list
// devices.
bool ListUsbAdapters(UsbId id, std::vector<UsbAdapterInfo>* adapters, std::string* why = nullptr);

// The errno value that stands for a libusb error code (EIO for one it does not know).
int UsbErrorToErrno(int libusbError);

class UsbDevice {
public:
    UsbDevice() = default;
    ~UsbDevice();
    UsbDevice(const UsbDevice&) = delete;
    UsbDevice& operator=(const UsbDevice&) = delete;

    // Opens the `index`-th device (counting from 0 in the order of
    // ListUsbAdapters) that carries `id`, or, when `serial` is not empty, the
    // one with that serial number; claims interface 0 and finds its bulk
    // endpoints. On failure `why` says what went wrong and failure() why.
    bool Open(UsbId id, int index, const std::string& serial, std::string* why);
    UsbOpenFailure failure() const { return failure_; }
    // True when the last Open found the device but was not permitted to open
    // or claim it.
    bool AccessDenied() const { return failure_ == UsbOpenFailure::AccessDenied; }
    // True once the open device has gone away (unplugged): every transfer
    // fails from then on, until the next Open.
    bool Gone() const { return gone_; }
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // Bulk transfers with a time limit. On failure `error` holds the errno
    // value of what went wrong; `transferred`/`received` hold what moved
    // anyway. BulkIn skips zero-length packets (ReceiveSkippingEmpty).
    // A halted (stalled) endpoint is cleared after the failure is reported,
    // so the next transfer can go through. After a failed receive the answer
    // may still come; the next BulkOut first takes away whatever the device
    // still had to send, so that a late answer is never taken for the answer
    // to the new request.
    bool BulkOut(const uint8_t* data, std::size_t length, unsigned timeoutMs, std::size_t* transferred, int* error);
    bool BulkIn(uint8_t* buffer, std::size_t size, unsigned timeoutMs, std::size_t* received, int* error);

    // A short text naming the device and its endpoints.
    std::string Describe() const;

private:
    // After a failed transfer: note a vanished device, clear a halt.
    void AfterFailure(int rc, unsigned char endpoint);
    void DropStaleAnswer();

    libusb_context* context_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
    unsigned char outEndpoint_ = 0;
    unsigned char inEndpoint_ = 0;
    bool claimed_ = false;
    bool gone_ = false;
    bool staleAnswer_ = false;  // a receive failed: an answer may still be on its way
    UsbOpenFailure failure_ = UsbOpenFailure::None;
    UsbId id_;
    int index_ = 0;
};

}  // namespace platform
