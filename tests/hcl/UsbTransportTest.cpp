// The USB transport: device names by board digit, the driver checks, the
// adapter choice by VORN_ADAPTER.
#include <cstdlib>

#include "hcl/Hcl.h"
#include "tests/hcl/FakeBridge.h"

namespace hcltest {
namespace {

class Transport : public ::testing::Test {
protected:
    void SetUp() override {
        UseFakeClock();
        console.Install();
        auto d = std::make_unique<FakeDriver>();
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
        if (value.empty()) unsetenv(name);
        else setenv(name, value.c_str(), 1);
    }
    std::string OpenWithBoard(const char* board) {
        if (board) setenv("KQ9BOARD", board, 1);
        else unsetenv("KQ9BOARD");
        EXPECT_TRUE(seUsbTransportOpen());
        return driver->openedNames.back();
    }

    FakeDriver* driver = nullptr;
    FakeConsole console;
    std::string savedBoard, savedAdapter;
};

TEST_F(Transport, DeviceNameFollowsTheBoardDigit) {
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
    for (Case c : {Case{1, 33, false}, Case{1, 34, true}, Case{1, 40, true}, Case{2, 0, true}, Case{0, 99, false}}) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        driver->version[0] = c.major;
        driver->version[1] = c.minor;
        if (!c.ok) console.CarryOn();
        EXPECT_EQ(seUsbTransportOpen(), c.ok);
        EXPECT_EQ(console.Take(), c.ok ? ""
                                       : "ASSERT - Usb Transport: Required upgrade of the KQ952xxxUSB driver to "
                                         "version 1.34 or higher.\nAbort [Y]: \a\n");
    }
    driver->versionOk = false;
    console.CarryOn();
    EXPECT_FALSE(seUsbTransportOpen());
    EXPECT_EQ(console.Take(), "ASSERT - Usb Transport: Driver Version is not available.\nAbort [Y]: \a\n");
}

TEST_F(Transport, SendAndReceiveWithoutADeviceOrBuffer) {
    const uint8_t packet[2] = {5, 0};
    EXPECT_EQ(seUsbTransportOut(packet, 2, true), 0u);  // not opened yet
    uint8_t buffer[8];
    EXPECT_EQ(seUsbTransportIn(buffer, 8, false), 0u);
    EXPECT_TRUE(driver->sent.empty());
    console.CarryOn();
    EXPECT_EQ(seUsbTransportIn(nullptr, 8, false), 0u);
    EXPECT_EQ(console.Take(),
              "ASSERT - Usb Transport: No buffer available for seUsbTransportIn transaction.\nAbort [Y]: \a\n");
}

TEST_F(Transport, PipeInfoFailure) {
    ASSERT_TRUE(seUsbTransportOpen());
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

    setenv("VORN_ADAPTER", "SIM", 1);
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
    setenv("VORN_USB_ID", "zz:1", 1);
    EXPECT_FALSE(seUsbTransportOpen());
    EXPECT_NE(console.Take().find("ERROR: VORN_USB_ID=zz:1 is not of the form vvvv:pppp"), std::string::npos);
    EXPECT_FALSE(hcl::UsingSimulatedBoard());

    setenv("VORN_USB_ID", "fffe:fffd", 1);  // no such device on any machine
    EXPECT_FALSE(seUsbTransportOpen());
    EXPECT_NE(console.Take().find("failed to open\n"), std::string::npos);
    unsetenv("VORN_USB_ID");
}

}  // namespace
}  // namespace hcltest
