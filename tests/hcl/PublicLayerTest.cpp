// The public operations: hook order, write echo, assertions, 32-bit
// registers, waits and the refusal without an operations table.
#include <cstdio>

#include "hcl/Hcl.h"
#include "tests/hcl/FakeBridge.h"

namespace hcltest {
namespace {

// Drives the public register, memory, raw and wait calls over the fake driver and checks what
// surrounds each access: debug hooks, console text, packets, sleeps and prompts. Once Observe has
// run, the Recorder and the driver's trace callback append to the same vector, so the order of
// hooks, sends and receives is compared as one list. Answers are either scripted with DataAnswer
// before the call or come from a simulated board, which the tests need when written values must
// read back or a register is polled repeatedly.
const char* KindName(hcl::AccessKind k) {
    switch (k) {
        case hcl::AccessKind::Read: return "read";
        case hcl::AccessKind::Write: return "write";
        default: return "rmw";
    }
}

// Writes every hook call into one trace, beside the driver's sends and receives.
struct Recorder : hcl::DebugHookObserver {
    // Not owned and without a default: PublicLayer::SetUp points it at the fixture's vector before
    // Observe can install the recorder.
    std::vector<std::string>* trace;
    // Index and value are printed in unpadded hex, the width in bytes, as in "bp before write 20
    // 1234 2" for a 16-bit write.
    void Breakpoint(uint32_t index, hcl::AccessKind kind, hcl::AccessPhase phase, uint32_t value,
                    uint32_t width) override {
        char t[96];
        std::snprintf(t, sizeof t, "bp %s %s %X %X %u", phase == hcl::AccessPhase::Before ? "before" : "after",
                      KindName(kind), index, value, width);
        trace->push_back(t);
    }
    // The data pointer is never followed; the line only notes that one was passed.
    void Log(hcl::LogKind kind, uint32_t address, uint32_t value, const void* data) override {
        char t[96];
        std::snprintf(t, sizeof t, "log %d %X %X%s", static_cast<int>(kind), address, value, data ? " data" : "");
        trace->push_back(t);
    }
};

class PublicLayer : public HclTest {
protected:
    void SetUp() override {
        HclTest::SetUp();
        recorder.trace = &trace;
    }
    // Called from the test body, so opening the adapter in SetUp leaves nothing in the trace.
    // HclTest::TearDown takes the observer out again.
    void Observe() {
        hcl::SetDebugHookObserver(&recorder);
        driver->trace = [this](const std::string& what) { trace.push_back(what); };
    }
    // Builds the expected line for a log hook; its format must stay the same as in Recorder::Log
    // or the comparisons fail.
    std::string Log(hcl::LogKind kind, uint32_t address, uint32_t value, bool data = false) {
        char t[96];
        std::snprintf(t, sizeof t, "log %d %X %X%s", static_cast<int>(kind), address, value, data ? " data" : "");
        return t;
    }
    std::vector<std::string> trace;
    Recorder recorder;
};

using Trace = std::vector<std::string>;

TEST_F(PublicLayer, RegisterWriteHooksAroundTheAccessAndEchoBeforeTheLastHook) {
    Observe();
    seSetDebugWrites(true);
    // Replaces the callback set by Observe so that each driver line also carries the console text
    // so far. The empty "send echo=" shows that the echo is not yet printed when the packet goes
    // out.
    driver->trace = [this](const std::string& what) { trace.push_back(what + " echo=" + console.out); };
    seWriteReg16(0x20, 0x1234);
    EXPECT_EQ(trace, (Trace{"bp before write 20 1234 2", Log(hcl::LogKind::RegWrite16, 0x20, 0x1234), "send echo=",
                            "bp after write 20 1234 2"}));
    EXPECT_EQ(console.Take(), "   TEST [0020] W:1234\n");
    seWriteReg8(0x21, 0x5A);
    EXPECT_EQ(console.Take(), "   TEST [0021] W:5A\n");
}

TEST_F(PublicLayer, ReadsAreLoggedAfterTheAccess) {
    Observe();
    driver->answers.push_back(DataAnswer({0xCD, 0xAB}));
    // Data comes low byte first, so CD AB reads as ABCD. The hook before the access gets 0, as no
    // value has been read yet.
    EXPECT_EQ(seReadReg16(0x20), 0xABCDu);
    EXPECT_EQ(trace, (Trace{"bp before read 20 0 2", "send", "receive", Log(hcl::LogKind::RegRead16, 0x20, 0xABCD),
                            "bp after read 20 ABCD 2"}));
}

TEST_F(PublicLayer, ReadModifyWriteHooks) {
    Observe();
    driver->answers.push_back(DataAnswer({0x0F}));
    // The second argument clears bits and the third sets them: 0x0F without 0x0C is 0x03, and with
    // 0x30 it is 0x33. The trace shows one read (send, receive) and one write (send).
    EXPECT_EQ(seModifyReg8(0x21, 0x0C, 0x30), 0x33u);
    EXPECT_EQ(trace, (Trace{"bp before rmw 21 0 1", "send", "receive", "send", Log(hcl::LogKind::Modify8, 0x21, 0x33),
                            "bp after rmw 21 33 1"}));
    EXPECT_EQ(console.out, "");  // no echo for read-modify-write
}

TEST_F(PublicLayer, MemoryBlockAndFillHooksHaveNoBreakpoints) {
    Observe();
    seWriteMemory16(0x100, 0xBEEF);
    driver->answers.push_back(DataAnswer({1, 2, 3, 4}));
    seReadMemory32(0x200);
    seFillMemory16(0x300, 0x55AA, 4);
    const uint8_t block[2] = {1, 2};
    seBurstWriteMemory8(0x400, block, 2);
    // Writes, the fill and the block write are logged before their packet, the read after its
    // answer. The fill logs its pattern as the value, the block write its count of 2, and both
    // pass a data pointer.
    EXPECT_EQ(trace, (Trace{Log(hcl::LogKind::MemWrite16, 0x100, 0xBEEF), "send", "send", "receive",
                            Log(hcl::LogKind::MemRead32, 0x200, 0x04030201), Log(hcl::LogKind::MemFill16, 0x300, 0x55AA, true),
                            "send", Log(hcl::LogKind::MemBurstWrite8, 0x400, 2, true), "send"}));
}

TEST_F(PublicLayer, WaitsAndRawAccessesRunNoHooks) {
    Observe();
    driver->answers.push_back(DataAnswer({0x80, 0}));
    EXPECT_EQ(seWaitRegSet16(0x22, 0x80, 0, 3000), 1);
    driver->answers.push_back(DataAnswer({7, 0}));
    EXPECT_EQ(seReadRaw(0, 0x60800, 2), 7u);
    seWriteRaw(0, 0x60800, 2, 7);
    for (const auto& t : trace) EXPECT_TRUE(t == "send" || t == "receive") << t;
}

TEST_F(PublicLayer, ThirtyTwoBitRegistersAreNotSupported) {
    Observe();
    EXPECT_EQ(seReadReg32(0x20), 0u);
    seWriteReg32(0x20, 1);
    uint32_t buffer[2] = {};
    seBurstReadReg32(0x20, buffer, 2);
    seBurstWriteReg32(0x20, buffer, 2);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(driver->sent.empty());
    EXPECT_EQ(console.Take(),
              "\nError: 32 bit register burst reads not supported\nError: 32 bit register burst writes not supported");
}

TEST_F(PublicLayer, RawWriteEchoByWidth) {
    seSetDebugWrites(true);
    seWriteRaw(0, 0x10, 1, 0xAB);
    seWriteRaw(0, 0x60810, 2, 0xABCD);
    seWriteRaw(0, 0x10, 4, 0x12345678);
    EXPECT_EQ(console.Take(), "   RAW0 [0010] W:AB\n   RAW0 [60810] W:ABCD\n   RAW0 [0010] W:12345678\n");
    EXPECT_TRUE(seSetDebugWrites(false));  // returns the previous state
}

TEST_F(PublicLayer, OddIndexAssertsAndCarriesOnAtTheOddAddress) {
    console.CarryOn();
    driver->answers.push_back(DataAnswer({0x11, 0x22}));
    EXPECT_EQ(seReadReg16(0x21), 0x2211u);
    EXPECT_EQ(console.Take(), "ASSERT - seReadReg16() Index must be even.\nAbort [Y]: \a\n");
    // The address bytes 21 08 06, low byte first, give 0x060821: the odd index goes out as it is,
    // not rounded down to 0x20.
    EXPECT_EQ(driver->sent[0].bytes, (Bytes{0, 0, 0x21, 0x08, 0x06, 4, 2, 0}));

    struct Case {
        const char* text;
        std::function<void()> call;
    };
    uint8_t b8[2] = {};
    uint16_t b16[2] = {};
    const Case cases[] = {
        {"seWriteReg16() Index must be even.", [] { seWriteReg16(0x23, 1); }},
        {"seBurstWriteReg8() Index must be even.", [&] { seBurstWriteReg8(0x23, b8, 2); }},
        {"seBurstWriteReg16() Index must be even.", [&] { seBurstWriteReg16(0x23, b16, 2); }},
        {"seReadRaw() BaseIndex must be zero for USB interface.", [] { EXPECT_EQ(seReadRaw(1, 0x60800, 2), 0u); }},
        {"seWriteRaw() BaseIndex must be zero for USB interface.", [] { seWriteRaw(2, 0x10, 1, 5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The second answer is a spare in case a call prompts again; the queue is cleared after
        // each case so that an unused one cannot answer for the next.
        console.CarryOn(2);
        c.call();
        std::string out = console.Take();
        EXPECT_EQ(out.substr(0, out.find('\n')), std::string("ASSERT - ") + c.text);
        console.keys.clear();
    }
}

TEST_F(PublicLayer, RawWithABaseIndexTouchesNothing) {
    console.CarryOn(2);
    EXPECT_EQ(seReadRaw(1, 0x60800, 2), 0u);
    seWriteRaw(1, 0x60800, 2, 1);
    EXPECT_TRUE(driver->sent.empty());
}

TEST_F(PublicLayer, PromptIgnoresOtherKeysAndExtendedKeys) {
    // A 0 or 224 takes the following code with it as one key. So 'x', the pair 0 'n', the pair 224
    // 'y' and the final 'N' give four bells, and only 'N' ends the prompt.
    console.keys = {'x', 0, 'n', 224, 'y', 'N'};  // scan codes 'n' and 'y' are no answers
    driver->answers.push_back(DataAnswer({0, 0}));
    seReadReg16(0x1);
    EXPECT_EQ(console.Take(), "ASSERT - seReadReg16() Index must be even.\nAbort [Y]: \a\a\a\a\n");
}

TEST_F(PublicLayer, AbortAnswersEndTheProgramWithStatus99) {
    auto answerAndRead = [this](int key) {
        // The keys are queued inside the exiting statement, which EXPECT_EXIT runs in a child
        // process; 'q' comes first to show that it does not end the prompt.
        console.keys = {'q', key};
        seReadReg16(0x1);
    };
    for (int key : {int{'y'}, int{'Y'}, int{'\r'}, int{'\n'}, platform::kKeyEnd}) {
        SCOPED_TRACE(key);
        EXPECT_EXIT(answerAndRead(key), ::testing::ExitedWithCode(99), "");
    }
}

TEST_F(PublicLayer, ZeroIntervalWaitReadsBackToBackUnderOneLock) {
    driver->answers.push_back(DataAnswer({0, 0}));
    driver->answers.push_back(DataAnswer({0, 0}));
    driver->answers.push_back(DataAnswer({0x80, 0}));
    int depthDuringWait = -1;
    // Samples the lock depth while a request is going out; the value kept is that of the last of
    // the three reads.
    driver->onSend = [&](const SentPacket&, FakeDriver&) { depthDuringWait = hcl::BridgeLockDepth(); };
    EXPECT_EQ(seWaitRegSet16(0x22, 0x80, 0, 3000), 1);
    EXPECT_EQ(driver->sent.size(), 3u);
    EXPECT_EQ(depthDuringWait, 1);
    EXPECT_TRUE(g_sleeps.empty());
}

TEST_F(PublicLayer, ZeroIntervalWaitTimesOut) {
    driver->board = std::make_unique<sim::Board>();  // REG[22h] bit 7 reads 0 at reset
    driver->nsPerReceive = 1000000;                  // each read takes 1 ms
    EXPECT_EQ(seWaitRegSet16(0x2, 0x1, 0, 10), 0);   // PROD_CODE bit 0 is 0
    // At 1 ms per receive a 10 ms limit allows about ten reads. The margin of one is there because
    // each reading of the fake clock also moves it by 1 us.
    EXPECT_GE(driver->sent.size(), 9u);
    EXPECT_LE(driver->sent.size(), 11u);
    EXPECT_EQ(seWaitRegClear16(0x2, 0x50, 0, 0), 0);  // at least one read, even with timeout 0
}

TEST_F(PublicLayer, IntervalWaitsSleepBetweenReads) {
    driver->board = std::make_unique<sim::Board>();
    struct Case {
        const char* what;
        std::function<int()> wait;
        int result;
        std::size_t reads;
        std::vector<uint32_t> sleeps;
    };
    // A failed read is followed by a full interval of sleep, even the last one. The reads are the
    // timeout divided by the interval, rounded up, but at least one: 30 / 10 and 25 / 10 both give
    // 3, and 0 / 5 gives 1. A condition met at once sleeps not at all.
    const Case cases[] = {
        {"clear-wait times out", [] { return seWaitRegClear16(0x02, 0x50, 10, 30); }, 0, 3, {10, 10, 10}},
        {"set-wait times out", [] { return seWaitRegSet16(0x02, 0x01, 10, 30); }, 0, 3, {10, 10, 10}},
        {"set-wait done at once", [] { return seWaitRegSet8(0x02, 0x50, 10, 30); }, 1, 1, {}},
        {"clear-wait done at once", [] { return seWaitRegClear8(0x03, 0xFF, 10, 30); }, 1, 1, {}},
        {"timeout 0 still reads once", [] { return seWaitRegClear16(0x02, 0x50, 5, 0); }, 0, 1, {5}},
        {"timeout not a multiple", [] { return seWaitRegSet16(0x02, 0x01, 10, 25); }, 0, 3, {10, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->Clear();
        g_sleeps.clear();
        EXPECT_EQ(c.wait(), c.result);
        // Each register read sends one request packet, so the packets sent count the reads.
        EXPECT_EQ(driver->sent.size(), c.reads);
        EXPECT_EQ(g_sleeps, c.sleeps);
    }
}

TEST_F(PublicLayer, WithoutAnOperationsTableNothingReachesTheBridge) {
    // The driver stays open and the adapter acquired; the missing table alone causes the refusals.
    // They are printed, not asserted, so no answer is queued.
    hcl::InstallOps(nullptr);
    EXPECT_FALSE(seIsAcquired());
    EXPECT_EQ(seReadReg16(0x20), 0u);
    seWriteMemory8(0, 1);
    uint8_t b[2];
    seBurstReadMemory8(0, b, 2);
    EXPECT_TRUE(driver->sent.empty());
    EXPECT_EQ(console.Take(),
              "\nERROR: seReadReg16() refused: the controller has not been acquired.\n"
              "\nERROR: seWriteMemory8() refused: the controller has not been acquired.\n"
              "\nERROR: seBurstReadMemory8() refused: the controller has not been acquired.\n");
}

TEST_F(PublicLayer, InitializeControllerNeedsTheAdapter) {
    // The reverse case: the operations table is still installed, but the adapter no longer counts
    // as acquired.
    hcl::ClearBridgeAcquired();
    console.CarryOn();
    EXPECT_EQ(seInitializeController(), 0);
    EXPECT_EQ(console.Take(), "ASSERT - seInitializeController() called but controller not acquired.\nAbort [Y]: \a\n");
    EXPECT_TRUE(driver->sent.empty());
}

// The run-time width picks the operation of that width; any other width is
// no access at all.
class WidthChosenAtRunTime : public HclTest {
protected:
    // Set in the constructor because HclTest::SetUp reads it before the test body runs.
    WidthChosenAtRunTime() { withBoard = true; }
};

TEST_F(WidthChosenAtRunTime, EachWidthIsItsOwnOperation) {
    struct Case {
        uint32_t bits;
        hcl::LogKind regWrite, regRead, memWrite, memRead;
    };
    const Case cases[] = {
        {8, hcl::LogKind::RegWrite8, hcl::LogKind::RegRead8, hcl::LogKind::MemWrite8, hcl::LogKind::MemRead8},
        {16, hcl::LogKind::RegWrite16, hcl::LogKind::RegRead16, hcl::LogKind::MemWrite16, hcl::LogKind::MemRead16},
    };
    for (const Case& c : cases) {
        std::vector<hcl::LogKind> kinds;
        struct : hcl::DebugHookObserver {
            std::vector<hcl::LogKind>* kinds;
            void Breakpoint(uint32_t, hcl::AccessKind, hcl::AccessPhase, uint32_t, uint32_t) override {}
            void Log(hcl::LogKind kind, uint32_t, uint32_t, const void*) override { kinds->push_back(kind); }
        } observer;
        observer.kinds = &kinds;
        hcl::SetDebugHookObserver(&observer);
        seWriteRegWidth(0x24, c.bits, 0x1A5);
        const uint32_t reg = seReadRegWidth(0x24, c.bits);
        seWriteMemoryWidth(0x100, c.bits, 0x12345678);
        const uint32_t mem = seReadMemoryWidth(0x100, c.bits);
        // Removed before observer and kinds go out of scope, and before the extra register read
        // below, which is not part of the comparison.
        hcl::SetDebugHookObserver(nullptr);
        EXPECT_EQ(kinds, (std::vector<hcl::LogKind>{c.regWrite, c.regRead, c.memWrite, c.memRead})) << c.bits;
        // Compared with a 16-bit read-back instead of 0x1A5, so the test does not assume which
        // bits the register keeps.
        EXPECT_EQ(reg, seReadRegWidth(0x24, 16) & (c.bits == 8 ? 0xFFu : 0xFFFFu)) << c.bits;
        EXPECT_EQ(mem, c.bits == 8 ? 0x78u : 0x5678u) << c.bits;
    }
    seWriteMemoryWidth(0x200, 32, 0xCAFEF00D);
    EXPECT_EQ(seReadMemoryWidth(0x200, 32), 0xCAFEF00Du);
}

TEST_F(WidthChosenAtRunTime, AnyOtherWidthIsNoAccess) {
    // Widths here count bits, unlike the byte widths passed to the hooks, so 1 and 4 are refused
    // like 24 and 64.
    for (uint32_t bits : {0u, 1u, 4u, 24u, 64u}) {
        driver->Clear();
        seWriteRegWidth(0x24, bits, 1);
        seWriteMemoryWidth(0x100, bits, 1);
        EXPECT_EQ(seReadRegWidth(0x24, bits), 0u) << bits;
        EXPECT_EQ(seReadMemoryWidth(0x100, bits), 0u) << bits;
        EXPECT_TRUE(driver->sent.empty()) << bits;
    }
}

}  // namespace
}  // namespace hcltest
