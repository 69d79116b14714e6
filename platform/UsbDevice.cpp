/*
 * Talks to one USB device through libusb. Open finds it by id, picks the first bulk endpoint of
 * each direction and claims interface 0, after which BulkOut and BulkIn can move data. Both check
 * only the handle, so a failed Open undoes its partial work through Close. The libusb context is
 * created on the first Open, survives Close and ends with the object. BulkIn hands its transfer as
 * a callback to ReceiveSkippingEmpty, which keeps the overall time limit.
 */
#include "platform/UsbDevice.h"

#include <libusb.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/Text.h"

namespace platform {

bool ParseUsbId(const std::string& text, UsbId* id) {
    auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    auto hex = [](const std::string& s, uint16_t* out) {
        // Four digits at most keep the value within 16 bits; a second colon in the text fails
        // below as a non-digit.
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
    // Both halves are parsed into a local first, so a bad product leaves `*id` untouched.
    UsbId parsed;
    if (!hex(text.substr(0, colon), &parsed.vendor) || !hex(text.substr(colon + 1), &parsed.product)) return false;
    if (id) *id = parsed;
    return true;
}

int ReceiveSkippingEmpty(const BulkInAttempt& attempt, unsigned timeoutMs, const std::function<uint64_t()>& nowMs,
                         std::size_t* received) {
    *received = 0;
    const uint64_t start = nowMs();
    for (;;) {
        // Each attempt gets only what is left of the limit: with 100 ms, an empty packet after 30
        // ms leaves 70 for the next.
        uint64_t spent = nowMs() - start;
        if (spent >= timeoutMs) return LIBUSB_ERROR_TIMEOUT;  // a limit of 0 would mean "wait for ever"
        std::size_t got = 0;
        int rc = attempt(static_cast<unsigned>(timeoutMs - spent), &got);
        // An error ends the loop too, and any bytes that came with it are still reported.
        if (rc != 0 || got > 0) {
            *received = got;
            return rc;
        }
    }
}

namespace {

uint64_t MonotonicMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

UsbDevice::~UsbDevice() {
    Close();
    // The context must outlive the handle, so it goes after Close.
    if (context_) libusb_exit(context_);
}

void UsbDevice::Close() {
    if (handle_) {
        // The interface is released while the handle is still valid, and only if Open got as far
        // as claiming it.
        if (claimed_) libusb_release_interface(handle_, 0);
        libusb_close(handle_);
    }
    handle_ = nullptr;
    claimed_ = false;
    outEndpoint_ = inEndpoint_ = 0;
}

bool UsbDevice::Open(UsbId id, int index, std::string* why) {
    Close();
    id_ = id;
    index_ = index;
    accessDenied_ = false;
    auto fail = [&](const std::string& text) {
        if (why) *why = text;
        Close();
        return false;
    };
    if (!context_ && libusb_init(&context_) != 0) {
        context_ = nullptr;
        return fail("libusb could not be initialised");
    }
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(context_, &list);
    if (count < 0) return fail("the USB devices could not be listed");
    libusb_device* found = nullptr;
    int seen = 0;
    for (ssize_t i = 0; i < count && !found; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) != 0) continue;
        if (d.idVendor != id.vendor || d.idProduct != id.product) continue;
        // Only devices with the wanted id are counted, so index 1 picks the second match wherever
        // it stands in the list.
        if (seen++ == index) found = list[i];
    }
    int rc = found ? libusb_open(found, &handle_) : LIBUSB_ERROR_NO_DEVICE;
    if (rc == 0) {
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(found, &config) == 0 && config) {
            if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
                const libusb_interface_descriptor& intf = config->interface[0].altsetting[0];
                for (int e = 0; e < intf.bNumEndpoints; ++e) {
                    const libusb_endpoint_descriptor& ep = intf.endpoint[e];
                    // The low two bits of bmAttributes hold the transfer type.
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
    // Drops the list's device references; an opened handle keeps its own. From here on `found` is
    // only tested for null.
    libusb_free_device_list(list, 1);
    char idText[16];
    std::snprintf(idText, sizeof idText, "%04x:%04x", id.vendor, id.product);
    if (rc != 0) {
        if (!found) return fail(std::string("no USB device ") + idText + " number " + std::to_string(index));
        accessDenied_ = rc == LIBUSB_ERROR_ACCESS;
        return fail(std::string("USB device ") + idText + " could not be opened: " + libusb_error_name(rc));
    }
    // 0 can mark a missing endpoint because endpoint 0 is reserved for control transfers.
    if (!outEndpoint_ || !inEndpoint_) return fail(std::string("USB device ") + idText + " has no bulk endpoints");
    // Set before the claim, because it is the claim that then detaches a kernel driver; releasing
    // the interface attaches it again.
    libusb_set_auto_detach_kernel_driver(handle_, 1);
    rc = libusb_claim_interface(handle_, 0);
    accessDenied_ = rc == LIBUSB_ERROR_ACCESS;
    if (rc != 0) return fail(std::string("USB device ") + idText + " is busy: " + libusb_error_name(rc));
    claimed_ = true;
    return true;
}

bool UsbDevice::BulkOut(const uint8_t* data, std::size_t length, unsigned timeoutMs, std::size_t* transferred,
                        int* error) {
    if (transferred) *transferred = 0;
    // libusb takes the length as an int, so a larger one is refused before the cast.
    if (!handle_ || length > INT_MAX) {
        if (error) *error = LIBUSB_ERROR_NO_DEVICE;
        return false;
    }
    int done = 0;
    int rc = libusb_bulk_transfer(handle_, outEndpoint_, const_cast<unsigned char*>(data), static_cast<int>(length),
                                  &done, timeoutMs);
    // Filled in before the result is checked, since a transfer that times out may have moved part
    // of the data.
    if (transferred) *transferred = done > 0 ? static_cast<std::size_t>(done) : 0;
    if (rc != 0) {
        if (error) *error = rc;
        return false;
    }
    return true;
}

bool UsbDevice::BulkIn(uint8_t* buffer, std::size_t size, unsigned timeoutMs, std::size_t* received, int* error) {
    if (received) *received = 0;
    if (!handle_ || size > INT_MAX) {
        if (error) *error = LIBUSB_ERROR_NO_DEVICE;
        return false;
    }
    std::size_t got = 0;
    // A limit of 0 is raised to 1 ms, as ReceiveSkippingEmpty would otherwise time out before its
    // first attempt.
    int rc = ReceiveSkippingEmpty(
        [&](unsigned limitMs, std::size_t* n) {
            int done = 0;
            int r = libusb_bulk_transfer(handle_, inEndpoint_, buffer, static_cast<int>(size), &done, limitMs);
            *n = done > 0 ? static_cast<std::size_t>(done) : 0;
            return r;
        },
        timeoutMs == 0 ? 1 : timeoutMs, MonotonicMilliseconds, &got);
    if (received) *received = got < size ? got : size;
    if (rc != 0) {
        if (error) *error = rc;
        return false;
    }
    return true;
}

// After Close the id and index of the last Open remain, while both endpoints read 00h.
std::string UsbDevice::Describe() const {
    char text[128];
    std::snprintf(text, sizeof text, "USB %04x:%04x #%d pipe 0: EP %02Xh bulk OUT, pipe 2: EP %02Xh bulk IN", id_.vendor,
                  id_.product, index_, outEndpoint_, inEndpoint_);
    return text;
}

}  // namespace platform
