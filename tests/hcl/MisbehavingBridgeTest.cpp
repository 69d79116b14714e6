// Bridges that answer with the wrong types, short or oversized packets,
// lengths beyond the buffer, or not at all: the HCL reports them at the
// assertion prompt and never overruns a buffer or hangs.
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "hcl/Hcl.h"
#include "tests/hcl/FakeBridge.h"
#include "support/SessionText.h"

namespace hcltest {
namespace {

using Misbehaving = HclTest;

using vorntest::Count;

TEST_F(Misbehaving, SingleReadGettingOnlyDoneAnswersGivesUpAfter5ms) {
    for (int i = 0; i < 50; ++i) driver->answers.push_back(TypeAnswer(3));
    driver->nsPerReceive = 1000000;
    console.failOnUnexpectedPrompt = false;
    EXPECT_EQ(seReadReg16(0x10), 0u);
    std::string out = console.Take();
    int reports = Count(out, "ASSERT - seCsclRdMge:Bogus packet received 0x3, expected 0x1 \nAbort [Y]: ");
    EXPECT_GE(reports, 4);
    EXPECT_LE(reports, 6);
    EXPECT_EQ(reports, console.asserts);
}

TEST_F(Misbehaving, SilentBridgeSingleReadIsQuietAndReturnsZero) {
    driver->nsPerReceive = 1000000;
    EXPECT_EQ(seReadMemory32(0x10), 0u);
    EXPECT_EQ(console.out, "");
    EXPECT_GE(driver->receives.size(), 4u);
    EXPECT_LE(driver->receives.size(), 7u);
}

TEST_F(Misbehaving, FailingReceiveIsReportedByTheTransport) {
    driver->silenceIsTimeout = true;
    driver->nsPerReceive = 3000000;
    console.CarryOn(3);
    EXPECT_EQ(seReadReg8(0x10), 0u);
    EXPECT_EQ(Count(console.Take(), "ASSERT - Usb Transport: USB T: Read IOCTL failed: NACK 110\nAbort [Y]: "), 2);
}

TEST_F(Misbehaving, ShortAndOversizedSingleReadAnswers) {
    driver->answers.push_back({1});  // a data answer without header or data
    EXPECT_EQ(seReadMemory32(0), 0u);
    Bytes big = DataAnswer({0x11, 0x22, 0x33, 0x44});
    big.resize(4000, 0xEE);
    driver->answers.push_back(big);
    EXPECT_EQ(seReadMemory16(0), 0x2211u);
    driver->claimExtra = 100000;  // a driver that reports more than the buffer holds
    driver->answers.push_back(DataAnswer({0x55}));
    EXPECT_EQ(seReadMemory8(0), 0x55u);
    EXPECT_EQ(console.out, "");
}

TEST_F(Misbehaving, ReportedLengthBeyondTheBufferIsNotOurAnswer) {
    auto buffer = std::make_unique<uint8_t[]>(16);
    driver->answers.push_back(DataAnswer(Bytes(16, 0xAA), 0xFFFF));
    driver->answers.push_back(DataAnswer(Bytes(16, 0x5A)));
    seBurstReadMemory8(0, buffer.get(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(buffer[i], 0x5A);
    EXPECT_EQ(driver->receives.size(), 2u);
}

TEST_F(Misbehaving, OversizedBlockPacketsNeverPassTheChunk) {
    auto buffer = std::make_unique<uint8_t[]>(10);
    driver->claimExtra = 5000;  // every receive claims far more than arrived
    driver->answers.push_back(DataAnswer(Bytes(4, 1), 10));
    driver->answers.push_back(Bytes(50, 2));
    uint32_t before = console.asserts;
    seBurstReadMemory8(0, buffer.get(), 10);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[3], 1);  // the first packet already "counted" the whole chunk
    EXPECT_EQ(console.asserts, before);
    EXPECT_EQ(driver->receives.size(), 1u);
}

TEST_F(Misbehaving, SilentBridgeDuringABlockReadEndsAtTheDefaultAnswer) {
    auto read = [this] {
        driver->silenceIsTimeout = true;
        console.keys = {'n', 'n', platform::kKeyEnd};
        uint8_t buffer[64];
        seBurstReadMemory8(0, buffer, sizeof buffer);
    };
    EXPECT_EXIT(read(), ::testing::ExitedWithCode(99), "");
}

TEST_F(Misbehaving, BlockReadRecoversWhenTheAnswerComesAfterAFailure) {
    driver->silenceIsTimeout = true;
    // The first receive finds nothing and fails; the answer arrives after it.
    driver->trace = [this](const std::string& what) {
        if (what == "receive" && driver->receives.size() == 2) driver->answers.push_back(DataAnswer({9, 8, 7, 6}));
    };
    console.CarryOn();
    uint8_t buffer[4] = {};
    seBurstReadMemory8(0, buffer, 4);
    EXPECT_EQ(buffer[3], 6);
    EXPECT_EQ(Count(console.Take(), "Read IOCTL failed: NACK 110"), 1);
}

TEST_F(Misbehaving, FailedSendIsReportedAndTheWriteCountsAsDone) {
    driver->sendOk = false;
    console.CarryOn();
    seWriteReg16(0x20, 1);
    EXPECT_EQ(console.Take(), "ASSERT - Usb Transport: Write IOCTL failed 5\nAbort [Y]: \a\n");
}

TEST_F(Misbehaving, ConfigurationAnswersOfTheWrongType) {
    hcl::InstallOps(&g_UsbBridgeOps);
    driver->answers.clear();
    driver->answers.push_back(TypeAnswer(6));   // wrong answer to the configuration write
    driver->answers.push_back(TypeAnswer(11));  // then a refusal: the write failed
    driver->answers.push_back(TypeAnswer(3));   // wrong answer to the read-back
    driver->answers.push_back({6, 0, 1, 2, 3});  // a short configuration answer
    console.CarryOn(2);
    EXPECT_EQ(seOpenAdapter(), 1);  // the open does not depend on the bridge's answers
    std::string out = console.Take();
    EXPECT_NE(out.find("ASSERT - csclWaitForDone:Bogus packet received 0x6, expected 0x3\n"), std::string::npos);
    EXPECT_NE(out.find("ASSERT - seCsclRdConfigRegs:Bogus packet received 0x3, expected 0x6\n"), std::string::npos);
    // Only the three bytes that came are refreshed; byte 5 keeps what was written.
    EXPECT_EQ(hcl::Cscl().cache[0], 1);
    EXPECT_EQ(hcl::Cscl().cache[2], 3);
    EXPECT_EQ(hcl::Cscl().cache[3], 0xDF);
    EXPECT_NE(out.find("CSCL HW revision 0\n"), std::string::npos);
}

// What a single read of `length` bytes may give: 0 (nothing came in time),
// or the data of one of the data answers, as little as it carried.
std::set<uint32_t> SoundSingleReads(const std::vector<Bytes>& answers, std::size_t length) {
    std::set<uint32_t> sound{0};
    for (const Bytes& a : answers) {
        if (a.empty() || (a[0] & 0x3F) != hcl::kAnswerData) continue;
        uint32_t value = 0;
        for (std::size_t i = length; i-- > 0;) value = value << 8 | (4 + i < a.size() ? a[4 + i] : 0);
        sound.insert(value);
    }
    return sound;
}

TEST_F(Misbehaving, RandomAnswersNeverOverrunOrHang) {
    std::mt19937 random(12345);
    console.failOnUnexpectedPrompt = false;  // every prompt is answered 'n'
    driver->nsPerReceive = 1000000;
    constexpr std::size_t kGuard = 64;  // bytes after the caller's buffer that no read may touch
    constexpr uint8_t kUntouched = 0xA5;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        driver->answers.clear();
        driver->Clear();
        driver->claimExtra = random() % 4 == 0 ? random() % 70000 : 0;
        std::size_t count = 1 + random() % 700;
        std::vector<Bytes> scripted;
        for (int i = 0; i < 40; ++i) {
            Bytes p(random() % (count + 40));
            for (auto& b : p) b = static_cast<uint8_t>(random());
            if (!p.empty() && random() % 3 == 0) p[0] = 1;
            if (p.size() >= 4 && random() % 2 == 0) {
                p[2] = static_cast<uint8_t>(count);
                p[3] = static_cast<uint8_t>(count >> 8);
            }
            scripted.push_back(p);
            driver->answers.push_back(p);
        }
        for (int i = 0; i < 4000; ++i) driver->answers.push_back(Bytes(1 + random() % 600, 0x77));
        auto buffer = std::make_unique<uint8_t[]>(count + kGuard);
        std::memset(buffer.get() + count, kUntouched, kGuard);
        uint32_t value = 0;
        std::size_t length = 0;  // of a single read
        switch (round % 4) {
            case 0: seBurstReadMemory8(0, buffer.get(), static_cast<uint32_t>(count)); break;
            case 1: seBurstReadReg8(0x20, buffer.get(), static_cast<uint32_t>(count)); break;
            case 2: value = seReadReg16(0x20), length = 2; break;
            case 3: value = seReadMemory32(0x20), length = 4; break;
        }
        // No overrun: nothing past the caller's buffer was written.
        for (std::size_t i = 0; i < kGuard; ++i) ASSERT_EQ(buffer[count + i], kUntouched) << "byte " << count + i;
        if (length == 0) {
            // No hang: a block read ends once its bytes came. Each answer after
            // the first brings at least one byte; before that, only the
            // scripted answers can be passed over.
            EXPECT_LE(driver->receives.size(), scripted.size() + count + 1);
        } else {
            // A single read gives up when its time limit passed (1 ms per receive here).
            EXPECT_LE(driver->receives.size(), std::size_t{hcl::kAnswerTimeLimitMs} + 2);
            const std::set<uint32_t> sound = SoundSingleReads(scripted, length);
            EXPECT_TRUE(sound.count(value)) << "read " << std::hex << value << ", which no answer carried";
        }
        // Every problem is told at the prompt, whole.
        const std::string out = console.Take();
        EXPECT_EQ(Count(out, "ASSERT - "), Count(out, "\nAbort [Y]: ")) << out;
    }
}

}  // namespace
}  // namespace hcltest
