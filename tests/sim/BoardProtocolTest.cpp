// The bridge's side of the packet protocol and the address map.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <vector>

#include "sim/Board.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a packet: an eight-byte head, then the data. Address (24 bits) and length (16 bits) go
// low byte first, so Request(0, 0x60810, 4, 2) gives 00 00 10 08 06 04 02 00. The length is not
// taken from data, which lets a test announce more bytes than it sends.
Bytes Request(uint8_t cmd, uint32_t address, uint8_t flags, std::size_t length, const Bytes& data = {}) {
    const uint8_t head[] = {cmd, 0, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                            static_cast<uint8_t>(address >> 16), flags, static_cast<uint8_t>(length),
                            static_cast<uint8_t>(length >> 8)};
    Bytes p(sizeof head + data.size());
    std::copy(std::begin(head), std::end(head), p.begin());
    std::copy(data.begin(), data.end(), p.begin() + sizeof head);
    return p;
}

// GoogleTest constructs a new fixture for each test, so no memory, register or counter state
// carries over from one test to the next.
class Protocol : public ::testing::Test {
protected:
    void Send(const Bytes& p, bool flag = false) { board.HostOut(p.data(), p.size(), flag); }
    // The default size exceeds the largest length a head can announce (65535) plus the four-byte
    // answer header. The result is cut to what HostIn returned, so it is empty when nothing is
    // pending.
    Bytes Receive(std::size_t size = 70000) {
        Bytes b(size);
        b.resize(board.HostIn(b.data(), b.size(), false));
        return b;
    }
    // Raises the answer packet size to data plus header, so a single Receive takes the whole
    // answer, then strips the four header bytes. The packet size stays changed on the board
    // afterwards.
    Bytes Read(uint32_t address, uint8_t flags, std::size_t length) {
        board.SetAnswerPacketSize(length + 4);
        Send(Request(0, address, flags, length), true);
        Bytes a = Receive();
        EXPECT_EQ(board.PendingAnswerBytes(), 0u);
        return Bytes(a.begin() + 4, a.end());
    }
    sim::Board board;
};

TEST_F(Protocol, ReadAnswersInPacketsOnlyTheFirstWithAHeader) {
    std::iota(board.chip().memory(), board.chip().memory() + 2000, 0);
    Send(Request(0, 0, 5, 2000), true);
    Bytes first = Receive();
    ASSERT_EQ(first.size(), 512u);
    // The header ends with the data length, low byte first: 07D0h is 2000.
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 4), (Bytes{1, 0, 0xD0, 0x07}));
    EXPECT_EQ(first[4], 0);
    EXPECT_EQ(first[5], 1);
    EXPECT_EQ(Receive().size(), 512u);
    Bytes third = Receive();
    // The first packet holds 512 - 4 = 508 data bytes and the second 512, so the third starts at
    // byte 1020, which the byte-wide fill stored as FCh.
    EXPECT_EQ(third[0], static_cast<uint8_t>(1020));  // data byte 1020 of 2000
    EXPECT_EQ(Receive().size(), 2004u - 3 * 512);
    EXPECT_EQ(Receive().size(), 0u);  // nothing more pending
}

TEST_F(Protocol, AReceiveBufferSmallerThanThePacketLosesTheRest) {
    Send(Request(0, 0, 5, 100), true);
    // The answer is 104 bytes long; the 94 that do not fit are discarded, not kept for the next
    // receive.
    Bytes part = Receive(10);
    EXPECT_EQ(part.size(), 10u);
    EXPECT_EQ(board.PendingAnswerBytes(), 0u);
}

TEST_F(Protocol, ConfigurationWriteAndRead) {
    Bytes config = {4, 0};
    for (int i = 0; i < 24; ++i) config.push_back(static_cast<uint8_t>(0x40 + i));
    Send(config);
    EXPECT_EQ(Receive(), (Bytes{3, 0}));
    Send({5, 0}, true);
    Bytes answer = Receive();
    ASSERT_EQ(answer.size(), 26u);
    EXPECT_EQ(answer[0], 6);
    // The last byte of each six-byte group (i = 5, 11, 17, 23) reads back as 2 whatever was
    // written there.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(answer[2 + i], i % 6 == 5 ? 2 : 0x40 + i) << i;  // byte 5: revision
}

TEST_F(Protocol, RefusalsAndMalformedPackets) {
    Send({9, 0});
    EXPECT_EQ(Receive(), (Bytes{11, 0}));  // unknown command
    Send({0, 0, 1, 2});
    EXPECT_EQ(Receive(), (Bytes{11, 0}));  // read request cut short
    Send({4, 0, 1});
    EXPECT_EQ(Receive(), (Bytes{11, 0}));  // configuration cut short
    Send(Request(2, 0x10, 1, 4, {1, 2}));  // write with less data than announced: dropped, no answer
    EXPECT_EQ(board.PendingAnswerBytes(), 0u);
    EXPECT_EQ(board.chip().memory()[0x10], 0);
    Send({2});
    EXPECT_EQ(Receive(), (Bytes{11, 0}));
    // The count includes the unknown command and the write that was dropped without an answer.
    EXPECT_EQ(board.malformedPackets(), 5u);
}

TEST_F(Protocol, AddressMapAndAccessFlags) {
    // The register number is the offset from 60800h.
    Send(Request(2, 0x60820, 1, 2, {0x4D, 0x00}));  // single access reaches the register window
    EXPECT_EQ(board.chip().ReadRegister(0x20), 0x004D);
    Send(Request(2, 0x60820, 5, 2, {0xFF, 0xFF}));  // memory block access leaves it alone
    EXPECT_EQ(board.chip().ReadRegister(0x20), 0x004D);
    EXPECT_EQ(Read(0x60820, 5, 2), (Bytes{0, 0}));
    EXPECT_EQ(Read(0x60820, 1, 2), (Bytes{0x4D, 0}));
    EXPECT_EQ(Read(0x60802, 4, 2), (Bytes{0x50, 0}));

    // Two bytes land in memory; 3 4 5 6 form entry 0, losing the 6, and 7 8 start entry 1.
    Send(Request(2, 0x5FFFE, 5, 8, {1, 2, 3, 4, 5, 6, 7, 8}));  // memory end, then LUT1
    EXPECT_EQ(board.chip().memory()[0x5FFFF], 2);
    EXPECT_EQ(board.chip().LutEntry(0, 0), 0x050403u);  // the top byte of an entry does not exist
    EXPECT_EQ(board.chip().LutEntry(0, 1), 0x000807u);
    EXPECT_EQ(Read(0x60000, 5, 4), (Bytes{3, 4, 5, 0}));
    // At four bytes an entry, this is the last one before the register window at 60800h.
    Send(Request(2, 0x60400 + 4 * 255, 1, 4, {0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(board.chip().LutEntry(1, 255), 0x332211u);
    Send(Request(2, 0x70000, 1, 4, {1, 1, 1, 1}));  // nothing there
    EXPECT_EQ(Read(0x70000, 1, 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Read(0x608FC, 1, 4), (Bytes{0, 0, 0, 0}));  // pseudo registers are no registers
}

TEST_F(Protocol, RegisterFlagsKeepToOneRegister) {
    Send(Request(2, 0x60856, 4, 6, {0x01, 0x00, 0x02, 0x00, 0x40, 0x01}));
    EXPECT_EQ(board.chip().ReadRegister(0x56), 0x0140);  // written three times, the last one stays
    EXPECT_EQ(board.chip().ReadRegister(0x58), 0x0000);
    EXPECT_EQ(Read(0x60802, 4, 6), (Bytes{0x50, 0, 0x50, 0, 0x50, 0}));
    EXPECT_EQ(Read(0x60803, 4, 1), (Bytes{0x00}));  // the high byte alone
    // An odd address changes the high byte only: 0140h becomes 0240h.
    Send(Request(2, 0x60857, 4, 1, {0x02}));
    EXPECT_EQ(board.chip().ReadRegister(0x56), 0x0240);
}

TEST_F(Protocol, RecordsTransactions) {
    board.StartRecording();
    Send(Request(0, 0x60810, 4, 2), true);
    Receive();
    Send(Request(2, 0x100, 5, 3, {7, 8, 9}));
    auto t = board.TakeTransactions();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].command, 0);
    EXPECT_EQ(t[0].address, 0x60810u);
    EXPECT_EQ(t[0].flags, 4);
    EXPECT_EQ(t[0].length, 2u);
    EXPECT_TRUE(t[0].transferFlag);
    EXPECT_EQ(t[1].packet, Request(2, 0x100, 5, 3, {7, 8, 9}));
    // Taking the list also empties it.
    EXPECT_TRUE(board.TakeTransactions().empty());
}

TEST_F(Protocol, NothingWrapsPastTheTopOfTheAddressMap) {
    // Bytes past FFFFFFh are dropped (reads give 0); address 0 keeps its data.
    std::fill(board.chip().memory(), board.chip().memory() + 8, 0xA5);
    struct Case {
        const char* what;
        uint8_t flags;
        uint32_t address;
        std::size_t length;
    };
    // Each range crosses the top. With 24-bit wrapping, the block at FFFFF0h would put its last 16
    // bytes at address 0, over the A5h pattern.
    for (const Case& c : {Case{"single raw write of 4 at FFFFFFh", 1, 0xFFFFFF, 4},
                          Case{"register-flag write at FFFFFFh", 4, 0xFFFFFF, 2},
                          Case{"memory block ending past the top", 5, 0xFFFFF0, 0x20}}) {
        SCOPED_TRACE(c.what);
        Send(Request(2, c.address, c.flags, c.length, Bytes(c.length, 0x3C)));
        EXPECT_EQ(Read(0, 5, 8), Bytes(8, 0xA5));
        const Bytes back = Read(c.address, c.flags, c.length);
        EXPECT_EQ(back, Bytes(c.length, 0));
    }
}

}  // namespace
