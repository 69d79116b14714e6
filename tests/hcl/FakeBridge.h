// Test doubles for the HCL: a recording fake USB driver (answers scripted
// packet by packet, or from a simulated board behind it), a fake clock, and
// a console that answers the assertion prompt from a key queue and keeps
// everything the HCL printed.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hcl/Cscl.h"
#include "hcl/DebugHooks.h"
#include "hcl/HclAssert.h"
#include "hcl/HclOps.h"
#include "hcl/Timing.h"
#include "hcl/usbibridge.h"
#include "platform/Console.h"
#include "sim/Board.h"

namespace hcltest {

using Bytes = std::vector<uint8_t>;

// ---- fake clock: a 3 GHz time-stamp counter over a nanosecond counter -------

inline uint64_t g_fakeNs = 1000000;
inline uint64_t g_tscPerNsNumerator = 3;    // ticks per ns = numerator / denominator
inline uint64_t g_tscPerNsDenominator = 1;
inline std::vector<uint32_t> g_sleeps;

// Both counters step by 1 us per read, so a 0.5 ms calibration ends exactly.
inline uint64_t FakeTsc() {
    g_fakeNs += 1000;
    return g_fakeNs * g_tscPerNsNumerator / g_tscPerNsDenominator;
}
inline uint64_t FakePerf() {
    g_fakeNs += 1000;
    return g_fakeNs;
}
inline bool FakeFrequency(uint64_t* f) {
    *f = 1000000000;
    return true;
}
inline void FakeSleep(uint32_t ms) {
    g_sleeps.push_back(ms);
    g_fakeNs += uint64_t{ms} * 1000000;
}
inline void UseFakeClock(uint64_t numerator = 3, uint64_t denominator = 1) {
    g_tscPerNsNumerator = numerator;
    g_tscPerNsDenominator = denominator;
    g_sleeps.clear();
    hcl::ClockSource s;
    s.timeStampCounter = FakeTsc;
    s.performanceCounter = FakePerf;
    s.performanceFrequency = FakeFrequency;
    s.sleepMs = FakeSleep;
    hcl::SetClockSource(s);
}
inline void UseRealClock() { hcl::SetClockSource(hcl::ClockSource{}); }

// ---- console ----------------------------------------------------------------

struct FakeConsole {
    std::deque<int> keys;   // answers for the assertion prompt
    std::string out;        // everything the HCL printed
    int asserts = 0;        // prompts shown
    bool failOnUnexpectedPrompt = true;

    void Install() {
        hcl::ConsoleIo io;
        io.write = [this](std::string_view t) {
            if (t.substr(0, 9) == "ASSERT - ") ++asserts;
            out.append(t);
        };
        io.readKey = [this]() -> int {
            if (keys.empty()) {
                if (failOnUnexpectedPrompt) ADD_FAILURE() << "unexpected assertion prompt:\n" << out;
                return 'n';
            }
            int k = keys.front();
            keys.pop_front();
            return k;
        };
        hcl::SetConsoleIo(std::move(io));
    }
    // Answer the next `n` prompts with 'n' (carry on).
    void CarryOn(int n = 1) {
        for (int i = 0; i < n; ++i) keys.push_back('n');
    }
    std::string Take() {
        std::string t = std::move(out);
        out.clear();
        return t;
    }
};

// ---- fake driver ---------------------------------------------------------------

struct SentPacket {
    int pipe;
    Bytes bytes;
    bool transferFlag;
};
struct ReceiveCall {
    std::size_t size;
    bool transferFlag;
};

class FakeDriver : public hcl::UsbDriver {
public:
    // Behaviour.
    bool openOk = true;
    bool accessDenied = false;  // with openOk false: the adapter is there, the system says no
    bool versionOk = true;
    uint16_t version[3] = {2, 0, 0};
    bool pipeInfoOk = true;
    bool sendOk = true;
    // Scripted answer packets; when they run out, the board behind answers
    // (when there is one), else the receive finds nothing.
    std::deque<Bytes> answers;
    std::unique_ptr<sim::Board> board;
    bool silenceIsTimeout = false;        // nothing to receive: fail like a driver whose time limit passed
    std::size_t claimExtra = 0;           // a buggy driver that reports more bytes than it delivered
    uint64_t nsPerReceive = 0;            // fake time that passes in each receive
    std::function<void(const SentPacket&, FakeDriver&)> onSend;

    // Record.
    std::vector<std::string> openedNames;
    std::vector<SentPacket> sent;
    std::vector<ReceiveCall> receives;
    std::function<void(const std::string&)> trace;  // hook-order tests

    bool AccessDenied() const override { return accessDenied; }
    bool Open(const char* deviceName) override {
        openedNames.push_back(deviceName);
        open_ = openOk;
        return openOk;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool DriverVersion(uint16_t v[3]) override {
        for (int i = 0; i < 3; ++i) v[i] = version[i];
        return versionOk;
    }
    bool PipeInfo(uint8_t*, std::size_t, std::size_t* returned) override {
        *returned = 0;
        return pipeInfoOk;
    }
    bool Send(int pipe, const uint8_t* data, std::size_t length, bool transferFlag, std::size_t* accepted,
              int* error) override {
        SentPacket p{pipe, Bytes(data, data + length), transferFlag};
        if (trace) trace("send");
        if (!sendOk) {
            *error = 5;
            return false;
        }
        if (board) board->HostOut(data, length, transferFlag);
        sent.push_back(p);
        if (onSend) onSend(sent.back(), *this);
        *accepted = length;
        return true;
    }
    bool Receive(int, uint8_t* buffer, std::size_t size, bool transferFlag, std::size_t* received,
                 int* error) override {
        receives.push_back({size, transferFlag});
        if (trace) trace("receive");
        g_fakeNs += nsPerReceive;
        *received = 0;
        if (!answers.empty()) {
            Bytes a = std::move(answers.front());
            answers.pop_front();
            std::size_t n = a.size() < size ? a.size() : size;
            std::copy(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), buffer);
            *received = n + claimExtra;
            return true;
        }
        if (board && board->PendingAnswerBytes() > 0) {
            *received = board->HostIn(buffer, size, transferFlag) + claimExtra;
            return true;
        }
        if (silenceIsTimeout) {
            *error = 110;
            return false;
        }
        return true;
    }

    // The request packets sent on pipe 0 since the last Clear.
    std::vector<SentPacket> Requests() const { return sent; }
    void Clear() {
        sent.clear();
        receives.clear();
    }

private:
    bool open_ = false;
};

// A data answer: type 1, reported length, data.
inline Bytes DataAnswer(const Bytes& data, int reportedLength = -1) {
    std::size_t n = reportedLength < 0 ? data.size() : static_cast<std::size_t>(reportedLength);
    Bytes a(4 + data.size());
    a[0] = 1;
    a[2] = static_cast<uint8_t>(n);
    a[3] = static_cast<uint8_t>(n >> 8);
    std::copy(data.begin(), data.end(), a.begin() + 4);
    return a;
}
inline Bytes TypeAnswer(uint8_t type) { return {type, 0}; }

// Opens the adapter through the bridge implementation over a fake driver;
// `withBoard` puts a simulated board behind the fake.
class HclTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseFakeClock();
        console.Install();
        auto d = std::make_unique<FakeDriver>();
        driver = d.get();
        if (withBoard) driver->board = std::make_unique<sim::Board>();
        else ScriptOpenAnswers();
        hcl::SetUsbDriver(std::move(d));
        hcl::InstallOps(&g_UsbBridgeOps);
        ASSERT_EQ(seOpenAdapter(), 1);
        driver->Clear();
        console.Take();
    }
    void TearDown() override {
        hcl::SetDebugHookObserver(nullptr);
        seSetDebugWrites(false);
        hcl::InstallOps(nullptr);
        hcl::ClearBridgeAcquired();
        hcl::SetUsbDriver(nullptr);
        hcl::ResetConsoleIo();
        UseRealClock();
        EXPECT_EQ(hcl::BridgeLockDepth(), 0);
    }
    // The two answers of an open: done for the configuration, then the configuration.
    void ScriptOpenAnswers() {
        driver->answers.push_back(TypeAnswer(3));
        Bytes config = {6, 0};
        config.resize(26, 0);
        config[2 + 5] = 7;
        driver->answers.push_back(config);
    }

    bool withBoard = false;
    FakeDriver* driver = nullptr;
    FakeConsole console;
};

}  // namespace hcltest
