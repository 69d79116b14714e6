// The operations table: one adapter implementation of the public HCL
// operations, installed at acquisition. Before acquisition (and when running
// without the controller) no table is installed and the public operations
// refuse to reach the hardware.
#pragma once
#include <cstdint>

struct HclOps {
    int (*OpenAdapter)();
    int (*InitializeController)();
    uint32_t (*ReadReg8)(uint32_t index);
    uint32_t (*ReadReg16)(uint32_t index);
    void (*WriteReg8)(uint32_t index, uint32_t value);
    void (*WriteReg16)(uint32_t index, uint32_t value);
    uint32_t (*ModifyReg8)(uint32_t index, uint32_t mask, uint32_t value);
    uint32_t (*ModifyReg16)(uint32_t index, uint32_t mask, uint32_t value);
    uint32_t (*ClearBitsReg8)(uint32_t index, uint32_t bits);
    uint32_t (*ClearBitsReg16)(uint32_t index, uint32_t bits);
    uint32_t (*SetBitsReg8)(uint32_t index, uint32_t bits);
    uint32_t (*SetBitsReg16)(uint32_t index, uint32_t bits);
    void (*BurstReadReg8)(uint32_t index, uint8_t* buffer, uint32_t count);
    void (*BurstWriteReg8)(uint32_t index, const uint8_t* buffer, uint32_t count);
    void (*BurstReadReg16)(uint32_t index, uint16_t* buffer, uint32_t count);
    void (*BurstWriteReg16)(uint32_t index, const uint16_t* buffer, uint32_t count);
    int (*WaitRegClear8)(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs);
    int (*WaitRegClear16)(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs);
    int (*WaitRegSet8)(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs);
    int (*WaitRegSet16)(uint32_t index, uint32_t mask, uint32_t intervalMs, uint32_t timeoutMs);
    uint32_t (*ReadMemory8)(uint32_t address);
    uint32_t (*ReadMemory16)(uint32_t address);
    uint32_t (*ReadMemory32)(uint32_t address);
    void (*WriteMemory8)(uint32_t address, uint32_t value);
    void (*WriteMemory16)(uint32_t address, uint32_t value);
    void (*WriteMemory32)(uint32_t address, uint32_t value);
    void (*FillMemory8)(uint32_t address, uint32_t value, uint32_t count);
    void (*FillMemory16)(uint32_t address, uint32_t value, uint32_t count);
    void (*FillMemory32)(uint32_t address, uint32_t value, uint32_t count);
    void (*BurstReadMemory8)(uint32_t address, uint8_t* buffer, uint32_t count);
    void (*BurstReadMemory16)(uint32_t address, uint16_t* buffer, uint32_t count);
    void (*BurstReadMemory32)(uint32_t address, uint32_t* buffer, uint32_t count);
    void (*BurstWriteMemory8)(uint32_t address, const uint8_t* buffer, uint32_t count);
    void (*BurstWriteMemory16)(uint32_t address, const uint16_t* buffer, uint32_t count);
    void (*BurstWriteMemory32)(uint32_t address, const uint32_t* buffer, uint32_t count);
    uint32_t (*ReadRaw)(uint32_t baseIndex, uint32_t offset, uint32_t width);
    void (*WriteRaw)(uint32_t baseIndex, uint32_t offset, uint32_t width, uint32_t value);
};

// The USB bridge implementation, the one adapter that exists.
extern const HclOps g_UsbBridgeOps;

namespace hcl {

// Installs a table (copied); nullptr empties it.
void InstallOps(const HclOps* ops);
const HclOps* InstalledOps();

// The acquired word (seGetAcquiredWord), the HCL's one acquired flag: the
// adapter implementation sets it when its adapter opens and clears it when
// the adapter fails to open.
void SetAdapterOpened(bool opened);
// Clears the acquired word and leaves the operations table installed.
void ClearBridgeAcquired();

// Bridge address of a register index: below FCh it lies in the register
// window at 60800h; at or above FCh it already is a bridge address.
inline constexpr uint32_t kRegisterWindow = 0x60800;
inline constexpr uint32_t kFirstAbsoluteIndex = 0xFC;
inline constexpr uint8_t kSingleAccessFlags = 1;
inline constexpr uint8_t kBlockAccessFlags = 5;

}  // namespace hcl

// Opens the adapter through the installed table; 1 when open and configured.
int seOpenAdapter();
// Applies the register table of the configuration block; 0 when not acquired.
int seInitializeController();
