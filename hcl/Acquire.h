// Controller acquisition and HCL initialisation from the configuration block,
// and the HCL's last error.
#pragma once
#include <cstddef>
#include <cstdint>

// HclError codes.
enum : int {
    HCL_ERR_NONE = 0,
    HCL_ERR_NO_DRIVER = 1,
    HCL_ERR_NO_CONTROLLER = 2,
    HCL_ERR_NO_ADAPTER = 3,
    HCL_ERR_NOT_CONFIGURED = 4,
    HCL_ERR_CRC = 5,
    HCL_ERR_I2C = 6,
    HCL_ERR_NOT_ACQUIRED = 7,
    HCL_ERR_IRQ = 8,
    HCL_ERR_BP_ALIGNMENT = 9,
    HCL_ERR_BP_MASK = 10,
    HCL_ERR_BP_TIMING = 11,
    HCL_ERR_BP_FORMAT = 12,
    HCL_ERR_BP_BRACE = 13,
    HCL_ERR_BP_MATCH = 14,
    HCL_ERR_BP_FULL = 15,
    HCL_ERR_BP_ACCESS = 16,
    HCL_ERR_UNSPECIFIED = 17,
};

// Flags of seInitializeHcl (the INIT keywords).
enum : uint32_t {
    INIT_NOREGS = 0x10,
    INIT_NOLCDS = 0x20,
    INIT_NOLUT = 0x40,
    INIT_NOVRAM = 0x80,
    INIT_NOCRC = 0x8000,
    INIT_ONLYREGS = 0x100000,
    INIT_ONLYLCDS = 0x200000,
    INIT_ONLYLUT = 0x400000,
    INIT_ONLYVRAM = 0x800000,
    INIT_ONLYCRC = 0x80000000,
    INIT_ONLY_MASK = 0x80F20000,
};

// Installs the USB bridge implementation and opens the adapter (printing the
// bridge configuration and its revision). 1 on success or when already
// acquired, 0 with HclError 3 when the adapter did not open.
int seAcquireController();
// Registers, look-up tables and display memory as the flags say; 1 on
// success, 0 with HclError 4, 5 or 7.
int seInitializeHcl(uint32_t flags);
// Writes "ERROR: <text>" (or the plain no-error text) cut to `length` bytes
// with its terminator; returns the error code.
int seGetLastErrorText(char* buffer, std::size_t length);
int seGetLastError();
void seSetLastError(int code);
// The acquired word: 255 while the controller is acquired, else 0 (the chip
// definition shows it as "baseaddr").
uint32_t seGetAcquiredWord();
// Forgets the acquisition (the transport reset): the next seAcquireController
// opens the adapter again.
void seClearAcquired();
// A line that helps after a failed acquisition (which adapter was looked for
// and how to reach the simulated board), or "" when there is none.
const char* seGetLastErrorHint();
// After a failed acquisition that found the adapter but was not permitted to
// open it: the lines saying so, naming the udev rule and how to install it
// (each ends with a line feed). "" otherwise.
const char* seGetPermissionProblem();
