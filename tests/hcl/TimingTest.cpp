// Calibration, the millisecond clock, delays, and the bridge lock's name.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "hcl/Hcl.h"
#include "platform/BridgeLock.h"
#include "tests/hcl/FakeBridge.h"

namespace hcltest {
namespace {

// Measures the clock calibration, the millisecond tick and the delays against a scripted clock,
// then once against the real one, and finally checks the name, file and nesting of the bridge
// lock. A test installs its clock, calibrates directly or through the first delay or tick read,
// and compares the picoseconds per tick with the console text. Clock source and console are
// process-wide, so TearDown puts both back. The lock tests use no fixture and restore the
// environment themselves.
class Timing : public ::testing::Test {
protected:
    void SetUp() override { console.Install(); }
    void TearDown() override {
        UseRealClock();
        hcl::ResetConsoleIo();
    }
    FakeConsole console;
};

TEST_F(Timing, DelayOfZeroDoesNotCalibrate) {
    UseFakeClock();
    seDelayMicroseconds(0);
    // The rate reads 0 until a calibration has run, so 0 shows that the zero delay returned
    // without one.
    EXPECT_EQ(hcl::PicosecondsPerTick(), 0u);
}

TEST_F(Timing, ThreeGigahertzGives333Picoseconds) {
    UseFakeClock(3, 1);
    EXPECT_EQ(CalibrateSystemClock(), 1);
    // Three ticks per nanosecond are 1000 / 3 ps per tick, cut to 333.
    EXPECT_EQ(hcl::PicosecondsPerTick(), 333u);
    EXPECT_EQ(console.out, "");
}

TEST_F(Timing, FiftyMegahertzIsImplausibleButUsed) {
    UseFakeClock(1, 20);
    console.CarryOn();
    EXPECT_EQ(CalibrateSystemClock(), 1);
    EXPECT_EQ(console.Take(), "ASSERT - CalibrateSystemClock() SysClock not between 90MHz and 4.5GHz\nAbort [Y]: \a\n");
    // One tick per 20 ns is 50 MHz, below the 90 MHz bound, yet the measured 20 * 1000 ps stays in
    // use after the prompt.
    EXPECT_EQ(hcl::PicosecondsPerTick(), 20000u);
}

// A busy host takes the CPU away for a few milliseconds at the worst moments:
// inside the measuring window, and between a counter reading and its partner.
// Neither may turn a 3 GHz clock into an implausible one.
uint64_t g_stallAtRead = 0;  // the read of either counter that stalls for 3 ms
uint64_t g_reads = 0;
void CountedRead() {
    // Time jumps before the counter is sampled, so the stalled read already returns the later
    // value.
    if (++g_reads == g_stallAtRead) g_fakeNs += 3000000;
}

TEST_F(Timing, ProcessorTakenAwayDuringCalibrationStillMeasuresTheClock) {
    hcl::ClockSource s;
    s.timeStampCounter = [] {
        CountedRead();
        return FakeTsc();
    };
    s.performanceCounter = [] {
        CountedRead();
        return FakePerf();
    };
    s.performanceFrequency = FakeFrequency;
    // The positions count reads of both counters together. A calibration that reads more or less
    // often moves these stalls to other moments.
    for (uint64_t stall : {2u, 3u, 200u, 502u, 503u}) {
        SCOPED_TRACE(stall);
        g_tscPerNsNumerator = 3;
        g_tscPerNsDenominator = 1;
        g_reads = 0;
        g_stallAtRead = stall;
        hcl::SetClockSource(s);
        EXPECT_EQ(CalibrateSystemClock(), 1);
        EXPECT_EQ(hcl::PicosecondsPerTick(), 333u);
        EXPECT_EQ(console.out, "");
    }
}

TEST_F(Timing, MissingPerformanceCounterFailsCalibration) {
    hcl::ClockSource s;
    s.performanceFrequency = [](uint64_t*) { return false; };
    hcl::SetClockSource(s);
    console.CarryOn();
    EXPECT_EQ(CalibrateSystemClock(), 0);
    EXPECT_EQ(console.Take(), "ASSERT - CalibrateSystemClock() QueryPerformanceFrequency() failed.\nAbort [Y]: \a\n");
    // Carrying on without a clock: every use asks again and nothing divides by the missing rate.
    console.CarryOn(2);
    seDelayMicroseconds(10);
    EXPECT_EQ(seGetTickMs(), 0u);
    // One prompt came from the explicit calibration, one from the delay and one from the tick
    // read.
    EXPECT_EQ(console.asserts, 3);
    EXPECT_EQ(hcl::PicosecondsPerTick(), 0u);
}

TEST_F(Timing, MillisecondClockAndDelayFollowTheCounter) {
    UseFakeClock(3, 1);
    uint32_t t0 = seGetTickMs();  // calibrates
    g_fakeNs += 7000000;
    EXPECT_EQ(seGetTickMs() - t0, 7u);
    uint64_t before = g_fakeNs;
    seDelayMicroseconds(1500);
    EXPECT_GE(g_fakeNs - before, 1500000u);
    // The delay may overshoot its 1,500,000 ns by less than 10,000 ns of fake time.
    EXPECT_LT(g_fakeNs - before, 1510000u);
}

TEST_F(Timing, RealClockCalibratesAndDelaysAtLeastTheTime) {
    UseRealClock();
    console.failOnUnexpectedPrompt = false;  // a virtual machine may report an odd clock
    EXPECT_EQ(CalibrateSystemClock(), 1);
    auto start = std::chrono::steady_clock::now();
    seDelayMicroseconds(3000);
    // The 100 microseconds of slack allow for a small difference between the calibrated rate and
    // steady_clock. There is no upper bound because a busy host can stretch any delay.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(2900));
}

TEST(BridgeLockName, FollowsTheBoardVariable) {
    EXPECT_EQ(hcl::BridgeLockName("2"), "52380MGEMutex2");
    EXPECT_EQ(hcl::BridgeLockName(nullptr), "52380MGEMutex(null)");
    EXPECT_EQ(platform::LockFileName("a/b\n"), "a_b_");
}

TEST(BridgeLockName, LockFileIsCreatedForEveryUser) {
    const char* saved = std::getenv("KQ9BOARD");
    // The text is copied because setenv may invalidate the pointer from getenv; afterwards the
    // pointer only tells whether the variable was set.
    std::string savedValue = saved ? saved : "";
    const char* savedTmp = std::getenv("TMPDIR");
    std::string savedTmpValue = savedTmp ? savedTmp : "";
    char dir[] = "/tmp/vorn-lockfile-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("TMPDIR", dir, 1);
    std::string board = "2";
    setenv("KQ9BOARD", board.c_str(), 1);
    // Drops any lock opened earlier, so that the next one is made under the new TMPDIR and board.
    hcl::ResetBridgeLock();
    seLockBridge();
    EXPECT_EQ(hcl::BridgeLockDepth(), 1);
    seLockBridge();  // nests
    seUnlockBridge();
    EXPECT_EQ(hcl::BridgeLockDepth(), 1);
    seUnlockBridge();
    EXPECT_EQ(hcl::BridgeLockDepth(), 0);
    std::string path = platform::TempDirectory() + "/52380MGEMutex" + board;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // A plain create under the common umask 022 would leave 0644 and shut other users out.
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    hcl::ResetBridgeLock();
    unlink(path.c_str());

    // One board, one lock, however KQ9BOARD spells it.
    for (const char* spelling : std::initializer_list<const char*>{"0x", nullptr, "0"}) {
        SCOPED_TRACE(spelling ? spelling : "(unset)");
        if (spelling) setenv("KQ9BOARD", spelling, 1);
        else unsetenv("KQ9BOARD");
        seLockBridge();
        EXPECT_EQ(hcl::BridgeLockPath(), std::string(dir) + "/52380MGEMutex0");
        seUnlockBridge();
        hcl::ResetBridgeLock();
    }
    // rmdir removes only an empty directory, so the lock file has to go first.
    unlink((std::string(dir) + "/52380MGEMutex0").c_str());
    rmdir(dir);
    if (saved) setenv("KQ9BOARD", savedValue.c_str(), 1);
    else unsetenv("KQ9BOARD");
    if (savedTmp) setenv("TMPDIR", savedTmpValue.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
}  // namespace hcltest
