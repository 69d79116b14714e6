// The USB bridge adapter as the kernel's usbdevfs interface shows it to
// libusb: the requests of one device node (claim, release, URBs, halts,
// resets, driver queries) answered by a model of a high-speed USB device
// whose bulk OUT endpoint feeds the simulated board's bridge and whose bulk
// IN endpoint returns the board's answers in 512-byte packets (a short
// packet ends a transfer). A test fixture only: never part of the program.
//
// Faults are armed by marker writes: a register write of value V to REG[00h]
// (read-only on the chip, so harmless) arms the faults given for V, which
// then strike the N-th matching URB after the marker.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <umockdev.h>

#include "sim/Board.h"

namespace usbemu {

inline constexpr uint16_t kVendor = 0x1209;
inline constexpr uint16_t kProduct = 0x5264;
inline constexpr unsigned char kOutEndpoint = 0x01;
inline constexpr unsigned char kInEndpoint = 0x82;
inline constexpr std::size_t kMaxPacket = 512;  // high-speed bulk
inline constexpr const char* kManufacturer = "VORN test fixture";
inline constexpr const char* kProductText = "KQ952xxx USB bridge (emulated)";

enum class FaultKind {
    StallIn,    // the IN endpoint halts (EPIPE) until CLEAR_HALT; the answer waits
    StallOut,   // the OUT endpoint halts; the request is lost
    Timeout,    // an IN URB gets nothing until discarded; the answer comes later
    Short,      // an answer ends early with a short packet; the rest follows
    ZeroLength, // an IN URB ends with a zero-length packet before the answer
    Unplug,     // from this OUT URB on everything fails with ENODEV; then the node goes
};
bool ParseFault(const std::string& text, uint32_t* marker, FaultKind* kind, int* nth);

struct Fault {
    FaultKind kind;
    int nth = 1;
};

// Transfers and bytes counted at the device, per stretch between markers.
struct Counts {
    uint64_t outUrbs = 0, outBytes = 0;
    uint64_t inUrbs = 0, inBytes = 0, inPackets = 0;
    uint64_t controlUrbs = 0;
};

struct AdapterOptions {
    std::string serial = "VORN-EMU-1";
    bool busy = false;    // another process holds interface 0
    bool denied = false;  // the node cannot be opened (handled by the testbed)
    std::multimap<uint32_t, Fault> faults;
};

class EmulatedAdapter {
public:
    EmulatedAdapter(AdapterOptions options, unsigned devnum);
    ~EmulatedAdapter();
    EmulatedAdapter(const EmulatedAdapter&) = delete;
    EmulatedAdapter& operator=(const EmulatedAdapter&) = delete;

    // The descriptors as sysfs holds them (device, then configuration), in hex.
    std::string DescriptorsHex() const;
    const AdapterOptions& options() const { return options_; }

    // The umockdev handler for this adapter's node.
    UMockdevIoctlBase* handler() const { return handler_; }
    // Set once an Unplug fault struck: the testbed removes the node then.
    bool Unplugged() const;
    // Called by the testbed when it is time to take the node away.
    void SetOnUnplug(void (*callback)(void*), void* data) {
        onUnplug_ = callback;
        onUnplugData_ = data;
    }

    std::map<uint32_t, Counts> TakeCounts();

private:
    struct Urb {
        UMockdevIoctlData* data = nullptr;    // the usbdevfs_urb, resolved
        UMockdevIoctlData* buffer = nullptr;  // its buffer, resolved
        gulong clientAddress = 0;
        UMockdevIoctlClient* client = nullptr;
    };

    static gboolean HandleIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, gpointer self);
    static void ClientVanished(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, gpointer self);
    bool Ioctl(UMockdevIoctlClient* client);
    void Submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void Control(Urb& urb);
    void Out(Urb& urb);
    // Fills waiting IN URBs from the board's answers.
    void ServeIn();
    void Finish(Urb urb, int status, int actual);
    void Reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg, bool wait);
    void Discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void Release(Urb& urb);
    // The fault of `kind` due now, counting this URB; false when none.
    bool Strikes(FaultKind kind);
    void Marker(uint32_t value);
    void GoAway();

    AdapterOptions options_;
    UMockdevIoctlBase* handler_ = nullptr;
    mutable std::mutex lock_;
    sim::Board board_;
    std::vector<uint8_t> pendingIn_;  // an answer packet taken from the board, not yet delivered
    std::size_t pendingInAt_ = 0;
    struct Reaper {
        UMockdevIoctlClient* client;
        UMockdevIoctlData* arg;
    };
    std::deque<Urb> waitingIn_;        // IN URBs the device has not answered yet
    std::deque<Urb> ignoredIn_;        // IN URBs left unanswered by a Timeout fault
    std::deque<Urb> done_;             // URBs to reap, in completion order
    std::vector<Reaper> blockedReapers_;  // REAPURB callers waiting for a URB
    UMockdevIoctlClient* claimedBy_ = nullptr;
    bool inHalted_ = false, outHalted_ = false;
    bool gone_ = false;
    bool shortNext_ = false;   // the next IN transfer ends early, after a full packet and a short one
    std::vector<std::pair<Fault, int>> armed_;  // fault, URBs still to pass
    unsigned devnum_ = 0;
    uint32_t bucket_ = 0;
    std::map<uint32_t, Counts> counts_;
    void (*onUnplug_)(void*) = nullptr;
    void* onUnplugData_ = nullptr;
};

}  // namespace usbemu
