// The bridge layer's answer parsing fed arbitrary packets: one bridge
// operation (single read, block read, configuration read or write, open,
// wait for done) whose answers come first from the input and then, once the
// input's packets are used up, from a simulated board, and for a read still
// waiting, zeros, so that every operation finishes.
//
// Input: 4 bytes choosing the operation and its address and length, then
// packets, each a 2-byte little-endian length (at most 1100) and its bytes.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "hcl/Cscl.h"
#include "hcl/usbibridge.h"
#include "sim/Board.h"
#include "support/FuzzSupport.h"

namespace {

struct Packets {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;

    bool Next(const uint8_t** bytes, std::size_t* length) {
        if (size - at < 2) return false;
        std::size_t n = data[at] | static_cast<std::size_t>(data[at + 1]) << 8;
        at += 2;
        n = std::min({n % 1101, size - at});
        *bytes = data + at;
        *length = n;
        at += n;
        return true;
    }
};

class FuzzDriver final : public hcl::UsbDriver {
public:
    explicit FuzzDriver(Packets packets) : packets_(packets) {}

    bool Open(const char*) override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool DriverVersion(uint16_t version[3]) override {
        version[0] = hcl::kTransportMajor;
        version[1] = hcl::kTransportMinor;
        version[2] = 0;
        return true;
    }
    bool PipeInfo(uint8_t*, std::size_t, std::size_t* returned) override {
        *returned = 0;
        return true;
    }
    bool Send(int, const uint8_t* data, std::size_t length, bool transferFlag, std::size_t* accepted,
              int*) override {
        board_.HostOut(data, length, transferFlag);
        readPending_ = length >= 1 && data[0] == hcl::kCmdRead;
        *accepted = length;
        return true;
    }
    bool Receive(int, uint8_t* buffer, std::size_t size, bool transferFlag, std::size_t* received,
                 int* error) override {
        const uint8_t* bytes = nullptr;
        std::size_t length = 0;
        if (packets_.Next(&bytes, &length)) {
            length = std::min(length, size);
            if (length) std::memcpy(buffer, bytes, length);
            *received = length;
            return true;
        }
        if (board_.PendingAnswerBytes() > 0) {
            *received = board_.HostIn(buffer, size, transferFlag);
            return true;
        }
        if (readPending_ && size > 0) {  // a read the input's packets left unanswered
            std::memset(buffer, 0, size);
            *received = size;
            return true;
        }
        *error = ETIMEDOUT;
        return false;
    }

private:
    Packets packets_;
    sim::Board board_;
    bool open_ = false;
    bool readPending_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietHcl();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 4) return -1;
    const uint8_t op = data[0] % 6;
    const uint32_t address = data[1] | static_cast<uint32_t>(data[2]) << 8 | 0x060000u * (data[3] & 1);
    const std::size_t count = (static_cast<std::size_t>(data[3]) << 10 | data[1]) % (2 * hcl::kChunkLimit + 40) + 1;

    hcl::SetUsbDriver(std::make_unique<FuzzDriver>(Packets{data + 4, size - 4, 0}));
    if (!seUsbTransportOpen()) __builtin_trap();
    switch (op) {
        case 0: {
            static const uint32_t kLengths[] = {1, 2, 4};
            seCsclRdMge(address, kLengths[data[2] % 3], 4);
            break;
        }
        case 1: {
            std::vector<uint8_t> buffer(count);
            if (seCsclBurstRdMge(address, count, 5, buffer.data()) > count) __builtin_trap();
            break;
        }
        case 2: seCsclRdConfigRegs(); break;
        case 3: seCsclWrConfigRegs(); break;
        case 4: {
            const uint8_t config[6] = {data[1], data[2], data[3], 0, 0, 0};
            seCsclOpen(data[2] % 5, 4, config);
            break;
        }
        default: csclWaitForDone(1); break;
    }
    hcl::SetUsbDriver(nullptr);
    return 0;
}
