/*
 * Finds USB adapters by vendor and product id, opens one and moves bulk data through it with
 * libusb, turning libusb's results into errno values and readable reasons. Listing and opening
 * build the same sorted candidate list, so an index from the listing picks the same device in Open
 * while the bus is unchanged. A transfer needs a successful Open first; Close, which Open also
 * runs at its start, resets the per-device state. The transfers share two flags: one marks a
 * vanished device and stops further calls to it, the other is set by a failed receive and makes
 * the next send drain the IN endpoint first.
 */
#include "platform/UsbDevice.h"

#include <libusb.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/Text.h"

namespace platform {

// Splits at the first colon and needs one to four digits on each side: "1a:2B3c" gives 0x001a and
// 0x2b3c, while ":2b3c", "1a:" and "12345:1" fail. A second colon falls into the product part and
// fails there as a non-digit. `id` is written only after both halves have parsed, and may be null
// when just the check is wanted.
bool ParseUsbId(const std::string& text, UsbId* id) {
    auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    auto hex = [](const std::string& s, uint16_t* out) {
        // Four digits at most keep the value within 16 bits, so the cast below loses nothing.
        if (s.empty() || s.size() > 4) return false;
        unsigned v = 0;
        for (char c : s) {
            const int d = HexDigitValue(c);
            if (d < 0) return false;
            v = v * 16 + static_cast<unsigned>(d);
        }
        *out = static_cast<uint16_t>(v);
        return true;
    };
    UsbId parsed;
    if (!hex(text.substr(0, colon), &parsed.vendor) || !hex(text.substr(colon + 1), &parsed.product)) return false;
    if (id) *id = parsed;
    return true;
}

// The limit covers the whole wait, so each round passes on only what is left of it: with 100 ms,
// an empty packet after 30 ms leaves 70 for the next attempt. `received` must not be null.
int ReceiveSkippingEmpty(const BulkInAttempt& attempt, unsigned timeoutMs, const std::function<uint64_t()>& nowMs,
                         std::size_t* received) {
    *received = 0;
    const uint64_t start = nowMs();
    for (;;) {
        // `nowMs` must not run backwards: the unsigned difference would wrap to a huge number and
        // end the wait as a timeout.
        uint64_t spent = nowMs() - start;
        if (spent >= timeoutMs) return LIBUSB_ERROR_TIMEOUT;  // a limit of 0 would mean "wait for ever"
        std::size_t got = 0;
        int rc = attempt(static_cast<unsigned>(timeoutMs - spent), &got);
        // An error ends the loop even without data, and bytes that came with an error are handed
        // over beside its code.
        if (rc != 0 || got > 0) {
            *received = got;
            return rc;
        }
    }
}

namespace {

// The monotonic clock does not jump when the wall clock is set, so a running limit keeps its
// length. Nanoseconds are cut to whole milliseconds: 2 s and 1,999,999 ns give 2001.
uint64_t MonotonicMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// How long a leftover answer may take to come out after a failed receive.
constexpr unsigned kStaleAnswerWaitMs = 20;

// Borrows `device` from the libusb list without taking a reference, so the list may be freed only
// after the candidates' last use.
struct Candidate {
    libusb_device* device = nullptr;
    int bus = 0;
    std::vector<uint8_t> ports;
    int address = 0;
};

// The devices of `list` that carry `id`, in board order.
std::vector<Candidate> Candidates(libusb_device** list, ssize_t count, UsbId id) {
    std::vector<Candidate> found;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor d{};
        // A device whose descriptor cannot be read is passed over and does not end the search.
        if (libusb_get_device_descriptor(list[i], &d) != 0) continue;
        if (d.idVendor != id.vendor || d.idProduct != id.product) continue;
        Candidate c;
        c.device = list[i];
        c.bus = libusb_get_bus_number(list[i]);
        c.address = libusb_get_device_address(list[i]);
        // A USB path has at most seven port numbers, so eight places are enough. On an error `n`
        // is negative and the path stays empty.
        uint8_t ports[8];
        int n = libusb_get_port_numbers(list[i], ports, sizeof ports);
        if (n > 0) c.ports.assign(ports, ports + n);
        found.push_back(c);
    }
    // Ports compare as numbers, level by level: 1.2 comes before 1.10, which a comparison of the
    // texts would reverse. The address is no key, because it can change each time a device is
    // plugged in.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.bus != b.bus ? a.bus < b.bus : a.ports < b.ports;
    });
    return found;
}

// A candidate without port numbers gives the bus alone, such as "3".
std::string PortPath(const Candidate& c) {
    std::string path = std::to_string(c.bus);
    for (std::size_t i = 0; i < c.ports.size(); ++i) path += (i == 0 ? "-" : ".") + std::to_string(c.ports[i]);
    return path;
}

// Index 0 is how a descriptor says that it has no such string. A failed read gives "" too, so
// callers cannot tell the two apart.
std::string StringDescriptor(libusb_device_handle* handle, uint8_t index) {
    if (!handle || index == 0) return "";
    unsigned char text[256];
    int n = libusb_get_string_descriptor_ascii(handle, index, text, sizeof text);
    return n > 0 ? std::string(reinterpret_cast<char*>(text), static_cast<std::size_t>(n)) : "";
}

// Open searches this way only for a serial number that is not empty, so a device that yields ""
// here never matches.
std::string SerialOf(libusb_device* device, libusb_device_handle* handle) {
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(device, &d) != 0) return "";
    return StringDescriptor(handle, d.iSerialNumber);
}

}  // namespace

// LIBUSB_ERROR_OTHER has no case of its own and ends in the default, where it looks the same as an
// I/O error.
int UsbErrorToErrno(int libusbError) {
    switch (libusbError) {
    case LIBUSB_SUCCESS: return 0;
    case LIBUSB_ERROR_IO: return EIO;
    case LIBUSB_ERROR_INVALID_PARAM: return EINVAL;
    case LIBUSB_ERROR_ACCESS: return EACCES;
    case LIBUSB_ERROR_NO_DEVICE: return ENODEV;
    case LIBUSB_ERROR_NOT_FOUND: return ENOENT;
    case LIBUSB_ERROR_BUSY: return EBUSY;
    case LIBUSB_ERROR_TIMEOUT: return ETIMEDOUT;
    case LIBUSB_ERROR_OVERFLOW: return EOVERFLOW;
    case LIBUSB_ERROR_PIPE: return EPIPE;
    case LIBUSB_ERROR_INTERRUPTED: return EINTR;
    case LIBUSB_ERROR_NO_MEM: return ENOMEM;
    case LIBUSB_ERROR_NOT_SUPPORTED: return ENOSYS;
    default: return EIO;
    }
}

// Works in a libusb context of its own that ends with the call, apart from the one a UsbDevice
// keeps. True with an empty list means that no device carries `id`.
bool ListUsbAdapters(UsbId id, std::vector<UsbAdapterInfo>* adapters, std::string* why) {
    adapters->clear();
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0) {
        if (why) *why = "libusb could not be initialised";
        return false;
    }
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(context, &list);
    if (count < 0) {
        libusb_exit(context);
        if (why) *why = "the USB devices could not be listed";
        return false;
    }
    for (const Candidate& c : Candidates(list, count, id)) {
        UsbAdapterInfo info;
        info.bus = c.bus;
        info.portPath = PortPath(c);
        info.address = c.address;
        libusb_device_handle* handle = nullptr;
        int rc = libusb_open(c.device, &handle);
        // Only a refused permission clears this flag. After any other failure to open, it stays
        // true while the serial number and product are empty.
        info.accessible = rc != LIBUSB_ERROR_ACCESS;
        if (rc == 0) {
            libusb_device_descriptor d{};
            if (libusb_get_device_descriptor(c.device, &d) == 0) {
                info.serial = StringDescriptor(handle, d.iSerialNumber);
                info.product = StringDescriptor(handle, d.iProduct);
            }
            libusb_close(handle);
        }
        adapters->push_back(info);
    }
    // The 1 also drops the list's reference to each device, so this comes after the last use of a
    // candidate and before the context ends.
    libusb_free_device_list(list, 1);
    libusb_exit(context);
    return true;
}

// The handle has to be closed before its context ends. Close leaves the context alone, so a later
// Open can use it again.
UsbDevice::~UsbDevice() {
    Close();
    if (context_) libusb_exit(context_);
}

// Harmless on a closed device. `failure_` is kept, so failure() still answers after a failed Open
// has closed everything.
void UsbDevice::Close() {
    if (handle_) {
        // A vanished device has no interface left to release, but its handle must still be closed.
        if (claimed_ && !gone_) libusb_release_interface(handle_, 0);
        libusb_close(handle_);
    }
    handle_ = nullptr;
    claimed_ = false;
    gone_ = false;
    staleAnswer_ = false;
    // Open fills these only while they are zero; old values would carry over to the next device.
    outEndpoint_ = inEndpoint_ = 0;
}

bool UsbDevice::Open(UsbId id, int index, const std::string& serial, std::string* why) {
    Close();
    id_ = id;
    index_ = index;
    failure_ = UsbOpenFailure::None;
    char idText[16];
    std::snprintf(idText, sizeof idText, "%04x:%04x", id.vendor, id.product);
    // Every failure leaves through here, so a failed Open keeps no handle and IsOpen() is false
    // afterwards.
    auto fail = [&](UsbOpenFailure failure, const std::string& text) {
        failure_ = failure;
        if (why) *why = text;
        Close();
        return false;
    };
    if (!context_ && libusb_init(&context_) != 0) {
        context_ = nullptr;
        return fail(UsbOpenFailure::Other, "libusb could not be initialised");
    }
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(context_, &list);
    if (count < 0) return fail(UsbOpenFailure::Other, "the USB devices could not be listed");
    const std::vector<Candidate> candidates = Candidates(list, count, id);
    libusb_device* found = nullptr;
    // Stands when nothing is chosen: an index below zero or past the end, or a serial number that
    // no opened candidate has.
    int rc = LIBUSB_ERROR_NO_DEVICE;
    if (!serial.empty()) {
        // The serial number is read from each candidate in turn.
        bool denied = false;
        for (std::size_t i = 0; i < candidates.size() && !found; ++i) {
            libusb_device_handle* handle = nullptr;
            int r = libusb_open(candidates[i].device, &handle);
            // Only remembered, since a later candidate may still match. If none does, the refusal
            // is reported, because the refused device may be the one asked for.
            if (r == LIBUSB_ERROR_ACCESS) denied = true;
            if (r != 0) continue;
            if (SerialOf(candidates[i].device, handle) == serial) {
                // The handle that read the serial number stays open as the device's own, and
                // `index_` takes the position found in place of the caller's index.
                found = candidates[i].device;
                handle_ = handle;
                index_ = static_cast<int>(i);
                rc = 0;
            } else {
                libusb_close(handle);
            }
        }
        if (!found && denied) rc = LIBUSB_ERROR_ACCESS;
    } else if (index >= 0 && static_cast<std::size_t>(index) < candidates.size()) {
        found = candidates[static_cast<std::size_t>(index)].device;
        rc = libusb_open(found, &handle_);
    }
    if (rc != 0) handle_ = nullptr;
    if (rc == 0) {
        // Only alternate setting 0 of the first interface is searched. An unreadable configuration
        // leaves both endpoints zero and is reported below as having no bulk endpoints.
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(found, &config) == 0 && config) {
            if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
                const libusb_interface_descriptor& intf = config->interface[0].altsetting[0];
                for (int e = 0; e < intf.bNumEndpoints; ++e) {
                    const libusb_endpoint_descriptor& ep = intf.endpoint[e];
                    // The low two bits hold the transfer type, and the top bit of the address the
                    // direction: 0x81 is IN, 0x02 is OUT. The first of each wins. Zero can mean
                    // "none yet" because endpoint 0 is the control endpoint.
                    if ((ep.bmAttributes & 3) != LIBUSB_TRANSFER_TYPE_BULK) continue;
                    if ((ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0) {
                        if (!inEndpoint_) inEndpoint_ = ep.bEndpointAddress;
                    } else if (!outEndpoint_) {
                        outEndpoint_ = ep.bEndpointAddress;
                    }
                }
            }
            libusb_free_config_descriptor(config);
        }
    }
    // The open handle holds its own reference to the device. From here on `found` is only tested
    // for null and must not be passed to libusb.
    libusb_free_device_list(list, 1);
    // Must come before the test for a missing device: a refused serial number search also leaves
    // `found` null.
    if (rc == LIBUSB_ERROR_ACCESS)
        return fail(UsbOpenFailure::AccessDenied, std::string("USB device ") + idText + " may not be opened by this user");
    if (rc != 0 && !found) {
        if (!serial.empty())
            return fail(UsbOpenFailure::NotFound, std::string("no USB device ") + idText + " with serial number " + serial);
        return fail(UsbOpenFailure::NotFound, std::string("no USB device ") + idText + " number " + std::to_string(index));
    }
    if (rc != 0)
        return fail(UsbOpenFailure::Other, std::string("USB device ") + idText + " could not be opened: " + libusb_error_name(rc));
    if (!outEndpoint_ || !inEndpoint_)
        return fail(UsbOpenFailure::Other, std::string("USB device ") + idText + " has no bulk endpoints");
    // Must precede the claim, which is when libusb detaches a kernel driver. The result is
    // ignored, as the claim shows whether the interface can be had.
    libusb_set_auto_detach_kernel_driver(handle_, 1);
    rc = libusb_claim_interface(handle_, 0);
    if (rc == LIBUSB_ERROR_BUSY)
        return fail(UsbOpenFailure::Busy, std::string("ERROR: The USB adapter ") + idText +
                                              " is busy: another program is using it. Close that program, or "
                                              "choose another adapter with KQ9BOARD or VORN_USB_SERIAL.");
    if (rc == LIBUSB_ERROR_ACCESS)
        return fail(UsbOpenFailure::AccessDenied, std::string("USB device ") + idText + " may not be claimed by this user");
    if (rc != 0)
        return fail(UsbOpenFailure::Other, std::string("USB device ") + idText + " could not be claimed: " + libusb_error_name(rc));
    claimed_ = true;
    return true;
}

// `gone_` set here stays set until Close. A halt is cleared on the one endpoint that failed; other
// codes change nothing.
void UsbDevice::AfterFailure(int rc, unsigned char endpoint) {
    if (rc == LIBUSB_ERROR_NO_DEVICE) {
        gone_ = true;
    } else if (rc == LIBUSB_ERROR_PIPE && handle_) {
        // A halted endpoint stays halted until the host clears it.
        if (libusb_clear_halt(handle_, endpoint) == LIBUSB_ERROR_NO_DEVICE) gone_ = true;
    }
}

// Reads and discards until a read fails, normally by staying silent for 20 ms. The 64 rounds bound
// it to 4 MiB and about 1.3 s, which come on top of the following send's own limit. The flag is
// cleared first, so one failed receive causes one drain.
void UsbDevice::DropStaleAnswer() {
    staleAnswer_ = false;
    std::vector<unsigned char> sink(64 * 1024);
    for (int i = 0; i < 64; ++i) {  // a bound, in case the device keeps sending
        int done = 0;
        int rc = libusb_bulk_transfer(handle_, inEndpoint_, sink.data(), static_cast<int>(sink.size()), &done,
                                      kStaleAnswerWaitMs);
        if (rc != 0) {
            // A timeout is the expected end, with nothing left to take away.
            if (rc != LIBUSB_ERROR_TIMEOUT) AfterFailure(rc, inEndpoint_);
            return;
        }
    }
}

bool UsbDevice::BulkOut(const uint8_t* data, std::size_t length, unsigned timeoutMs, std::size_t* transferred,
                        int* error) {
    if (transferred) *transferred = 0;
    if (!handle_ || length > INT_MAX) {
        if (error) *error = ENODEV;
        return false;
    }
    // Comes before `gone_` is tested below, because the drain itself may find the device gone; the
    // send then fails with ENODEV without being tried.
    if (staleAnswer_ && !gone_) DropStaleAnswer();
    int done = 0;
    int rc = gone_ ? LIBUSB_ERROR_NO_DEVICE
                   : libusb_bulk_transfer(handle_, outEndpoint_, const_cast<unsigned char*>(data),
                                          static_cast<int>(length), &done, timeoutMs);
    // Set before the result is checked, since a send that times out may have moved part of its
    // data.
    if (transferred) *transferred = done > 0 ? static_cast<std::size_t>(done) : 0;
    if (rc != 0) {
        AfterFailure(rc, outEndpoint_);
        if (error) *error = UsbErrorToErrno(rc);
        return false;
    }
    return true;
}

bool UsbDevice::BulkIn(uint8_t* buffer, std::size_t size, unsigned timeoutMs, std::size_t* received, int* error) {
    if (received) *received = 0;
    if (!handle_ || size > INT_MAX) {
        if (error) *error = ENODEV;
        return false;
    }
    std::size_t got = 0;
    // A limit of 0 becomes 1 ms; ReceiveSkippingEmpty would otherwise time out without a single
    // attempt.
    int rc = gone_ ? LIBUSB_ERROR_NO_DEVICE
                   : ReceiveSkippingEmpty(
                         [&](unsigned limitMs, std::size_t* n) {
                             int done = 0;
                             int r = libusb_bulk_transfer(handle_, inEndpoint_, buffer, static_cast<int>(size), &done,
                                                          limitMs);
                             *n = done > 0 ? static_cast<std::size_t>(done) : 0;
                             return r;
                         },
                         timeoutMs == 0 ? 1 : timeoutMs, MonotonicMilliseconds, &got);
    if (received) *received = got < size ? got : size;
    if (rc != 0) {
        AfterFailure(rc, inEndpoint_);
        // Follows AfterFailure, which may set `gone_`: a vanished device has no late answer to
        // drain.
        staleAnswer_ = !gone_;
        if (error) *error = UsbErrorToErrno(rc);
        return false;
    }
    // A receive repeated after a failed one may bring the late answer; the next send is then
    // spared the drain and its wait.
    staleAnswer_ = false;
    return true;
}
// After Close the endpoints show as 00h, while the id and number remain those of the last Open.
std::string UsbDevice::Describe() const {
    char text[128];
    std::snprintf(text, sizeof text, "USB %04x:%04x #%d pipe 0: EP %02Xh bulk OUT, pipe 2: EP %02Xh bulk IN", id_.vendor,
                  id_.product, index_, outEndpoint_, inEndpoint_);
    return text;
}

}  // namespace platform
