// The USB transport: device naming by board digit, the driver checks, and
// the send and receive operations the bridge protocol rests on.
#include <string>

#include "hcl/HclAssert.h"
#include "hcl/usbibridge.h"
#include "platform/Console.h"
#include "platform/Environment.h"
#include "platform/Text.h"

namespace hcl {

namespace {

// "\\.\ezusb-0"; the last character is the board digit.
char g_deviceName[] = "\\\\.\\ezusb-0";

UsbDriverFactory g_simDriverFactory = nullptr;

// A failure of the adapter that has gone away was reported for the request
// last sent: its answer cannot come, so waiting for it is not reported again.
bool g_goneReported = false;

// Takes the board digit from KQ9BOARD when its first character is 0 to 7.
void RefreshBoardDigit() {
    auto board = platform::GetEnv("KQ9BOARD");
    if (board && !board->empty() && (*board)[0] >= '0' && (*board)[0] <= '7')
        g_deviceName[sizeof g_deviceName - 2] = (*board)[0];
}

// The one owner of the driver; empty means that none has been chosen yet.
std::unique_ptr<UsbDriver>& Driver() {
    static std::unique_ptr<UsbDriver> driver;
    return driver;
}

// Chooses the driver by VORN_ADAPTER the first time one is needed.
UsbDriver* EnsureDriver() {
    // An installed driver wins, so a later change of VORN_ADAPTER has no effect until
    // SetUsbDriver(nullptr).
    if (Driver()) return Driver().get();
    auto adapter = platform::GetEnv("VORN_ADAPTER");
    if (!adapter || adapter->empty() || platform::EqualNoCase(*adapter, "usb")) {
        Driver() = MakeLibusbDriver();
    } else if (platform::EqualNoCase(*adapter, "sim")) {
        // Refusing leaves Driver() empty, so the next open reads VORN_ADAPTER again.
        if (!g_simDriverFactory) {
            ConsolePrintf("ERROR: VORN_ADAPTER=%s: this program has no simulated board.\n", adapter->c_str());
            return nullptr;
        }
        Driver() = g_simDriverFactory();
    } else {
        ConsolePrintf("ERROR: VORN_ADAPTER=%s is not an adapter of this program; use usb or sim.\n",
                      adapter->c_str());
        return nullptr;
    }
    return Driver().get();
}

}  // namespace

// Destroys the previous driver, so pointers obtained earlier from GetUsbDriver() must not be used
// after this.
void SetUsbDriver(std::unique_ptr<UsbDriver> driver) { Driver() = std::move(driver); }

void SetSimDriverFactory(UsbDriverFactory factory) { g_simDriverFactory = factory; }

UsbDriver* GetUsbDriver() { return Driver().get(); }

// Also false before any driver has been chosen.
bool UsingSimulatedBoard() { return Driver() && Driver()->Simulated(); }

const char* UsbDeviceName() { return g_deviceName; }

char ResolvedBoard() {
    RefreshBoardDigit();
    const char digit = g_deviceName[sizeof g_deviceName - 2];
    // Before the first open the driver exists only when it is needed here.
    UsbDriver* driver = GetUsbDriver();
    if (!driver && platform::GetEnv("VORN_USB_SERIAL")) driver = EnsureDriver();
    return driver ? driver->ResolveBoard(digit) : digit;
}

}  // namespace hcl

bool seUsbTransportOpen() {
    using namespace hcl;
    UsbDriver* driver = EnsureDriver();
    if (!driver) return false;
    driver->Close();
    g_goneReported = false;
    RefreshBoardDigit();
    if (!driver->Open(g_deviceName)) {
        if (platform::ConsoleCursorColumn() != 0) ConsoleText("\n");  // after RESET's " Resetting ..."
        ConsolePrintf("Device %s failed to open\n", g_deviceName);
        return false;
    }
    uint16_t version[3] = {0, 0, 0};
    if (!driver->DriverVersion(version)) {
        hclAssert("Usb Transport: Driver Version is not available.");
        driver->Close();
        return false;
    }
    if (!(version[0] > 1 || (version[0] == 1 && version[1] >= 34))) {
        hclAssert("Usb Transport: Required upgrade of the KQ952xxxUSB driver to version 1.34 or higher.");
        driver->Close();
        return false;
    }
    return true;
}

bool seUsbTransportPipeInfo() {
    using namespace hcl;
    // Uses GetUsbDriver(), which does not choose a driver, so seUsbTransportOpen() must have
    // succeeded first.
    UsbDriver* driver = GetUsbDriver();
    uint8_t info[kPipeInfoSize] = {};
    std::size_t returned = 0;
    if (!driver || !driver->IsOpen() || !driver->PipeInfo(info, sizeof info, &returned)) {
        hclAssert("Usb Transport: Get Pipe Info failed.");
        return false;
    }
    return true;
}

uint32_t seUsbTransportOut(const uint8_t* packet, uint32_t length, bool transferFlag) {
    using namespace hcl;
    UsbDriver* driver = GetUsbDriver();
    if (!driver || !driver->IsOpen() || !packet) return 0;
    std::size_t accepted = 0;
    int error = 0;
    g_goneReported = false;
    if (!driver->Send(kRequestPipe, packet, length, transferFlag, &accepted, &error)) {
        g_goneReported = driver->Gone();
        hclAssert("Usb Transport: Write IOCTL failed %d", error);
        return 0;
    }
    return static_cast<uint32_t>(accepted > length ? length : accepted);
}

// Both bytes accepted gives 2; a smaller result means the command did not go out whole.
uint32_t seUsbTransportCommand(uint8_t command, bool transferFlag) {
    const uint8_t packet[2] = {command, 0};
    return seUsbTransportOut(packet, sizeof packet, transferFlag);
}

uint32_t seUsbTransportIn(uint8_t* buffer, uint32_t size, bool transferFlag) {
    using namespace hcl;
    if (!buffer) {
        hclAssert("Usb Transport: No buffer available for seUsbTransportIn transaction.");
        return 0;
    }
    UsbDriver* driver = GetUsbDriver();
    if (!driver || !driver->IsOpen()) return 0;
    std::size_t received = 0;
    int error = 0;
    if (driver->Gone() && g_goneReported) return 0;  // said already; no answer can come
    if (!driver->Receive(kAnswerPipe, buffer, size, transferFlag, &received, &error)) {
        g_goneReported = driver->Gone();
        hclAssert("Usb Transport: USB T: Read IOCTL failed: NACK %d", error);
        return 0;
    }
    return static_cast<uint32_t>(received > size ? size : received);
}

bool seUsbTransportGone() {
    hcl::UsbDriver* driver = hcl::GetUsbDriver();
    return driver && driver->IsOpen() && driver->Gone();
}
