// The simulated evaluation board: the USB bridge's side of the packet
// protocol in front of a simulated 52640. The host hands it what it would
// send on pipe 0 (HostOut) and takes what it would receive on pipe 2
// (HostIn); nothing else connects the two, so the board could as well run in
// another process.
//
// Bridge address map (24 bits):
//   000000h-05FFFFh display memory      060000h-0603FFh LUT1
//   060400h-0607FFh LUT2                 060800h-0608FFh register window
// Other addresses read 0 and ignore writes. Access flags 5 (memory block)
// leave the register window alone; flags 4 (register access) keep to one
// 16-bit register for a whole transfer (byte k goes to address + (k & 1)),
// so a register block transfer hits the same register unit after unit.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "sim/Chip.h"

namespace sim {

inline constexpr uint32_t kLut1Base = 0x060000;
inline constexpr uint32_t kLut2Base = 0x060400;
inline constexpr uint32_t kRegisterWindow = 0x060800;
inline constexpr uint32_t kRegisterWindowEnd = 0x060900;
inline constexpr std::size_t kConfigBytes = 24;

struct BoardOptions {
    std::size_t answerPacketSize = 512;  // bytes per receive packet, as a USB 2.0 bulk endpoint
    uint8_t hardwareRevision = 2;        // configuration byte 5 of every engine reads this
    ChipOptions chip;
};

// The chip as the panel sees it at one moment.
struct PanelSnapshot {
    ChipState state;
    FrameTiming timing;
    uint64_t nowNs = 0;
};

// One request packet as the bridge received it.
struct Transaction {
    uint8_t command = 0;
    uint32_t address = 0;
    uint8_t flags = 0;
    uint32_t length = 0;        // length field (0 for short commands)
    bool transferFlag = false;
    bool malformed = false;     // refused or dropped
    std::vector<uint8_t> packet;  // the whole packet as sent
};

class Board {
public:
    Board() : Board(BoardOptions{}) {}
    explicit Board(BoardOptions options);

    // Pipe 0: one request packet.
    void HostOut(const uint8_t* packet, std::size_t length, bool transferFlag);
    // Pipe 2: the next receive packet of the pending answers, at most `size`
    // bytes of it (what does not fit is lost, as on an overflowing endpoint).
    // 0 when no answer is pending.
    std::size_t HostIn(uint8_t* buffer, std::size_t size, bool transferFlag);
    std::size_t PendingAnswerBytes() const;
    void DropPendingAnswers() { answers_.clear(); }

    void SetAnswerPacketSize(std::size_t bytes) { options_.answerPacketSize = bytes < 8 ? 8 : bytes; }
    std::size_t answerPacketSize() const { return options_.answerPacketSize; }

    Chip& chip() { return chip_; }
    const Chip& chip() const { return chip_; }

    // Configuration bytes of the four engines as the bridge reports them.
    std::array<uint8_t, kConfigBytes> ConfigBytes() const;

    // A bus access as the bridge performs it, for tests that look at the
    // board from outside the protocol.
    void ReadBus(uint32_t address, uint8_t flags, uint8_t* out, std::size_t length) const;
    void WriteBus(uint32_t address, uint8_t flags, const uint8_t* data, std::size_t length);

    // The panel's view, safe from another thread: bus writes counted (each
    // may have changed display memory, a LUT or a register), and a copy of
    // the chip taken between two bus writes.
    uint64_t busWrites() const { return busWrites_.load(std::memory_order_acquire); }
    void TakePanelSnapshot(PanelSnapshot* out) const;

    // Transaction recording.
    void StartRecording() { recording_ = true; }
    void StopRecording() { recording_ = false; }
    std::vector<Transaction> TakeTransactions();
    uint32_t malformedPackets() const { return malformed_; }

private:
    // One answer, sent in receive packets of answerPacketSize bytes.
    struct PendingAnswer {
        std::unique_ptr<uint8_t[]> bytes;
        std::size_t capacity = 0;
        std::size_t size = 0;
        std::size_t sent = 0;
    };
    // An answer of `size` bytes to be filled by the caller.
    uint8_t* NewAnswer(std::size_t size);
    void AnswerType(uint8_t type);
    void Record(const uint8_t* packet, std::size_t length, bool transferFlag, bool malformed);

    BoardOptions options_;
    Chip chip_;
    std::array<uint8_t, kConfigBytes> config_{};
    std::deque<PendingAnswer> answers_;
    PendingAnswer spare_;
    bool recording_ = false;
    std::vector<Transaction> transactions_;
    uint32_t malformed_ = 0;
    mutable std::mutex chipLock_;  // bus writes against panel snapshots
    std::atomic<uint64_t> busWrites_{0};
};

}  // namespace sim
