/*
 * Carries out request packets against the simulated chip and queues the answers. HostOut decodes a
 * packet, records it, then runs it through ReadBus or WriteBus or handles the configuration bytes;
 * HostIn later hands out the queued answers in order, one receive packet per call. Both bus
 * functions use Locate to split a transfer by region and gather register bytes into 16-bit
 * accesses. WriteBus and TakePanelSnapshot hold chipLock_; the answer queue and the transaction
 * list are unlocked and must stay on one thread.
 */
#include "sim/Board.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

enum : uint8_t {
    CMD_READ = 0,
    CMD_WRITE = 2,
    CMD_WRITE_CONFIG = 4,
    CMD_READ_CONFIG = 5,
};
// First byte of an answer; the second byte is 0 in all four kinds.
enum : uint8_t {
    ANSWER_DATA = 1,
    ANSWER_DONE = 3,
    ANSWER_CONFIG = 6,
    ANSWER_REFUSED = 11,
};
enum : uint8_t {
    FLAGS_REGISTER = 4,      // keep to one 16-bit register
    FLAGS_MEMORY_BLOCK = 5,  // display memory and LUTs only
};

constexpr uint32_t kAddressMask = 0xFFFFFF;
constexpr uint64_t kAddressSpace = uint64_t{kAddressMask} + 1;  // nothing lies beyond it
// Byte 0 is the command, 2 to 4 the address, 5 the flags, 6 and 7 the length, low bytes first. So
// 00 00 10 08 06 04 02 00 reads two bytes at 060810h with flags 4.
constexpr std::size_t kRequestHeader = 8;

enum class Region { Memory, Lut1, Lut2, Registers, None };

// The region holding `address` and how many bytes of it follow from there.
Region Locate(uint32_t address, uint32_t* offset, uint32_t* room) {
    // The tests run in ascending order, each relying on the ones before it having failed. The
    // address must already be masked to 24 bits, or the last room would wrap around. Room is at
    // least 1 in every region, which keeps the block loops advancing.
    if (address < kDisplayMemorySize) {
        *offset = address;
        *room = kDisplayMemorySize - address;
        return Region::Memory;
    }
    if (address < kLut2Base) {
        *offset = address - kLut1Base;
        *room = kLut2Base - address;
        return Region::Lut1;
    }
    if (address < kRegisterWindow) {
        *offset = address - kLut2Base;
        *room = kRegisterWindow - address;
        return Region::Lut2;
    }
    if (address < kRegisterWindowEnd) {
        *offset = address - kRegisterWindow;
        *room = kRegisterWindowEnd - address;
        return Region::Registers;
    }
    *offset = 0;
    *room = kAddressMask + 1 - address;
    return Region::None;
}

// Register bytes are read one register at a time: a register is read again
// when the transfer comes back to its low byte or moves to another register.
struct RegisterReader {
    const Chip& chip;
    int reg = -1;
    int lane = 2;
    uint16_t value = 0;
    uint8_t Byte(uint32_t windowOffset) {
        int r = static_cast<int>(windowOffset & ~1u);
        int l = static_cast<int>(windowOffset & 1u);
        // The high byte after the low one comes from the same 16-bit sample, so a status changing
        // in between cannot tear the value. Lanes 0, 1, 0, 1 on one register read the chip twice,
        // at each 0.
        if (r != reg || l <= lane) {
            value = chip.ReadRegister(static_cast<uint8_t>(r));
            reg = r;
        }
        lane = l;
        return static_cast<uint8_t>(l ? value >> 8 : value);
    }
};

// Register bytes are collected into one write per register: the write goes
// out when the transfer moves to another register or repeats a byte.
struct RegisterWriter {
    Chip& chip;
    int reg = -1;
    uint16_t value = 0;
    uint16_t mask = 0;
    void Byte(uint32_t windowOffset, uint8_t b) {
        int r = static_cast<int>(windowOffset & ~1u);
        uint16_t lane = (windowOffset & 1u) ? 0xFF00 : 0x00FF;
        // Bytes 34h at offset 10h and 12h at 11h make one write of 1234h with mask FFFFh. A third
        // byte at 10h finds its lane taken and sends that write first, so repeated writes to one
        // register all reach the chip in order.
        if (r != reg || (mask & lane)) Flush();
        reg = r;
        value = static_cast<uint16_t>(value | ((windowOffset & 1u) ? b << 8 : b));
        mask = static_cast<uint16_t>(mask | lane);
    }
    void Flush() {
        // A lone byte goes out with a mask for its own half, leaving the other half of the
        // register as it was.
        if (reg >= 0 && mask) chip.WriteRegister(static_cast<uint8_t>(reg), value, mask);
        reg = -1;
        value = mask = 0;
    }
    // The last register of a transfer has no following byte to push it out, so it is written here.
    ~RegisterWriter() { Flush(); }
};

uint32_t Le(const uint8_t* p, int n) {
    uint32_t v = 0;
    // Starts at the highest byte: 34h, 12h gives 1234h.
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

}  // namespace

// The setter is called again on the copied option to apply its minimum of 8; with a packet size of
// 0, HostIn would never get through an answer.
Board::Board(BoardOptions options) : options_(options), chip_(options.chip) {
    SetAnswerPacketSize(options_.answerPacketSize);
}

std::array<uint8_t, kConfigBytes> Board::ConfigBytes() const {
    std::array<uint8_t, kConfigBytes> c = config_;
    // Replaces bytes 5, 11, 17 and 23, so whatever the host wrote there reads back as the hardware
    // revision.
    for (std::size_t engine = 0; engine < 4; ++engine) c[engine * 6 + 5] = options_.hardwareRevision;
    return c;
}

// Takes no lock, so it must not overlap a WriteBus on another thread. One RegisterReader serves
// the whole transfer, which lets a register's two bytes share a sample.
void Board::ReadBus(uint32_t address, uint8_t flags, uint8_t* out, std::size_t length) const {
    RegisterReader regs{chip_};
    address &= kAddressMask;
    if (flags == FLAGS_REGISTER) {
        for (std::size_t k = 0; k < length; ++k) {
            // The sum is 64 bits wide and unmasked: from FFFFFFh the odd bytes land on 1000000h
            // and count as Region::None instead of wrapping to display memory.
            const uint64_t a = uint64_t{address} + (k & 1);
            uint32_t offset, room;
            switch (a < kAddressSpace ? Locate(static_cast<uint32_t>(a), &offset, &room) : Region::None) {
                case Region::Memory: out[k] = chip_.memory()[offset]; break;
                case Region::Lut1: out[k] = chip_.lut(0)[offset]; break;
                case Region::Lut2: out[k] = chip_.lut(1)[offset]; break;
                case Region::Registers: out[k] = regs.Byte(offset); break;
                case Region::None: out[k] = 0; break;
            }
        }
        return;
    }
    std::size_t k = 0;
    while (k < length) {
        if (k > 0 && address == 0) {  // ran past the top of the map: the rest reads 0
            std::memset(out + k, 0, length - k);
            break;
        }
        uint32_t offset, room;
        Region region = Locate(address, &offset, &room);
        // A block crossing a border is done in pieces: 4 bytes from 05FFFEh take 2 from display
        // memory, then 2 from LUT1.
        std::size_t n = std::min<std::size_t>(room, length - k);
        switch (region) {
            case Region::Memory: std::memcpy(out + k, chip_.memory() + offset, n); break;
            case Region::Lut1: std::memcpy(out + k, chip_.lut(0) + offset, n); break;
            case Region::Lut2: std::memcpy(out + k, chip_.lut(1) + offset, n); break;
            case Region::Registers:
                if (flags == FLAGS_MEMORY_BLOCK) {
                    std::memset(out + k, 0, n);
                } else {
                    for (std::size_t i = 0; i < n; ++i) out[k + i] = regs.Byte(offset + static_cast<uint32_t>(i));
                }
                break;
            case Region::None: std::memset(out + k, 0, n); break;
        }
        k += n;
        address = static_cast<uint32_t>((address + n) & kAddressMask);
    }
}

void Board::TakePanelSnapshot(PanelSnapshot* out) const {
    // The copy includes all of display memory, and bus writes wait until it is done. Passing the
    // same snapshot again lets its vector reuse its storage.
    std::lock_guard<std::mutex> hold(chipLock_);
    out->state = chip_.state();
    out->timing = chip_.Timing();
    out->nowNs = chip_.Now();
}

void Board::WriteBus(uint32_t address, uint8_t flags, const uint8_t* data, std::size_t length) {
    std::lock_guard<std::mutex> hold(chipLock_);
    // Counts on every way out, the early return included. Locals are destroyed in reverse order:
    // the register writer flushes, then the count rises, then the lock opens. Declaring them in
    // another order could announce a write before its last register has reached the chip.
    struct Count {
        std::atomic<uint64_t>& writes;
        ~Count() { writes.fetch_add(1, std::memory_order_release); }
    } count{busWrites_};
    RegisterWriter regs{chip_};
    address &= kAddressMask;
    if (flags == FLAGS_REGISTER) {
        for (std::size_t k = 0; k < length; ++k) {
            const uint64_t a = uint64_t{address} + (k & 1);
            uint32_t offset, room;
            switch (a < kAddressSpace ? Locate(static_cast<uint32_t>(a), &offset, &room) : Region::None) {
                case Region::Memory: chip_.memory()[offset] = data[k]; break;
                case Region::Lut1: chip_.WriteLutByte(0, offset, data[k]); break;
                case Region::Lut2: chip_.WriteLutByte(1, offset, data[k]); break;
                case Region::Registers: regs.Byte(offset, data[k]); break;
                case Region::None: break;
            }
        }
        return;
    }
    std::size_t k = 0;
    while (k < length) {
        if (k > 0 && address == 0) break;  // ran past the top of the map: the rest is dropped
        uint32_t offset, room;
        Region region = Locate(address, &offset, &room);
        std::size_t n = std::min<std::size_t>(room, length - k);
        switch (region) {
            case Region::Memory: std::memcpy(chip_.memory() + offset, data + k, n); break;
            case Region::Lut1:
            case Region::Lut2: {
                int table = region == Region::Lut1 ? 0 : 1;
                // Goes byte by byte because WriteLutByte drops the top byte of each entry, which a
                // memcpy would store.
                for (std::size_t i = 0; i < n; ++i) chip_.WriteLutByte(table, offset + static_cast<uint32_t>(i), data[k + i]);
                break;
            }
            case Region::Registers:
                if (flags != FLAGS_MEMORY_BLOCK) {
                    for (std::size_t i = 0; i < n; ++i) regs.Byte(offset + static_cast<uint32_t>(i), data[k + i]);
                }
                break;
            case Region::None: break;
        }
        k += n;
        address = static_cast<uint32_t>((address + n) & kAddressMask);
    }
}

// The buffer is not initialised, so the caller must fill all `size` bytes. The pointer holds until
// the answer is taken or dropped; queueing further answers does not move the buffer.
uint8_t* Board::NewAnswer(std::size_t size) {
    PendingAnswer a = std::move(spare_);
    // Moving leaves the old capacity number behind. Without this reset HostIn would compare
    // against a buffer that is gone and might not keep a new one.
    spare_ = PendingAnswer{};
    if (a.capacity < size || !a.bytes) {
        a.bytes = std::make_unique_for_overwrite<uint8_t[]>(size ? size : 1);
        a.capacity = size ? size : 1;
    }
    a.size = size;
    a.sent = 0;
    answers_.push_back(std::move(a));
    return answers_.back().bytes.get();
}

void Board::AnswerType(uint8_t type) {
    uint8_t* p = NewAnswer(2);
    p[0] = type;
    p[1] = 0;
}

void Board::Record(const uint8_t* packet, std::size_t length, bool transferFlag, bool malformed) {
    // Counted even while recording is off.
    if (malformed) ++malformed_;
    if (!recording_) return;
    Transaction t;
    t.command = length > 0 ? packet[0] : 0;
    if (length >= kRequestHeader) {
        t.address = Le(packet + 2, 3);
        t.flags = packet[5];
        t.length = Le(packet + 6, 2);
    }
    t.transferFlag = transferFlag;
    t.malformed = malformed;
    t.packet.assign(packet, packet + length);
    transactions_.push_back(std::move(t));
}

std::vector<Transaction> Board::TakeTransactions() {
    // A moved-from vector has unspecified contents, so it is cleared before recording goes on.
    std::vector<Transaction> t = std::move(transactions_);
    transactions_.clear();
    return t;
}

void Board::HostOut(const uint8_t* packet, std::size_t length, bool transferFlag) {
    if (!packet || length < 2) {
        Record(packet, packet ? length : 0, transferFlag, true);
        AnswerType(ANSWER_REFUSED);
        return;
    }
    switch (packet[0]) {
        case CMD_READ: {
            if (length < kRequestHeader) {
                Record(packet, length, transferFlag, true);
                AnswerType(ANSWER_REFUSED);
                return;
            }
            Record(packet, length, transferFlag, false);
            uint32_t address = Le(packet + 2, 3);
            uint8_t flags = packet[5];
            std::size_t count = Le(packet + 6, 2);
            // A read of 2 bytes queues 6: type, 0, 02h, 00h, then the data. The largest count,
            // 65535, gives 65539 bytes, sent over many receive packets.
            uint8_t* answer = NewAnswer(4 + count);
            answer[0] = ANSWER_DATA;
            answer[1] = 0;
            answer[2] = static_cast<uint8_t>(count);
            answer[3] = static_cast<uint8_t>(count >> 8);
            ReadBus(address, flags, answer + 4, count);
            return;
        }
        case CMD_WRITE: {  // posted: no answer, not even to a malformed packet
            std::size_t count = length >= kRequestHeader ? Le(packet + 6, 2) : 0;
            // Bytes beyond the stated count are accepted and ignored; a packet shorter than its
            // count writes nothing at all. Queueing an answer here would put it ahead of the next
            // read's data in HostIn.
            if (length < kRequestHeader || length < kRequestHeader + count) {
                Record(packet, length, transferFlag, true);
                return;
            }
            Record(packet, length, transferFlag, false);
            WriteBus(Le(packet + 2, 3), packet[5], packet + kRequestHeader, count);
            return;
        }
        case CMD_WRITE_CONFIG:
            if (length < 2 + kConfigBytes) {
                Record(packet, length, transferFlag, true);
                AnswerType(ANSWER_REFUSED);
                return;
            }
            Record(packet, length, transferFlag, false);
            std::memcpy(config_.data(), packet + 2, kConfigBytes);
            AnswerType(ANSWER_DONE);
            return;
        case CMD_READ_CONFIG: {
            Record(packet, length, transferFlag, false);
            uint8_t* answer = NewAnswer(2 + kConfigBytes);
            answer[0] = ANSWER_CONFIG;
            answer[1] = 0;
            auto c = ConfigBytes();
            std::memcpy(answer + 2, c.data(), kConfigBytes);
            return;
        }
        default:
            Record(packet, length, transferFlag, true);
            AnswerType(ANSWER_REFUSED);
            return;
    }
}

std::size_t Board::HostIn(uint8_t* buffer, std::size_t size, bool /*transferFlag*/) {
    if (answers_.empty()) return 0;
    PendingAnswer& a = answers_.front();
    std::size_t packet = std::min(options_.answerPacketSize, a.size - a.sent);
    std::size_t n = buffer ? std::min(packet, size) : 0;
    if (n) std::memcpy(buffer, a.bytes.get() + a.sent, n);
    // Advances by the whole packet, not by what was copied. With 512-byte packets a 516-byte
    // answer takes two calls, 512 and 4; a 100-byte buffer on the first call loses the other 412.
    // A null buffer returns 0 but still uses up the packet.
    a.sent += packet;
    if (a.sent >= a.size) {
        // Keeps the larger buffer for NewAnswer, which spares an allocation per answer in a steady
        // run of reads.
        if (a.capacity > spare_.capacity) spare_ = std::move(a);
        answers_.pop_front();
    }
    return n;
}

std::size_t Board::PendingAnswerBytes() const {
    std::size_t n = 0;
    for (const PendingAnswer& a : answers_) n += a.size - a.sent;
    return n;
}

}  // namespace sim
