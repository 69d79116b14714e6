/*
 * Answers a client's usbdevfs requests in place of the kernel, with a model of a USB device in
 * front of the simulated board. A request enters through HandleIoctl, which holds the one mutex
 * while Ioctl answers or parks it. A submitted URB goes to Control, to Out or into the queue of
 * waiting IN URBs; OUT bytes reach the board, and ServeIn then fills the waiting URBs from its
 * answers. Finish hands an ended URB to a blocked reaper or keeps it in done_ for Reap. Marker
 * writes seen in Out arm faults, which Strikes counts down as later URBs arrive.
 */
#include "EmulatedAdapter.h"

#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace usbemu {

namespace {

// Capabilities of a current kernel with an xHCI controller: whole bulk
// transfers in one URB, zero-length packets on request, reaping after a
// disconnect.
constexpr uint32_t kCapabilities = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                   USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_BULK_SCATTER_GATHER |
                                   USBDEVFS_CAP_REAP_AFTER_DISCONNECT;

// 612 bytes: one full packet, then a cut of 100 bytes, so the transfer ends on a short packet, as
// USB requires of an early end.
constexpr int kShortAfterBytes = kMaxPacket + 100;  // where a Short fault ends a transfer
constexpr uint32_t kMarkerAddress = 0x060800;       // REG[00h] through the register window

// Two-byte fields go low byte first, so vendor 0x1209 is sent as 09 12. The string numbers 1, 2
// and 3 must match the cases in Control.
std::vector<uint8_t> DeviceDescriptor() {
    return {18, 1, 0x00, 0x02, 0x00, 0x00, 0x00, 64,  // USB 2.0, class per interface, EP0 64 bytes
            kVendor & 0xFF, kVendor >> 8, kProduct & 0xFF, kProduct >> 8,
            0x00, 0x01,  // bcdDevice 1.00
            1, 2, 3,     // manufacturer, product, serial number strings
            1};
}

// The 32 in the third byte is the length of the whole block, 9 + 9 + 7 + 7; it must change with
// any descriptor added or removed here.
std::vector<uint8_t> ConfigDescriptor() {
    return {9, 2, 32, 0, 1, 1, 0, 0x80, 50,             // one interface, bus powered, 100 mA
            9, 4, 0, 0, 2, 0xFF, 0, 0, 0,               // interface 0: two endpoints, vendor class
            7, 5, kOutEndpoint, 2, kMaxPacket & 0xFF, kMaxPacket >> 8, 0,   // bulk OUT
            7, 5, kInEndpoint, 2, kMaxPacket & 0xFF, kMaxPacket >> 8, 0};   // bulk IN
}

// Each character becomes one UTF-16 unit with a zero high byte, so the text should be plain ASCII.
// The length byte covers the two header bytes as well: 10 characters give 22, and 126 characters
// are the most that fit.
std::vector<uint8_t> StringDescriptor(const std::string& text) {
    std::vector<uint8_t> d{static_cast<uint8_t>(2 + 2 * text.size()), 3};
    for (char c : text) {
        d.push_back(static_cast<uint8_t>(c));
        d.push_back(0);
    }
    return d;
}

usbdevfs_urb* UrbOf(UMockdevIoctlData* data) { return reinterpret_cast<usbdevfs_urb*>(data->data); }

// A resolved block of the client's memory, released at the end of the scope.
struct Resolved {
    explicit Resolved(UMockdevIoctlData* data) : d(data) {}
    Resolved(const Resolved&) = delete;
    // Swapping leaves the previous block in the temporary on the right-hand side, whose destructor
    // then releases it. One variable can so hold one block after another without a leak.
    Resolved& operator=(Resolved&& other) noexcept {
        std::swap(d, other.d);
        return *this;
    }
    ~Resolved() {
        if (d) g_object_unref(d);
    }
    UMockdevIoctlData* d;
};

}  // namespace

// Base 0 lets V be decimal or hexadecimal: "0x10:stall-in@3" gives marker 16, StallIn and 3.
// Without "@N" the fault strikes the first matching URB. On false, *nth may already have been
// changed, but the marker and the kind have not.
bool ParseFault(const std::string& text, uint32_t* marker, FaultKind* kind, int* nth) {
    // V:KIND or V:KIND@N
    auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    // The number must run right up to the colon, so "12z:zlp" is refused.
    if (end != text.c_str() + colon) return false;
    std::string name = text.substr(colon + 1);
    *nth = 1;
    if (auto at = name.find('@'); at != std::string::npos) {
        *nth = std::atoi(name.c_str() + at + 1);
        name.resize(at);
        // atoi gives 0 for text that is no number, so this check refuses "zlp@abc" as well as zero
        // and negative counts.
        if (*nth < 1) return false;
    }
    static const std::pair<const char*, FaultKind> kNames[] = {
        {"stall-in", FaultKind::StallIn}, {"stall-out", FaultKind::StallOut}, {"timeout", FaultKind::Timeout},
        {"short", FaultKind::Short},      {"zlp", FaultKind::ZeroLength},     {"unplug", FaultKind::Unplug},
    };
    for (const auto& [n, k] : kNames) {
        if (name == n) {
            *marker = static_cast<uint32_t>(v);
            *kind = k;
            return true;
        }
    }
    return false;
}

// The handler keeps a plain pointer to this object for its callbacks, so the object must stay at
// one address for as long as requests can arrive.
EmulatedAdapter::EmulatedAdapter(AdapterOptions options, unsigned devnum)
    : options_(std::move(options)), devnum_(devnum) {
    handler_ = umockdev_ioctl_base_new();
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(HandleIoctl), this);
    g_signal_connect(handler_, "client-vanished", G_CALLBACK(ClientVanished), this);
}

EmulatedAdapter::~EmulatedAdapter() {
    std::lock_guard<std::mutex> hold(lock_);
    for (Urb& u : waitingIn_) Release(u);
    for (Urb& u : ignoredIn_) Release(u);
    for (Urb& u : done_) Release(u);
    g_object_unref(handler_);
}

// Built from the same functions that Control answers with, so what sysfs shows and what the device
// reports cannot differ. 18 + 32 bytes give 100 hex digits.
std::string EmulatedAdapter::DescriptorsHex() const {
    std::vector<uint8_t> all = DeviceDescriptor();
    std::vector<uint8_t> config = ConfigDescriptor();
    all.insert(all.end(), config.begin(), config.end());
    std::string hex;
    char two[3];
    for (uint8_t b : all) {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

bool EmulatedAdapter::Unplugged() const {
    std::lock_guard<std::mutex> hold(lock_);
    return gone_;
}

// Hands the counts over instead of copying them; the testbed calls this once, after the program
// has ended.
std::map<uint32_t, Counts> EmulatedAdapter::TakeCounts() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::move(counts_);
}

// The mutex is not recursive and stays held through everything called from here, the unplug
// callback included. None of that may call Unplugged or TakeCounts, or it would deadlock.
gboolean EmulatedAdapter::HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    auto* adapter = static_cast<EmulatedAdapter*>(self);
    std::lock_guard<std::mutex> hold(adapter->lock_);
    return adapter->Ioctl(client);
}

// The client's URBs are dropped without being completed, as nobody is left to reap them. Its claim
// is given up so that another client can take the interface. Halts, armed faults and the board's
// state outlive the client.
void EmulatedAdapter::ClientVanished(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    auto* adapter = static_cast<EmulatedAdapter*>(self);
    std::lock_guard<std::mutex> hold(adapter->lock_);
    if (adapter->claimedBy_ == client) adapter->claimedBy_ = nullptr;
    auto drop = [&](std::deque<Urb>& q) {
        for (auto it = q.begin(); it != q.end();) {
            if (it->client == client) {
                adapter->Release(*it);
                it = q.erase(it);
            } else {
                ++it;
            }
        }
    };
    drop(adapter->waitingIn_);
    drop(adapter->ignoredIn_);
    drop(adapter->done_);
    std::erase_if(adapter->blockedReapers_, [&](const Reaper& r) {
        if (r.client != client) return false;
        g_object_unref(r.arg);
        return true;
    });
}

bool EmulatedAdapter::Ioctl(UMockdevIoctlClient* client) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    // The argument's memory, resolved for the length of this request.
    Resolved held(nullptr);
    // The pointer stays valid until `held` gets another block or Ioctl returns. Null means the
    // client's memory could not be read, which the callers report as EFAULT.
    auto u32 = [&]() -> uint32_t* {
        held = Resolved(umockdev_ioctl_data_resolve(arg, 0, sizeof(uint32_t), nullptr));
        return held.d ? reinterpret_cast<uint32_t*>(held.d->data) : nullptr;
    };
    auto finish = [&](long result, int error) {
        umockdev_ioctl_client_complete(client, result, error);
        return true;
    };
    // Reaping still works after a disconnect; everything else fails then.
    if (gone_ && request != USBDEVFS_REAPURB && request != USBDEVFS_REAPURBNDELAY) return finish(-1, ENODEV);
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        uint32_t* caps = u32();
        if (!caps) return finish(-1, EFAULT);
        *caps = kCapabilities;
        return finish(0, 0);
    }
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_DISCONNECT_CLAIM: {
        uint32_t* interface = u32();  // the first member of both argument structures
        if (!interface) return finish(-1, EFAULT);
        if (*interface != 0) return finish(-1, EINVAL);
        // A client may claim again what it already holds. The busy option acts as a holder that
        // never lets go.
        if (options_.busy || (claimedBy_ && claimedBy_ != client)) return finish(-1, EBUSY);
        claimedBy_ = client;
        return finish(0, 0);
    }
    case USBDEVFS_RELEASEINTERFACE: {
        uint32_t* interface = u32();
        if (!interface || *interface != 0 || claimedBy_ != client) return finish(-1, EINVAL);
        claimedBy_ = nullptr;
        return finish(0, 0);
    }
    case USBDEVFS_GETDRIVER:  // no kernel driver is bound to the interface
    case USBDEVFS_IOCTL:      // so there is none to connect or disconnect either
        return finish(-1, ENODATA);
    case USBDEVFS_CONNECTINFO: {
        held = Resolved(umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_connectinfo), nullptr));
        if (!held.d) return finish(-1, EFAULT);
        auto* info = reinterpret_cast<usbdevfs_connectinfo*>(held.d->data);
        info->devnum = devnum_;
        info->slow = 0;
        return finish(0, 0);
    }
    case USBDEVFS_GET_SPEED:
        return finish(3, 0);  // USB_SPEED_HIGH
    // Clearing a halt changes nothing else: an answer that a StallIn fault held back is still in
    // the board and goes to the next IN URB.
    case USBDEVFS_CLEAR_HALT: {
        uint32_t* endpoint = u32();
        if (!endpoint) return finish(-1, EFAULT);
        if (*endpoint == kInEndpoint) inHalted_ = false;
        else if (*endpoint == kOutEndpoint) outHalted_ = false;
        else return finish(-1, ENOENT);
        return finish(0, 0);
    }
    case USBDEVFS_RESETEP:
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_DROP_PRIVILEGES:
        return finish(0, 0);
    // Only the halts are reset; armed faults, queued URBs and the board keep their state.
    case USBDEVFS_RESET:
        inHalted_ = outHalted_ = false;
        return finish(0, 0);
    // Submit, Reap and Discard complete the request themselves. Reap may leave it open for a
    // while, so nothing may be completed here after these calls.
    case USBDEVFS_SUBMITURB:
        Submit(client, arg);
        return true;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        Reap(client, arg, request == USBDEVFS_REAPURB);
        return true;
    case USBDEVFS_DISCARDURB:
        Discard(client, arg);
        return true;
    default:
        std::fprintf(stderr, "emulated adapter: usbdevfs request %lxh is not emulated\n", request);
        return finish(-1, ENOTTY);
    }
}

// Errors found before the URB is accepted fail the submit request itself. Once accepted, the
// request is completed with 0 first and the URB's own outcome, even a stall, comes through
// reaping. In the other order a blocked reaper could get the URB before its submission had
// returned.
void EmulatedAdapter::Submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    Urb urb;
    urb.client = client;
    urb.data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    if (!urb.data) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    // Discard names a URB by this address in the client's memory, so it is kept for the comparison
    // there.
    urb.clientAddress = urb.data->client_addr;
    usbdevfs_urb* u = UrbOf(urb.data);
    // Checked before the length is cast to an unsigned type, where a negative value would become a
    // huge one.
    if (u->buffer_length < 0) {
        Release(urb);
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    // A URB without data has a null buffer from here on, which the later steps test for.
    if (u->buffer_length > 0) {
        urb.buffer = umockdev_ioctl_data_resolve(urb.data, offsetof(usbdevfs_urb, buffer),
                                                 static_cast<gsize>(u->buffer_length), nullptr);
        if (!urb.buffer) {
            Release(urb);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
    }
    u->actual_length = 0;
    u->status = 0;
    if (u->type == USBDEVFS_URB_TYPE_CONTROL && u->endpoint == 0) {
        umockdev_ioctl_client_complete(client, 0, 0);
        Control(urb);
        return;
    }
    if (u->type != USBDEVFS_URB_TYPE_BULK || (u->endpoint != kOutEndpoint && u->endpoint != kInEndpoint)) {
        Release(urb);
        umockdev_ioctl_client_complete(client, -1, ENOENT);
        return;
    }
    if (u->endpoint == kOutEndpoint) {
        // Tested before the URB is accepted, because this fault makes the submit request itself
        // fail. URBs already queued are ended by GoAway.
        if (Strikes(FaultKind::Unplug)) {
            Release(urb);
            GoAway();
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return;
        }
        umockdev_ioctl_client_complete(client, 0, 0);
        Out(urb);
        return;
    }
    umockdev_ioctl_client_complete(client, 0, 0);
    // A URB that meets a halted endpoint returns before any Strikes call, so it does not count
    // towards a fault's N. The tests below run in a fixed order, and a URB struck by one fault is
    // not counted for those after it.
    if (inHalted_) return Finish(urb, -EPIPE, 0);
    if (Strikes(FaultKind::StallIn)) {
        inHalted_ = true;
        return Finish(urb, -EPIPE, 0);
    }
    // Ends this URB with no data and leaves the board's answer untouched for the next one.
    if (Strikes(FaultKind::ZeroLength)) {
        ++counts_[bucket_].inUrbs;
        ++counts_[bucket_].inPackets;
        return Finish(urb, 0, 0);
    }
    if (Strikes(FaultKind::Timeout)) {
        // Kept apart from waitingIn_ so that ServeIn passes it by and a later URB gets the answer.
        ignoredIn_.push_back(urb);  // the device NAKs until the host gives up
        return;
    }
    // The flag belongs to the adapter, not to this URB: it stays set until a transfer goes on past
    // its first full packet, so an answer that fits in one packet does not use it up.
    if (Strikes(FaultKind::Short)) shortNext_ = true;
    waitingIn_.push_back(urb);
    ServeIn();
}

// The buffer starts with the 8-byte setup packet and the data follows it. Requests the model does
// not know end with EPIPE, the way a device stalls them.
void EmulatedAdapter::Control(Urb& urb) {
    usbdevfs_urb* u = UrbOf(urb.data);
    if (!urb.buffer || u->buffer_length < 8) return Finish(urb, -EPIPE, 0);
    uint8_t* b = urb.buffer->data;
    const uint8_t requestType = b[0], request = b[1];
    const uint16_t value = static_cast<uint16_t>(b[2] | b[3] << 8);
    const uint16_t length = static_cast<uint16_t>(b[6] | b[7] << 8);
    ++counts_[bucket_].controlUrbs;
    std::vector<uint8_t> answer;
    if (requestType == 0x80 && request == 6) {  // GET_DESCRIPTOR
        // The high byte is the descriptor type and the low byte its index: 0x0302 asks for string
        // 2, the product text.
        switch (value >> 8) {
        case 1: answer = DeviceDescriptor(); break;
        case 2: answer = ConfigDescriptor(); break;
        case 3:
            switch (value & 0xFF) {
            case 0: answer = {4, 3, 0x09, 0x04}; break;  // English (United States)
            case 1: answer = StringDescriptor(kManufacturer); break;
            case 2: answer = StringDescriptor(kProductText); break;
            case 3: answer = StringDescriptor(options_.serial); break;
            default: return Finish(urb, -EPIPE, 0);
            }
            break;
        default: return Finish(urb, -EPIPE, 0);
        }
    } else if (requestType == 0x80 && request == 8) {  // GET_CONFIGURATION
        answer = {1};
    } else if (requestType == 0x00 && request == 9) {  // SET_CONFIGURATION
    } else {
        return Finish(urb, -EPIPE, 0);
    }
    // The answer is cut to both the length asked for and the space after the setup packet. Asked
    // for 9 bytes of the configuration with a 17-byte buffer, it returns the first 9 of 32, enough
    // for the host to learn the full length. The count reported leaves out the setup bytes.
    const std::size_t room = std::min<std::size_t>(length, static_cast<std::size_t>(u->buffer_length) - 8);
    const std::size_t n = std::min(room, answer.size());
    std::memcpy(b + 8, answer.data(), n);
    Finish(urb, 0, static_cast<int>(n));
}

void EmulatedAdapter::Out(Urb& urb) {
    usbdevfs_urb* u = UrbOf(urb.data);
    const std::size_t length = static_cast<std::size_t>(u->buffer_length);
    // Both stall cases return before the board sees the data, so the request is lost and must be
    // sent again once the halt is cleared.
    if (outHalted_) return Finish(urb, -EPIPE, 0);
    if (Strikes(FaultKind::StallOut)) {
        outHalted_ = true;
        return Finish(urb, -EPIPE, 0);
    }
    const uint8_t* p = urb.buffer ? urb.buffer->data : nullptr;
    // Taken before Marker can change the bucket, so the marker write itself is counted in the
    // stretch it ends.
    Counts& c = counts_[bucket_];
    ++c.outUrbs;
    c.outBytes += length;
    board_.HostOut(p, length, false);
    // The address is put together from bytes 2 to 4, low byte first: 00 08 06 gives 0x060800. The
    // value comes from bytes 8 and 9, so 34 12 is marker 0x1234 and markers reach up to 0xFFFF.
    // The board has already received the write like any other.
    if (p && length == 10 && p[0] == 2 && p[5] == 4 && p[6] == 2 && p[7] == 0 &&
        static_cast<uint32_t>(p[2] | p[3] << 8 | p[4] << 16) == kMarkerAddress)
        Marker(static_cast<uint32_t>(p[8] | p[9] << 8));
    Finish(urb, 0, static_cast<int>(length));
    // Served after the OUT URB is finished, so the client reaps the request before the answer it
    // caused.
    ServeIn();
}

// Fills the oldest waiting URB packet by packet until a short packet, a full buffer or the end of
// the answer closes it, then goes on to the next. With packets of 512 and 488 bytes, a 4096-byte
// URB ends at 1000.
void EmulatedAdapter::ServeIn() {
    while (!waitingIn_.empty()) {
        Urb& urb = waitingIn_.front();
        usbdevfs_urb* u = UrbOf(urb.data);
        const std::size_t size = static_cast<std::size_t>(u->buffer_length);
        std::size_t got = static_cast<std::size_t>(u->actual_length);
        int status = 0;
        bool ended = false;
        Counts& c = counts_[bucket_];
        while (!ended && got < size) {
            // What is left of a packet cut short earlier goes out before the board is asked for
            // more, which keeps the bytes in order.
            if (pendingInAt_ >= pendingIn_.size()) {
                if (board_.PendingAnswerBytes() == 0) break;
                pendingIn_.resize(kMaxPacket);
                // The buffer is first made large enough for a full packet, then shrunk to what the
                // board really gave.
                pendingIn_.resize(board_.HostIn(pendingIn_.data(), kMaxPacket, false));
                pendingInAt_ = 0;
            }
            std::size_t packet = pendingIn_.size() - pendingInAt_;
            if (shortNext_ && got >= kMaxPacket) {
                // The device ends this transfer early; the rest of the packet follows as one of its own.
                const std::size_t cut = kShortAfterBytes - got;
                // With packets of 512 and 488 bytes, `got` is 512 here and the cut is 100: this
                // transfer ends at 612 and the other 388 bytes form the next transfer. A second
                // packet of 100 bytes or less is left whole.
                if (cut < packet) packet = cut;
                shortNext_ = false;
                ended = true;
            }
            const std::size_t take = std::min(packet, size - got);
            if (urb.buffer) std::memcpy(urb.buffer->data + got, pendingIn_.data() + pendingInAt_, take);
            got += take;
            pendingInAt_ += take;
            ++c.inPackets;
            // With room for 600 bytes and two full packets, the second gives 88 bytes and its
            // other 424 are thrown away, so they cannot turn up at the start of the next transfer.
            if (take < packet) {
                status = -EOVERFLOW;  // the device sent more than the transfer had room for
                pendingInAt_ += packet - take;
                ended = true;
            } else if (packet < kMaxPacket) {
                ended = true;  // a short packet ends the transfer
            }
        }
        u->actual_length = static_cast<int>(got);
        // Nothing more to send and something sent: the device ends the transfer (a zero-length packet).
        if (!ended && got > 0 && (got == size || board_.PendingAnswerBytes() == 0)) ended = true;
        // Later URBs wait as well, since answers must go to URBs in the order they were submitted.
        if (!ended) return;  // the device NAKs until an answer is there
        ++c.inUrbs;
        c.inBytes += got;
        // `urb` refers to the queue's front element, which pop_front destroys, so a copy is taken
        // first.
        Urb done = urb;
        waitingIn_.pop_front();
        Finish(done, status, static_cast<int>(got));
    }
}

// Takes over the URB's two references: they are released here when a reaper is already blocked, or
// later by whoever takes the URB from done_. Callers must have removed it from its queue and must
// not release it themselves.
void EmulatedAdapter::Finish(Urb urb, int status, int actual) {
    usbdevfs_urb* u = UrbOf(urb.data);
    u->status = status;
    u->actual_length = actual;
    for (auto it = blockedReapers_.begin(); it != blockedReapers_.end(); ++it) {
        // A URB may only go to the client that submitted it, as its address means nothing in
        // another process.
        if (it->client != urb.client) continue;
        Reaper r = *it;
        blockedReapers_.erase(it);
        UMockdevIoctlData* pointer = umockdev_ioctl_data_resolve(r.arg, 0, sizeof(void*), nullptr);
        if (pointer) {
            // The client gets back the address of its own URB, by which it recognises the
            // transfer.
            umockdev_ioctl_data_set_ptr(pointer, 0, urb.data);
            g_object_unref(pointer);
        }
        umockdev_ioctl_client_complete(r.client, 0, 0);
        g_object_unref(r.arg);
        Release(urb);
        return;
    }
    done_.push_back(urb);
}

// Finished URBs are handed out even after an unplug, so the client can collect those that ended
// with ESHUTDOWN before it sees ENODEV.
void EmulatedAdapter::Reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg, bool wait) {
    for (auto it = done_.begin(); it != done_.end(); ++it) {
        if (it->client != client) continue;
        Urb urb = *it;
        done_.erase(it);
        UMockdevIoctlData* pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
        if (pointer) {
            umockdev_ioctl_data_set_ptr(pointer, 0, urb.data);
            g_object_unref(pointer);
        }
        umockdev_ioctl_client_complete(client, 0, 0);
        Release(urb);
        return;
    }
    if (gone_) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
    } else if (wait) {
        // The request stays uncompleted, which keeps the caller blocked until Finish serves it.
        // The extra reference keeps the argument alive beyond this call.
        blockedReapers_.push_back({client, static_cast<UMockdevIoctlData*>(g_object_ref(arg))});
    } else {
        umockdev_ioctl_client_complete(client, -1, EAGAIN);
    }
}

// A discarded URB is not gone: it ends with ENOENT and must still be reaped. One that has already
// finished is no longer in these queues, so the request fails with EINVAL and the URB is reaped
// with its real result.
void EmulatedAdapter::Discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    // The argument is the URB's address itself, so its value is read and not followed.
    const gulong address = arg->data_len >= static_cast<gint>(sizeof(gulong)) ? *reinterpret_cast<gulong*>(arg->data) : 0;
    for (std::deque<Urb>* q : {&waitingIn_, &ignoredIn_}) {
        for (auto it = q->begin(); it != q->end(); ++it) {
            if (it->client != client || it->clientAddress != address) continue;
            Urb urb = *it;
            q->erase(it);
            umockdev_ioctl_client_complete(client, 0, 0);
            Finish(urb, -ENOENT, UrbOf(urb.data)->actual_length);
            return;
        }
    }
    umockdev_ioctl_client_complete(client, -1, EINVAL);
}

// The buffer was resolved through the URB's block and goes first. Urb values are copied freely
// without taking references, so just one copy of each may be released; clearing the pointers
// protects only the copy passed in.
void EmulatedAdapter::Release(Urb& urb) {
    if (urb.buffer) g_object_unref(urb.buffer);
    if (urb.data) g_object_unref(urb.data);
    urb.buffer = urb.data = nullptr;
}

// Each call counts one URB, so it may be made once per URB and kind. With N = 2 the first call
// leaves 1 and returns false; the second reaches 0, removes the fault and returns true. Of several
// armed faults of one kind only the first counts down, so the next starts after it has struck.
bool EmulatedAdapter::Strikes(FaultKind kind) {
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
        if (it->first.kind != kind) continue;
        if (--it->second > 0) return false;
        armed_.erase(it);
        return true;
    }
    return false;
}

// New faults join those still armed from earlier markers. Writing the same marker again arms its
// faults anew and adds to the same counts.
void EmulatedAdapter::Marker(uint32_t value) {
    bucket_ = value;
    auto [from, to] = options_.faults.equal_range(value);
    for (auto it = from; it != to; ++it) armed_.emplace_back(it->second, it->second.nth);
}

// Ends the queued IN URBs, those ignored by a Timeout fault included, and keeps the bytes they had
// received. The callback comes last and runs under the lock, so it should only schedule the node's
// removal.
void EmulatedAdapter::GoAway() {
    gone_ = true;
    for (std::deque<Urb>* q : {&waitingIn_, &ignoredIn_}) {
        while (!q->empty()) {
            Urb urb = q->front();
            q->pop_front();
            Finish(urb, -ESHUTDOWN, UrbOf(urb.data)->actual_length);
        }
    }
    if (onUnplug_) onUnplug_(onUnplugData_);
}

}  // namespace usbemu
