// The USB transport: device names by board digit, the driver checks, the
// adapter choice by VORN_ADAPTER.
#include <cstdlib>

#include <libusb.h>

#include "hcl/Hcl.h"
#include "platform/UsbDevice.h"
#include "simdriver/SimDriver.h"
#include "tests/hcl/FakeBridge.h"

namespace hcltest {
namespace {

// Runs the USB transport on a fake driver and checks which device name it opens, which driver
// versions it accepts and what it prints when a step fails. SetUp hands the driver to the
// transport and keeps a plain pointer, through which tests set the outcome of a call before making
// it. The adapter tests take the fake away again, so that opening has to choose by VORN_ADAPTER.
// Environment, driver, console and clock outlive a test, hence the restoring in TearDown. The
// receive test at the end needs no fixture and runs on its own simulated time.
class Transport : public ::testing::Test {
protected:
    void SetUp() override {
        UseFakeClock();
        console.Install();
        auto d = std::make_unique<FakeDriver>();
        // Taken before the move, since the transport owns the driver from then on. After
        // SetUsbDriver(nullptr) this pointer must not be used.
        driver = d.get();
        hcl::SetUsbDriver(std::move(d));
        if (const char* b = std::getenv("KQ9BOARD")) savedBoard = b;
        if (const char* a = std::getenv("VORN_ADAPTER")) savedAdapter = a;
    }
    void TearDown() override {
        Restore("KQ9BOARD", savedBoard);
        Restore("VORN_ADAPTER", savedAdapter);
        hcl::SetUsbDriver(nullptr);
        hcl::ResetConsoleIo();
        UseRealClock();
    }
    static void Restore(const char* name, const std::string& value) {
        // An empty value stands for a variable that was not set, so it is removed instead of being
        // set to nothing.
        if (value.empty()) unsetenv(name);
        else setenv(name, value.c_str(), 1);
    }
    std::string OpenWithBoard(const char* board) {
        if (board) setenv("KQ9BOARD", board, 1);
        else unsetenv("KQ9BOARD");
        EXPECT_TRUE(seUsbTransportOpen());
        // The driver records each name it is asked to open; the last one belongs to this call.
        return driver->openedNames.back();
    }

    FakeDriver* driver = nullptr;
    FakeConsole console;
    std::string savedBoard, savedAdapter;
};

TEST_F(Transport, DeviceNameFollowsTheBoardDigit) {
    // The order of these calls matters: the transport keeps its device name between opens, so the
    // 3 chosen by the third call is what "9" and the empty string leave in place.
    EXPECT_EQ(OpenWithBoard("0"), "\\\\.\\ezusb-0");
    EXPECT_EQ(OpenWithBoard(nullptr), "\\\\.\\ezusb-0");
    EXPECT_EQ(OpenWithBoard("3"), "\\\\.\\ezusb-3");
    EXPECT_EQ(OpenWithBoard("9"), "\\\\.\\ezusb-3");  // not a board digit: the name stays
    EXPECT_EQ(OpenWithBoard(""), "\\\\.\\ezusb-3");
    EXPECT_EQ(OpenWithBoard("7x"), "\\\\.\\ezusb-7");
    EXPECT_EQ(OpenWithBoard("0"), "\\\\.\\ezusb-0");
    EXPECT_EQ(std::string(hcl::UsbDeviceName()), "\\\\.\\ezusb-0");
}

TEST_F(Transport, DeviceThatFailsToOpen) {
    setenv("KQ9BOARD", "2", 1);
    driver->openOk = false;
    EXPECT_FALSE(seUsbTransportOpen());
    EXPECT_EQ(console.Take(), "Device \\\\.\\ezusb-2 failed to open\n");
}

TEST_F(Transport, DriverVersionMustBe134OrLater) {
    struct Case {
        uint16_t major, minor;
        bool ok;
    };
    // Major and minor are compared as a pair: 2.0 passes although its minor is below 34, and 0.99
    // fails although its minor is above it.
    for (Case c : {Case{1, 33, false}, Case{1, 34, true}, Case{1, 40, true}, Case{2, 0, true}, Case{0, 99, false}}) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        driver->version[0] = c.major;
        driver->version[1] = c.minor;
        // Only a refused version prompts, and a prompt that no CarryOn announced fails the test.
        if (!c.ok) console.CarryOn();
        EXPECT_EQ(seUsbTransportOpen(), c.ok);
        EXPECT_EQ(console.Take(), c.ok ? ""
                                       : "ASSERT - Usb Transport: Required upgrade of the KQ952xxxUSB driver to "
                                         "version 1.34 or higher.\nAbort [Y]: \a\n");
    }
    // The version is still 0.99 from the last case, so this message, and not the upgrade one,
    // shows that availability is checked first.
    driver->versionOk = false;
    console.CarryOn();
    EXPECT_FALSE(seUsbTransportOpen());
    EXPECT_EQ(console.Take(), "ASSERT - Usb Transport: Driver Version is not available.\nAbort [Y]: \a\n");
}

TEST_F(Transport, SendAndReceiveWithoutADeviceOrBuffer) {
    const uint8_t packet[2] = {5, 0};
    // Without a device both directions return 0 bytes and raise no prompt.
    EXPECT_EQ(seUsbTransportOut(packet, 2, true), 0u);  // not opened yet
    uint8_t buffer[8];
    EXPECT_EQ(seUsbTransportIn(buffer, 8, false), 0u);
    EXPECT_TRUE(driver->sent.empty());
    console.CarryOn();
    // Still no device is open, yet the missing buffer is reported: that check comes before the one
    // for the device.
    EXPECT_EQ(seUsbTransportIn(nullptr, 8, false), 0u);
    EXPECT_EQ(console.Take(),
              "ASSERT - Usb Transport: No buffer available for seUsbTransportIn transaction.\nAbort [Y]: \a\n");
}

TEST_F(Transport, PipeInfoFailure) {
    ASSERT_TRUE(seUsbTransportOpen());
    // Cleared only after the open succeeded, so the failure belongs to the pipe query alone.
    driver->pipeInfoOk = false;
    console.CarryOn();
    EXPECT_FALSE(seUsbTransportPipeInfo());
    EXPECT_EQ(console.Take(), "ASSERT - Usb Transport: Get Pipe Info failed.\nAbort [Y]: \a\n");
}

TEST_F(Transport, AdapterChosenByVornAdapter) {
    hcl::SetUsbDriver(nullptr);
    setenv("VORN_ADAPTER", "bogus", 1);
    EXPECT_FALSE(seUsbTransportOpen());
    EXPECT_EQ(console.Take(), "ERROR: VORN_ADAPTER=bogus is not an adapter of this program; use usb or sim.\n");

    // Capitals are accepted, and the message below repeats the value as it was spelled.
    setenv("VORN_ADAPTER", "SIM", 1);
    hcl::SetSimDriverFactory(nullptr);  // a program without the simulated board
    EXPECT_FALSE(seUsbTransportOpen());
    EXPECT_EQ(console.Take(), "ERROR: VORN_ADAPTER=SIM: this program has no simulated board.\n");
    simdriver::InstallSimDriver();
    EXPECT_TRUE(seUsbTransportOpen());
    EXPECT_TRUE(hcl::UsingSimulatedBoard());
    EXPECT_TRUE(seUsbTransportPipeInfo());
    console.Take();  // the simulated board announces itself once per program (checked in the sessions)
    EXPECT_TRUE(seUsbTransportOpen());  // reopening says nothing new
    EXPECT_EQ(console.out, "");
}

TEST_F(Transport, UsbAdapterThatIsNotThere) {
    hcl::SetUsbDriver(nullptr);
    unsetenv("VORN_ADAPTER");
    // A malformed id gets its own message, while the well-formed but absent one further down ends
    // in the ordinary open failure.
    setenv("VORN_USB_ID", "zz:1", 1);
    EXPECT_FALSE(seUsbTransportOpen());
    EXPECT_NE(console.Take().find("ERROR: VORN_USB_ID=zz:1 is not of the form vvvv:pppp"), std::string::npos);
    EXPECT_FALSE(hcl::UsingSimulatedBoard());

    setenv("VORN_USB_ID", "fffe:fffd", 1);  // no such device on any machine
    EXPECT_FALSE(seUsbTransportOpen());
    EXPECT_NE(console.Take().find("failed to open\n"), std::string::npos);
    // TearDown restores only the board and adapter variables, so this one is cleared here.
    unsetenv("VORN_USB_ID");
}

// A real adapter's receive: zero-length packets are skipped within the time
// limit, so an adapter that sends nothing else cannot hold a block read in a
// loop of empty receives; what it does send comes through.
TEST(UsbReceive, EmptyPacketsAreNoAnswer) {
    struct Case {
        const char* what;
        std::vector<std::size_t> packets;  // sizes the device sends, one per transfer; then it stays silent
        int rc;
        std::size_t received;
        std::size_t attempts;
    };
    // Each packet costs 1 ms of the 1000 ms limit. Three empty ones and then 512 bytes make four
    // attempts; of 5000 empty ones, 1000 use up the limit and the rest are never fetched. Silence
    // spends the whole limit in a single attempt.
    const Case cases[] = {
        {"data at once", {6}, 0, 6, 1},
        {"data after empty packets", {0, 0, 0, 512}, 0, 512, 4},
        {"nothing but empty packets", std::vector<std::size_t>(5000, 0), LIBUSB_ERROR_TIMEOUT, 0, 1000},
        {"silence", {}, LIBUSB_ERROR_TIMEOUT, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t nowMs = 0;
        std::size_t next = 0;
        std::vector<unsigned> limits;
        auto attempt = [&](unsigned limitMs, std::size_t* got) {
            limits.push_back(limitMs);
            if (next >= c.packets.size()) {  // silent: the whole limit passes
                nowMs += limitMs;
                *got = 0;
                // The braces turn the libusb enumerator into an int, because both returns of the
                // lambda must deduce the same type.
                return int{LIBUSB_ERROR_TIMEOUT};
            }
            ++nowMs;  // a packet takes a millisecond
            *got = c.packets[next++];
            return 0;
        };
        // Starts at a value no case expects, so a received size of 0 must have been written by the
        // call.
        std::size_t received = 99;
        int rc = platform::ReceiveSkippingEmpty(attempt, 1000, [&] { return nowMs; }, &received);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(received, c.received);
        EXPECT_EQ(limits.size(), c.attempts);
        EXPECT_EQ(limits.front(), 1000u);
        for (unsigned limit : limits) EXPECT_GT(limit, 0u);  // 0 would mean no limit at all
        // The limit covers all attempts together and does not start again with each packet.
        EXPECT_LE(nowMs, 1000u);
    }
}

}  // namespace
}  // namespace hcltest
