// The bridge layer: register and memory accesses of the HCL turned into the
// bridge's request packets, and the bridge's answers read back. It owns the
// engine state and the cached configuration bytes of the bridge's four
// host-interface engines. Callers hold the bridge lock around every call.
#pragma once
#include <cstddef>
#include <cstdint>

namespace hcl {

inline constexpr std::size_t kChunkLimit = 65520;  // data bytes per block request
inline constexpr uint32_t kAnswerTimeLimitMs = 5;
inline constexpr std::size_t kEngines = 4;
inline constexpr std::size_t kConfigBytesPerEngine = 6;
inline constexpr std::size_t kConfigCacheSize = kEngines * kConfigBytesPerEngine;

// Command codes and answer types of the bridge.
enum : uint8_t { kCmdRead = 0, kCmdWrite = 2, kCmdWriteConfig = 4, kCmdReadConfig = 5 };
enum : uint8_t { kAnswerData = 1, kAnswerDone = 3, kAnswerConfig = 6, kAnswerRefused = 11 };

struct CsclState {
    uint32_t engine = 0;
    uint8_t registerFlags = 0;
    uint32_t memoryBase = 0;
    uint32_t registerBase = 0;
    uint8_t cache[kConfigCacheSize] = {};
};
const CsclState& Cscl();

// Writes `count` bytes that repeat `pattern` (whose size is a multiple of the
// unit and at least min(count, kChunkLimit)) as block requests: the fill
// of one whole block without a buffer of the whole block. 0 for a zero count
// or no pattern.
int CsclFillMge(uint32_t address, uint64_t count, uint8_t flags, const uint8_t* pattern);

}  // namespace hcl

// Opens the transport, selects the engine, stores the access flags, writes the
// configuration (printing the four engine lines) and prints the bridge's
// hardware revision. 1 when the transport opened.
int seCsclOpen(uint32_t engine, uint8_t accessFlags, const uint8_t config[6]);
// One read of 1, 2 or 4 bytes; 0 when no data answer came within 5 ms.
uint32_t seCsclRdMge(uint32_t address, uint32_t length, uint8_t accessFlags);
// One posted write of 1..4 bytes; 1, or 0 without a transfer buffer.
int seCsclWrMge(uint32_t address, uint32_t length, uint8_t accessFlags, uint32_t value);
// Block read in chunks; the number of bytes delivered into `buffer`.
std::size_t seCsclBurstRdMge(uint32_t address, std::size_t count, uint8_t accessFlags, uint8_t* buffer);
// Block write in chunks, posted; 0 for a zero count, no data or no buffer.
int seCsclBurstWrMge(uint32_t address, std::size_t count, uint8_t accessFlags, const uint8_t* data);
// Refreshes the configuration cache from the bridge; 1 unless no buffer.
int seCsclRdConfigRegs();
// Prints the cache and writes it to the bridge; 1 when the bridge said done.
int seCsclWrConfigRegs();
// With wait 0: 1 at once; with wait 1: waits for the bridge's done answer.
int csclWaitForDone(int wait);
// Configuration byte `index` counted from the selected engine's first byte,
// as read back from the bridge. An index beyond the 24 cached bytes is
// refused at the assertion prompt and reads 0.
uint32_t seCsclGetConfigByte(uint32_t index);
// Changes one configuration byte and rewrites all four engines.
void seCsclSetConfigByte(uint32_t index, uint32_t value);
// True when `index` reaches one of the 24 cached bytes.
bool seCsclConfigIndexValid(uint32_t index);

// For the usbcfg token: configuration byte `index` of the selected engine
// under the bridge lock. False (and nothing sent) while the controller is not
// acquired or when the index is beyond the 24 bytes.
bool seReadUsbConfigByte(uint32_t index, uint8_t* value);
bool seWriteUsbConfigByte(uint32_t index, uint8_t value);
