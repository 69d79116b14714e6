// Packets of the bridge protocol, to the byte, as the HCL operations send them.
#include <cstring>
#include <numeric>

#include "hcl/Hcl.h"
#include "tests/hcl/FakeBridge.h"

namespace hcltest {
namespace {

using Packets = HclTest;

// Builds the 8-byte header that the tests compare with: command, 0, three address bytes with the
// lowest first, flags, then the length, low byte first. Request(2, 0x60821, 4, 1) gives 02 00 21
// 08 06 04 01 00. Address bits above 23 and length bits above 15 are dropped, so expected values
// must stay within those ranges.
Bytes Request(uint8_t cmd, uint32_t address, uint8_t flags, uint32_t length) {
    return {cmd, 0, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
            static_cast<uint8_t>(address >> 16), flags, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
}

TEST_F(Packets, RegisterRead16SendsTheRequestAndAssemblesTheAnswer) {
    // An answer starts with its own 4-byte header, here type 1 and length 2, followed by the data.
    // 78 56 with the low byte first makes 0x5678.
    driver->answers.push_back({0x01, 0x00, 0x02, 0x00, 0x78, 0x56});
    EXPECT_EQ(seReadReg16(0x10), 0x5678u);
    ASSERT_EQ(driver->sent.size(), 1u);
    // Register index 10h goes out as bridge address 0x60810, with flags 4 for a register and
    // length 2.
    EXPECT_EQ(driver->sent[0].bytes, (Bytes{0x00, 0x00, 0x10, 0x08, 0x06, 0x04, 0x02, 0x00}));
    EXPECT_TRUE(driver->sent[0].transferFlag);
    EXPECT_EQ(driver->sent[0].pipe, 0);
    ASSERT_EQ(driver->receives.size(), 1u);
    EXPECT_EQ(driver->receives[0].size, 10u);  // length + 8
    EXPECT_FALSE(driver->receives[0].transferFlag);
}

TEST_F(Packets, Memory32WriteIsOnePostedPacket) {
    seWriteMemory32(0x1000, 0x12345678);
    ASSERT_EQ(driver->sent.size(), 1u);
    EXPECT_EQ(driver->sent[0].bytes,
              (Bytes{0x02, 0x00, 0x00, 0x10, 0x00, 0x01, 0x04, 0x00, 0x78, 0x56, 0x34, 0x12}));
    EXPECT_FALSE(driver->sent[0].transferFlag);
    EXPECT_TRUE(driver->receives.empty());  // posted: no answer awaited
}

// One row of a table test: access performs a single operation, and request is the whole packet it
// must send, including the data bytes in the case of a write.
struct Translation {
    const char* what;
    std::function<void()> access;
    Bytes request;
};

TEST_F(Packets, RegisterIndexTranslationAndAccessFlags) {
    // Indexes up to FBh get 0x60800 added, so 13h becomes 0x60813, while FCh and above are taken
    // as bridge addresses as they are. The rows on both sides of the limit pin it down. Register
    // calls send flags 4; memory and raw calls send flags 1, and a raw address is passed on
    // unchanged even inside the register range.
    const Translation cases[] = {
        {"8-bit read of 13h reaches 60813h", [] { seReadReg8(0x13); }, Request(0, 0x60813, 4, 1)},
        {"index 100h is a bridge address", [] { seReadReg8(0x100); }, Request(0, 0x100, 4, 1)},
        {"index FBh still translates", [] { seReadReg8(0xFB); }, Request(0, 0x608FB, 4, 1)},
        {"index FCh does not", [] { seReadReg8(0xFC); }, Request(0, 0xFC, 4, 1)},
        {"memory read uses flags 1", [] { seReadMemory16(0x2468); }, Request(0, 0x2468, 1, 2)},
        {"raw read at 60800h is not translated", [] { seReadRaw(0, 0x60800, 2); }, Request(0, 0x60800, 1, 2)},
        {"raw read of 4 bytes", [] { seReadRaw(0, 0x10, 4); }, Request(0, 0x10, 1, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->Clear();
        // The same four zero bytes answer reads of 1, 2 and 4 bytes, since only the request is
        // checked here and not the value read.
        driver->answers.push_back(DataAnswer({0, 0, 0, 0}));
        c.access();
        ASSERT_EQ(driver->sent.size(), 1u);
        EXPECT_EQ(driver->sent[0].bytes, c.request);
    }
}

TEST_F(Packets, WritesCarryTheirBytesLeastSignificantFirst) {
    // Each expected packet is a header plus data, built by a lambda that is called on the spot.
    // The length in the header is the width of the access, and a value too wide for it loses its
    // upper bits: 0x1FF written as 8 bits sends FF.
    const Translation cases[] = {
        {"8-bit register", [] { seWriteReg8(0x21, 0xAB); },
         [] { Bytes b = Request(2, 0x60821, 4, 1); b.push_back(0xAB); return b; }()},
        {"16-bit register", [] { seWriteReg16(0x24, 0x0028); },
         [] { Bytes b = Request(2, 0x60824, 4, 2); b.insert(b.end(), {0x28, 0x00}); return b; }()},
        {"8-bit memory", [] { seWriteMemory8(5, 0x1FF); },
         [] { Bytes b = Request(2, 5, 1, 1); b.push_back(0xFF); return b; }()},
        {"16-bit raw", [] { seWriteRaw(0, 0x60810, 2, 0xBEEF); },
         [] { Bytes b = Request(2, 0x60810, 1, 2); b.insert(b.end(), {0xEF, 0xBE}); return b; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->Clear();
        c.access();
        ASSERT_EQ(driver->sent.size(), 1u);
        EXPECT_EQ(driver->sent[0].bytes, c.request);
        EXPECT_FALSE(driver->sent[0].transferFlag);
    }
}

TEST_F(Packets, ModifyReadsComputesAndWritesBack) {
    driver->answers.push_back(DataAnswer({0x34, 0x12}));
    // The second argument is the mask of bits to clear and the third the bits to set: 0x1234
    // without 0x00F0 is 0x1204, and with 0x0F00 added it is 0x1F04. That value is both returned
    // and written back, so one call costs one read and one write packet.
    EXPECT_EQ(seModifyReg16(0x20, 0x00F0, 0x0F00), 0x1F04u);
    ASSERT_EQ(driver->sent.size(), 2u);
    EXPECT_EQ(driver->sent[0].bytes, Request(0, 0x60820, 4, 2));
    Bytes write = Request(2, 0x60820, 4, 2);
    write.insert(write.end(), {0x04, 0x1F});
    EXPECT_EQ(driver->sent[1].bytes, write);
}

TEST_F(Packets, SetAndClearBits) {
    driver->answers.push_back(DataAnswer({0x0F}));
    // Index 1 of sent is the write that follows the read: 0x0F | 0x80 is 0x8F. Below, 0xFFFF
    // without 0x0180 is 0xFE7F, sent as 7F FE.
    EXPECT_EQ(seSetBitsReg8(0x22, 0x80), 0x8Fu);
    EXPECT_EQ(driver->sent[1].bytes.back(), 0x8F);
    driver->Clear();
    driver->answers.push_back(DataAnswer({0xFF, 0xFF}));
    EXPECT_EQ(seClearBitsReg16(0x22, 0x0180), 0xFE7Fu);
    EXPECT_EQ(driver->sent[1].bytes, (Bytes{2, 0, 0x22, 0x08, 0x06, 4, 2, 0, 0x7F, 0xFE}));
}

TEST_F(Packets, BlockReadIsSplitIntoChunksWithTheirTransferFlags) {
    driver->board = std::make_unique<sim::Board>();
    driver->board->SetAnswerPacketSize(65536 + 8);  // whole answers
    std::vector<uint8_t> buffer(131072);
    seBurstReadMemory8(0x1000, buffer.data(), static_cast<uint32_t>(buffer.size()));
    // A chunk carries at most 65520 data bytes, so 131072 bytes become 65520 + 65520 + 32, and the
    // address moves on by the length of each chunk. Flags 5 mark a memory block, where a single
    // access has 1.
    ASSERT_EQ(driver->sent.size(), 3u);
    EXPECT_EQ(driver->sent[0].bytes, Request(0, 0x1000, 5, 65520));
    EXPECT_EQ(driver->sent[1].bytes, Request(0, 0x1000 + 65520, 5, 65520));
    EXPECT_EQ(driver->sent[2].bytes, Request(0, 0x1000 + 131040, 5, 32));
    // A read request is sent with the transfer flag set even for the last chunk, because its
    // answer is still to come. On the receiving side the flag is set only while another chunk
    // follows.
    for (const auto& s : driver->sent) EXPECT_TRUE(s.transferFlag);
    ASSERT_EQ(driver->receives.size(), 3u);
    EXPECT_TRUE(driver->receives[0].transferFlag);
    EXPECT_TRUE(driver->receives[1].transferFlag);
    EXPECT_FALSE(driver->receives[2].transferFlag);
    // A block receive asks for the data plus the 4-byte answer header, 65520 + 4 and 32 + 4,
    // whereas a single register read asks for length + 8.
    EXPECT_EQ(driver->receives[0].size, 65524u);
    EXPECT_EQ(driver->receives[2].size, 36u);
}

TEST_F(Packets, BlockReadAnswerInManyPacketsOnlyTheFirstWithAHeader) {
    driver->board = std::make_unique<sim::Board>();
    uint8_t* memory = driver->board->chip().memory();
    // Neighbouring bytes differ by 7, so data shifted by a few bytes, for instance by a header
    // wrongly expected in a later packet, would not match.
    for (int i = 0; i < 2000; ++i) memory[0x300 + i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<uint8_t> buffer(2000);
    seBurstReadMemory8(0x300, buffer.data(), 2000);
    // Three packets of 512 bytes carry 1536 of the 2004 bytes, and the fourth carries the
    // remaining 468.
    EXPECT_EQ(driver->receives.size(), 4u);  // 2004 bytes in packets of 512
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), memory + 0x300));
}

TEST_F(Packets, BlockWriteChunksAndFlags) {
    std::vector<uint8_t> data(65520 * 2 + 10);
    // The bytes count up and wrap at 256. As 65520 is not a multiple of 256, the second chunk
    // starts with 0xF0, so a chunk taken from the wrong offset shows up.
    std::iota(data.begin(), data.end(), 0);
    seBurstWriteMemory8(0x20000, data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_EQ(driver->sent.size(), 3u);
    const std::size_t lengths[] = {65520, 65520, 10};
    uint32_t address = 0x20000;
    std::size_t offset = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Bytes& p = driver->sent[i].bytes;
        ASSERT_EQ(p.size(), lengths[i] + 8);
        EXPECT_EQ(Bytes(p.begin(), p.begin() + 8), Request(2, address, 5, static_cast<uint32_t>(lengths[i])));
        EXPECT_TRUE(std::equal(p.begin() + 8, p.end(), data.begin() + static_cast<std::ptrdiff_t>(offset)));
        // For writes the flag is set while more chunks follow and cleared on the last one, unlike
        // read requests, which all carry it.
        EXPECT_EQ(driver->sent[i].transferFlag, i < 2);
        address += static_cast<uint32_t>(lengths[i]);
        offset += lengths[i];
    }
}

TEST_F(Packets, Fill32OfAllDisplayMemorySendsOneMegabyteInChunks) {
    // The count is in 32-bit units: 0x40000 units are 1048576 bytes. Sixteen full chunks hold
    // 1048320 of them and a seventeenth holds the last 256.
    seFillMemory32(0, 0, 0x40000);
    std::size_t total = 0;
    uint32_t address = 0;
    for (std::size_t i = 0; i < driver->sent.size(); ++i) {
        const Bytes& p = driver->sent[i].bytes;
        // Reads the length back from the header, low byte first. The loop adds these lengths up
        // and derives each expected address from them, so a gap or an overlap between chunks would
        // fail.
        std::size_t length = p[6] | p[7] << 8;
        EXPECT_LE(length, 65520u);
        EXPECT_EQ(p.size(), length + 8);
        EXPECT_EQ(Bytes(p.begin(), p.begin() + 8), Request(2, address, 5, static_cast<uint32_t>(length)));
        EXPECT_TRUE(std::all_of(p.begin() + 8, p.end(), [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(driver->sent[i].transferFlag, i + 1 < driver->sent.size());
        total += length;
        address += static_cast<uint32_t>(length);
    }
    EXPECT_EQ(total, 0x100000u);
    EXPECT_EQ(driver->sent.size(), 17u);
}

TEST_F(Packets, FillRepeatsTheValueTruncatedToTheUnit) {
    // Only the low 16 bits of the value are used, so 0xABCD1234 is sent as 34 12 three times. The
    // 8-bit fill below keeps FF of 0x1FF in the same way.
    seFillMemory16(0x10, 0xABCD1234, 3);
    ASSERT_EQ(driver->sent.size(), 1u);
    EXPECT_EQ(Bytes(driver->sent[0].bytes.begin() + 8, driver->sent[0].bytes.end()),
              (Bytes{0x34, 0x12, 0x34, 0x12, 0x34, 0x12}));
    driver->Clear();
    seFillMemory8(0x10, 0x1FF, 2);
    EXPECT_EQ(Bytes(driver->sent[0].bytes.begin() + 8, driver->sent[0].bytes.end()), (Bytes{0xFF, 0xFF}));
}

TEST_F(Packets, OddBlockLengthExpectsAnEvenAnswerBuffer) {
    struct Case {
        // The length written in the answer's header, which can differ from the four data bytes
        // that really follow it.
        int reported;
        std::size_t delivered;
    };
    // The returned count follows the reported length, yet all three bytes are stored in both
    // cases, as the check of buffer[2] shows. Lengths 2 and 3 both pass for a 3-byte request,
    // which fits a comparison that ignores bit 0.
    for (Case c : {Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.reported);
        driver->Clear();
        // More data than asked for: at most 3 bytes may land in the 3-byte buffer.
        driver->answers.push_back(DataAnswer({0xA1, 0xA2, 0xA3, 0xA4}, c.reported));
        // The block is exactly 3 bytes long, so storing the fourth byte of the answer would write
        // past its end.
        auto buffer = std::make_unique<uint8_t[]>(3);
        std::size_t n;
        {
            // The packet-level read is called directly here, so the test holds the bridge lock
            // itself; the inner scope releases it before the checks.
            hcl::BridgeLockGuard lock;
            n = seCsclBurstRdMge(0x100, 3, 5, buffer.get());
        }
        EXPECT_EQ(n, c.delivered);
        ASSERT_EQ(driver->receives.size(), 1u);
        // The 3 bytes asked for are rounded up to 4, and the 4-byte header is added.
        EXPECT_EQ(driver->receives[0].size, 8u);
        EXPECT_EQ(buffer[0], 0xA1);
        EXPECT_EQ(buffer[2], 0xA3);
    }
}

TEST_F(Packets, ZeroCountsAndMissingBuffersTouchNothing) {
    uint8_t b8[4];
    uint16_t b16[4];
    uint32_t b32[4];
    // Each call has either a count of 0 or a null buffer. Both must return before any packet is
    // sent, whatever the unit size and for registers as well as memory.
    seFillMemory8(0, 1, 0);
    seFillMemory32(0, 1, 0);
    seBurstReadMemory8(0, b8, 0);
    seBurstWriteMemory16(0, b16, 0);
    seBurstReadMemory32(0, nullptr, 4);
    seBurstWriteMemory32(0, b32, 0);
    seBurstReadReg8(0x20, b8, 0);
    seBurstWriteReg16(0x20, nullptr, 4);
    EXPECT_TRUE(driver->sent.empty());
    EXPECT_TRUE(driver->receives.empty());
}

TEST_F(Packets, RegisterBlock16RunsTheByteBlockOnTwiceTheCount) {
    driver->answers.push_back(DataAnswer({1, 2, 3, 4, 5, 6}));
    uint16_t values[3] = {};
    // The count of 3 units becomes a length of 6 bytes in one request, still with the register
    // flags 4. The bytes are stored as they arrive, so 01 02 reads as 0x0201 on a little-endian
    // machine.
    seBurstReadReg16(0x20, values, 3);
    ASSERT_EQ(driver->sent.size(), 1u);
    EXPECT_EQ(driver->sent[0].bytes, Request(0, 0x60820, 4, 6));
    EXPECT_EQ(values[0], 0x0201);
    EXPECT_EQ(values[2], 0x0605);

    driver->Clear();
    const uint16_t out[2] = {0x1234, 0xABCD};
    seBurstWriteReg16(0x22, out, 2);
    Bytes expected = Request(2, 0x60822, 4, 4);
    expected.insert(expected.end(), {0x34, 0x12, 0xCD, 0xAB});
    ASSERT_EQ(driver->sent.size(), 1u);
    EXPECT_EQ(driver->sent[0].bytes, expected);
}

// The bridge's bytes of a register block, as a 16-bit block of two units
// delivers them (an 8-bit block keeps only the low bytes).
Bytes BlockBytes(const uint16_t (&units)[2]) {
    Bytes b(4);
    std::memcpy(b.data(), units, 4);
    return b;
}

TEST_F(Packets, RegisterBlockAnswerInPiecesAndStaleAnswers) {
    uint16_t values[2] = {};
    // The header promises 4 bytes but only 2 come with it, so the read goes on receiving until the
    // other two have arrived. Those packets have no header: 9 and 8 are stored as they are.
    driver->answers.push_back(DataAnswer({1, 2}, 4));  // first packet: 2 of 4 bytes
    driver->answers.push_back({});                     // an empty receive counts nothing
    driver->answers.push_back({9});                    // the rest as pure data
    driver->answers.push_back({8});
    seBurstReadReg16(0x20, values, 2);
    EXPECT_EQ(console.out, "");
    EXPECT_EQ(BlockBytes(values), (Bytes{1, 2, 9, 8}));

    driver->answers.push_back(DataAnswer({1, 2, 3}, 3));     // reported 3 for a 4-byte block: not ours
    driver->answers.push_back(DataAnswer({1, 2}, 2));        // nor this
    driver->answers.push_back(DataAnswer({5, 6, 7, 8}, 5));  // 5 with bit 0 cleared is 4: accepted
    seBurstReadReg16(0x20, values, 2);
    // The two answers of the wrong length are dropped without a message, and the read carries on
    // to the one that fits.
    EXPECT_EQ(console.out, "");
    EXPECT_EQ(BlockBytes(values), (Bytes{5, 6, 7, 8}));
}

TEST_F(Packets, BogusFirstPacketIsCountedButNotStored) {
    // The 0xEEEE filling makes it visible which bytes the read leaves alone.
    uint16_t values[2] = {0xEEEE, 0xEEEE};
    driver->answers.push_back(TypeAnswer(3));  // 2 bytes of the wrong type
    driver->answers.push_back({7, 8});         // taken as data
    // Two asserts are expected: one from the packet read about the wrong type, then one from its
    // caller, because the number of bytes it got back is not the count it asked for.
    console.CarryOn(2);
    seBurstReadReg16(0x20, values, 2);
    EXPECT_EQ(console.Take(),
              "ASSERT - seCsclBurstRdMge:Bogus packet received 0x3, expected 0x1 (len rcvd 0)\nAbort [Y]: \a\n"
              "ASSERT - seBurstReadReg8() CSCL Error: Bytes number != Count.\nAbort [Y]: \a\n");
    // The 2 bytes of the bogus packet still move the position on, so 7 and 8 land at offsets 2 and
    // 3 and the first two bytes keep their old content.
    EXPECT_EQ(BlockBytes(values), (Bytes{0xEE, 0xEE, 7, 8}));
}

TEST_F(Packets, ConfigurationByteAccess) {
    Bytes config = {6, 0};
    // The answer is type 6 and a zero, then 24 configuration bytes. Byte i holds 0x10 + i, so
    // index 3 must read 0x13.
    for (int i = 0; i < 24; ++i) config.push_back(static_cast<uint8_t>(0x10 + i));
    driver->answers.push_back(config);
    EXPECT_EQ(seCsclGetConfigByte(3), 0x13u);
    EXPECT_EQ(driver->sent[0].bytes, (Bytes{5, 0}));
    EXPECT_TRUE(driver->sent[0].transferFlag);

    driver->Clear();
    driver->answers.push_back(config);
    // Setting one byte reads all 24, replaces one and writes the whole set back. This second
    // answer, type 3, is the confirmation of the write.
    driver->answers.push_back(TypeAnswer(3));
    // Each engine has 6 bytes, so index 7 is engine 1, offset 1. That is why 0xee is printed
    // between 0x16 and 0x18.
    seCsclSetConfigByte(7, 0xEE);  // engine 1's second byte
    ASSERT_EQ(driver->sent.size(), 2u);
    Bytes expected = {4, 0};
    for (int i = 0; i < 24; ++i) expected.push_back(static_cast<uint8_t>(i == 7 ? 0xEE : 0x10 + i));
    EXPECT_EQ(driver->sent[1].bytes, expected);
    EXPECT_FALSE(driver->sent[1].transferFlag);
    EXPECT_NE(console.Take().find("\nCSCL:MGE 1 Regs: 0x16 0xee 0x18"), std::string::npos);

    driver->Clear();
    console.CarryOn();
    // Valid indexes are 0 to 23. Index 24 asserts and gives 0 without sending a packet.
    EXPECT_EQ(seCsclGetConfigByte(24), 0u);
    EXPECT_TRUE(driver->sent.empty());
    EXPECT_EQ(console.asserts, 1);
}

TEST_F(Packets, ConfigurationWritePrintsTheEnginesBeforeSendingAndWaitsForDone) {
    std::string printedBeforeSend;
    // Copies the console text at the moment the command 4 packet goes out, so lines printed only
    // after the send would be missing from the copy.
    driver->onSend = [&](const SentPacket& p, FakeDriver&) {
        if (!p.bytes.empty() && p.bytes[0] == 4) printedBeforeSend = console.out;
    };
    const std::string zeros = " Regs: 0x00 0x00 0x00 0x00 0x00 0x00";
    const std::string lines = "\nCSCL:MGE 0 Regs: 0x00 0x00 0x00 0x00 0x00 0x07\nCSCL:MGE 1" + zeros + "\nCSCL:MGE 2" +
                              zeros + "\nCSCL:MGE 3" + zeros + "\n";
    struct Case {
        uint8_t answer;
        int result;
    };
    for (Case c : {Case{3, 1}, Case{11, 0}}) {  // done, refused
        SCOPED_TRACE(c.answer);
        driver->Clear();
        // Empties the console, so that the text copied during the send belongs to this case alone.
        console.Take();
        driver->answers.push_back(TypeAnswer(c.answer));
        EXPECT_EQ(seCsclWrConfigRegs(), c.result);
        EXPECT_EQ(printedBeforeSend, lines);  // the cache as the open read it back
        Bytes expected = {4, 0};
        expected.resize(26, 0);
        // Two header bytes, then byte 5 of engine 0. This is the 0x07 at the end of the first
        // printed line.
        expected[2 + 5] = 7;
        ASSERT_EQ(driver->sent.size(), 1u);
        EXPECT_EQ(driver->sent[0].bytes, expected);
        EXPECT_FALSE(driver->sent[0].transferFlag);
        ASSERT_EQ(driver->receives.size(), 1u);
        // The wait for the confirmation offers a 26-byte buffer, as long as a full configuration
        // packet, though the answer itself is short.
        EXPECT_EQ(driver->receives[0].size, 26u);
    }
}

}  // namespace
TEST_F(Packets, RegisterBlocksKeepTheirAddressInEveryChunk) {
    // 65520 data bytes per chunk: 40000 16-bit units need two chunks, and
    // both address REG[20h] (the register commands rely on it).
    std::vector<uint16_t> units(40000, 0x000B);
    seBurstWriteReg16(0x20, units.data(), static_cast<uint32_t>(units.size()));
    ASSERT_EQ(driver->sent.size(), 2u);
    EXPECT_EQ(Bytes(driver->sent[0].bytes.begin(), driver->sent[0].bytes.begin() + 8), Request(2, 0x60820, 4, 65520));
    // 40000 units are 80000 bytes, which leaves 14480 after the first chunk. A memory block would
    // move its address on by 65520 here; a register block must not.
    EXPECT_EQ(Bytes(driver->sent[1].bytes.begin(), driver->sent[1].bytes.begin() + 8), Request(2, 0x60820, 4, 14480));

    driver->Clear();
    driver->board = std::make_unique<sim::Board>();
    driver->board->SetAnswerPacketSize(65536 + 8);
    // The read direction keeps the address as well. The packet size set above lets each chunk's
    // answer arrive in one piece.
    seBurstReadReg16(0x20, units.data(), static_cast<uint32_t>(units.size()));
    ASSERT_EQ(driver->sent.size(), 2u);
    EXPECT_EQ(driver->sent[0].bytes, Request(0, 0x60820, 4, 65520));
    EXPECT_EQ(driver->sent[1].bytes, Request(0, 0x60820, 4, 14480));
}

TEST_F(Packets, NothingBeyondThe24BitAddressSpaceIsSent) {
    // A request header carries 24 address bits: what lies above is never
    // sent as a request at a low address.
    EXPECT_EQ(seReadMemory8(0x12345678), 0u);
    // 0x01000000 is the first address beyond 24 bits. Cut to 24 bits it would become a write to
    // address 0.
    seWriteMemory16(0x01000000, 0xBEEF);
    EXPECT_TRUE(driver->sent.empty());

    // A single access across the top is cut to the bytes below it.
    seWriteMemory32(0xFFFFFE, 0x11223344);
    ASSERT_EQ(driver->sent.size(), 1u);
    // Only 0xFFFFFE and 0xFFFFFF are left, so the length drops from 4 to 2 and the low half of the
    // value, 44 33, is sent.
    EXPECT_EQ(driver->sent[0].bytes, (Bytes{2, 0, 0xFE, 0xFF, 0xFF, 1, 2, 0, 0x44, 0x33}));

    // Blocks stop at the top; a read gives 0 for the rest.
    driver->Clear();
    std::vector<uint8_t> data(0x20, 0x77);
    seBurstWriteMemory8(0xFFFFF0, data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_EQ(driver->sent.size(), 1u);
    // From 0xFFFFF0 to the top there are 0x10 bytes, so half of the 0x20 bytes are sent.
    EXPECT_EQ(Bytes(driver->sent[0].bytes.begin(), driver->sent[0].bytes.begin() + 8), Request(2, 0xFFFFF0, 5, 0x10));
    driver->Clear();
    seFillMemory32(0xFFFFF8, 0x01020304, 100);
    ASSERT_EQ(driver->sent.size(), 1u);
    // 100 units would be 400 bytes, but only 8 fit below the top: two units after the 8-byte
    // header.
    EXPECT_EQ(driver->sent[0].bytes.size(), 8u + 8u);

    driver->Clear();
    driver->board = std::make_unique<sim::Board>();
    // Filled with 0xEE, so that bytes beyond the top which the read fails to set to 0 would be
    // noticed.
    std::vector<uint8_t> buffer(0x20, 0xEE);
    seBurstReadMemory8(0xFFFFF0, buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_EQ(driver->sent.size(), 1u);
    EXPECT_EQ(driver->sent[0].bytes, Request(0, 0xFFFFF0, 5, 0x10));
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace hcltest
