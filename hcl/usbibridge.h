// The USB transport under the bridge protocol: the device named after the
// board digit, its driver-version and pipe-information requests, and the send
// and receive operations on pipe 0 (requests) and pipe 2 (answers).
//
// The requests themselves are carried out by a UsbDriver. Which one is chosen
// by the environment variable VORN_ADAPTER when the transport first opens:
//   usb (default)  the real bridge through libusb-1.0; VORN_USB_ID=vvvv:pppp
//                  names the adapter (default kDefaultUsbId), the board digit
//                  picks the n-th such device (by bus and port path), or
//                  VORN_USB_SERIAL the one with that serial number; every
//                  receive has a time limit of kUsbReceiveTimeoutMs
//   sim            the simulated board, in this process (its driver is
//                  installed from above with SetSimDriverFactory)
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace hcl {

inline constexpr const char* kDefaultUsbId = "1209:5264";
inline constexpr unsigned kUsbReceiveTimeoutMs = 1000;
inline constexpr unsigned kUsbSendTimeoutMs = 2000;
inline constexpr int kRequestPipe = 0;
inline constexpr int kAnswerPipe = 2;
inline constexpr std::size_t kPipeInfoSize = 1024;
// Version this program's transports report for request 222074h.
inline constexpr uint16_t kTransportMajor = 2;
inline constexpr uint16_t kTransportMinor = 0;

// The driver requests of the bridge adapter. Each transport answers them in
// its own way; the packet bytes, pipes and transfer flags are the same for all.
class UsbDriver {
public:
    virtual ~UsbDriver() = default;
    // Opens the device (the last character of `deviceName` is the board digit).
    virtual bool Open(const char* deviceName) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Request 222074h: major, minor and a third word.
    virtual bool DriverVersion(uint16_t version[3]) = 0;
    // Request 222000h: up to `size` bytes of pipe information.
    virtual bool PipeInfo(uint8_t* buffer, std::size_t size, std::size_t* returned) = 0;
    // Requests 222051h / 2220CDh (transfer flag set): `length` bytes to `pipe`.
    virtual bool Send(int pipe, const uint8_t* data, std::size_t length, bool transferFlag, std::size_t* accepted,
                      int* error) = 0;
    // Requests 22204Eh / 2220CAh: one packet from `pipe` into `buffer`. Must
    // come back within a time limit; a limit that passes without a packet is
    // a failure with an error code.
    virtual bool Receive(int pipe, uint8_t* buffer, std::size_t size, bool transferFlag, std::size_t* received,
                         int* error) = 0;
    // True for the simulated board.
    virtual bool Simulated() const { return false; }
    // True when the last Open found the adapter but the system refused to
    // let this user open it (no udev rule, not in the group).
    virtual bool AccessDenied() const { return false; }
    // True when the last Open found no adapter at all (not one that was
    // there but busy, refused or broken).
    virtual bool Missing() const { return !AccessDenied(); }
    // True once the open adapter has gone away (unplugged): nothing sent or
    // received reaches it until it is opened again.
    virtual bool Gone() const { return false; }
    // The board digit of the adapter the next Open will use, given the digit
    // from KQ9BOARD (an adapter chosen another way, by serial number, has
    // the digit of its place in the order of boards).
    virtual char ResolveBoard(char digit) { return digit; }
};

// Installs the driver the transport uses from now on (tests install fakes);
// nullptr goes back to choosing by VORN_ADAPTER at the next open.
void SetUsbDriver(std::unique_ptr<UsbDriver> driver);
UsbDriver* GetUsbDriver();
// The real bridge through libusb.
std::unique_ptr<UsbDriver> MakeLibusbDriver();
// How VORN_ADAPTER=sim makes its driver. The simulated board lives above
// this layer; the program installs the factory at start. Without one,
// VORN_ADAPTER=sim is refused.
using UsbDriverFactory = std::unique_ptr<UsbDriver> (*)();
void SetSimDriverFactory(UsbDriverFactory factory);
// True when the installed driver is the simulated board.
bool UsingSimulatedBoard();

// The device name: "\\.\ezusb-" and the board digit.
const char* UsbDeviceName();
// The board the transport opens: the digit from KQ9BOARD when its first
// character is 0 to 7, else the digit the device name already has (0 at
// first), as the adapter chosen resolves it. The bridge lock is named after it.
char ResolvedBoard();
// The lines that list the adapters the real transport can see (board
// number, bus, port path, serial number, product text), or why none can be
// listed. False when the list cannot be had.
bool UsbAdapterListing(std::string* text);

}  // namespace hcl

// Closes any open device, takes the board digit from KQ9BOARD, opens the
// device and checks the driver version (1.34 or later). Failures are printed
// or asserted here; false means the adapter is not available.
bool seUsbTransportOpen();
// Request 222000h; the contents are not used.
bool seUsbTransportPipeInfo();
// Sends a packet on pipe 0; the bytes the driver accepted (0 without a device).
uint32_t seUsbTransportOut(const uint8_t* packet, uint32_t length, bool transferFlag);
// The 2-byte short command: its code and 0.
uint32_t seUsbTransportCommand(uint8_t command, bool transferFlag);
// True once the open adapter has gone away (unplugged). A block transfer
// stops then: nothing more of it can arrive.
bool seUsbTransportGone();
// Receives one packet from pipe 2; the bytes received, 0 when nothing
// arrived or the request failed. Never more than `size`.
uint32_t seUsbTransportIn(uint8_t* buffer, uint32_t size, bool transferFlag);
