#include "hcl/Cscl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "hcl/Hcl.h"
#include "hcl/HclAssert.h"
#include "hcl/Timing.h"
#include "hcl/usbibridge.h"

namespace hcl {

namespace {

// Command, a zero byte, three address bytes, the flags and two length bytes make up the eight.
constexpr std::size_t kRequestHeader = 8;
constexpr std::size_t kAnswerHeader = 4;
// Two leading bytes, then the cached bytes of all engines.
constexpr std::size_t kConfigPacket = 2 + kConfigCacheSize;  // 26

CsclState g_state;

// The bridge's address space is 24 bits wide; a request header cannot say
// more, so nothing is sent for bytes beyond it (the board has nothing there).
constexpr uint64_t kAddressSpace = uint64_t{1} << 24;

// Bytes of a transfer of `count` at `address` that lie inside the address space.
uint64_t Reachable(uint32_t address, uint64_t count) {
    return address >= kAddressSpace ? 0 : std::min<uint64_t>(count, kAddressSpace - address);
}

// A register block addresses the same register for every unit, so its
// address stays put from chunk to chunk; a memory block moves on.
bool AdvancesAddress(uint8_t flags) { return flags != g_state.registerFlags; }

// Address and length go out low byte first: address 0x012345 becomes 45 23 01, and a length of
// 65520 (0xFFF0) becomes F0 FF. The length has only 16 bits, which is why larger blocks must be
// split at kChunkLimit.
void PutRequest(uint8_t* p, uint8_t command, uint32_t address, uint8_t flags, std::size_t length) {
    p[0] = command;
    p[1] = 0;
    p[2] = static_cast<uint8_t>(address);
    p[3] = static_cast<uint8_t>(address >> 8);
    p[4] = static_cast<uint8_t>(address >> 16);
    p[5] = flags;
    p[6] = static_cast<uint8_t>(length);
    p[7] = static_cast<uint8_t>(length >> 8);
}

// The type sits in the low six bits, so the upper two must be masked off before comparing: 0x41 is
// type 1.
uint8_t AnswerType(const uint8_t* p) { return p[0] & 0x3F; }

bool Elapsed(uint32_t since) { return seGetTickMs() - since >= kAnswerTimeLimitMs; }

// Gives null instead of throwing when memory runs out, so callers must test the result. The
// trailing parentheses zero the bytes.
std::unique_ptr<uint8_t[]> Allocate(std::size_t n) { return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n]()); }

// Block write of `count` bytes; chunk k's data comes from next(k).
template <typename Data>
int BlockWrite(uint32_t address, uint64_t count, uint8_t flags, Data data) {
    const bool advance = AdvancesAddress(flags);
    if (advance) count = Reachable(address, count);
    else if (address >= kAddressSpace) count = 0;
    if (count == 0) return 1;  // nothing of it is on the board
    std::size_t first = static_cast<std::size_t>(std::min<uint64_t>(count, kChunkLimit));
    auto packet = Allocate(first + kRequestHeader);
    if (!packet) {
        hclAssert("Unable to allocate transfer buffer");
        return 0;
    }
    uint64_t done = 0;
    while (done < count) {
        std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(count - done, kChunkLimit));
        bool more = done + chunk < count;
        PutRequest(packet.get(), kCmdWrite, address, flags, chunk);
        std::memcpy(packet.get() + kRequestHeader, data(done), chunk);
        seUsbTransportOut(packet.get(), static_cast<uint32_t>(chunk + kRequestHeader), more);
        if (seUsbTransportGone()) return 1;  // unplugged: the rest cannot arrive (said already)
        done += chunk;
        if (advance) address += static_cast<uint32_t>(chunk);
    }
    return 1;
}

}  // namespace

const CsclState& Cscl() { return g_state; }

int CsclFillMge(uint32_t address, uint64_t count, uint8_t flags, const uint8_t* pattern) {
    if (count == 0 || !pattern) return 0;
    // Ignores the offset, so each chunk starts again at the beginning of the pattern. This stays
    // seamless because 65520 is a multiple of 1, 2 and 4 and no unit is split.
    return BlockWrite(address, count, flags, [pattern](uint64_t) { return pattern; });
}

}  // namespace hcl

using namespace hcl;

uint32_t seCsclRdMge(uint32_t address, uint32_t length, uint8_t accessFlags) {
    if (length != 1 && length != 2 && length != 4) return 0;
    // Bytes beyond the address space are not asked for and read as 0.
    length = static_cast<uint32_t>(Reachable(address, length));
    if (length == 0) return 0;
    uint8_t request[kRequestHeader];
    PutRequest(request, kCmdRead, address, accessFlags, length);
    seUsbTransportOut(request, sizeof request, true);

    uint8_t answer[4 + kRequestHeader];
    const uint32_t size = length + kRequestHeader;
    uint32_t start = seGetTickMs();
    for (;;) {
        // Cleared before each attempt, so bytes missing from a short answer read as 0 rather than
        // as leftovers of a rejected packet.
        std::memset(answer, 0, sizeof answer);
        uint32_t n = seUsbTransportIn(answer, size, false);
        if (n > 0) {
            uint8_t type = AnswerType(answer);
            if (type == kAnswerData) break;
            hclAssert("seCsclRdMge:Bogus packet received 0x%x, expected 0x%x ", type, kAnswerData);
        }
        // Checked after the receive, so at least one receive is tried; packets of another type do
        // not extend the limit.
        if (Elapsed(start)) return 0;
    }
    uint32_t value = 0;
    // Assembles the value from the last byte down, because data arrives low byte first: 78 56 34
    // 12 gives 0x12345678.
    for (uint32_t i = length; i-- > 0;) value = value << 8 | answer[kAnswerHeader + i];
    return value;
}

int seCsclWrMge(uint32_t address, uint32_t length, uint8_t accessFlags, uint32_t value) {
    if (length < 1 || length > 4) return 0;
    length = static_cast<uint32_t>(Reachable(address, length));
    if (length == 0) return 1;  // beyond the address space: dropped, as the board would
    uint8_t packet[kRequestHeader + 4];
    PutRequest(packet, kCmdWrite, address, accessFlags, length);
    // Low byte first as well. When the end of the address space shortens the write, the high bytes
    // are the ones dropped.
    for (uint32_t i = 0; i < length; ++i) packet[kRequestHeader + i] = static_cast<uint8_t>(value >> (8 * i));
    seUsbTransportOut(packet, kRequestHeader + length, false);
    return csclWaitForDone(0);
}

std::size_t seCsclBurstRdMge(uint32_t address, std::size_t count, uint8_t accessFlags, uint8_t* buffer) {
    if (!buffer) return 0;
    const bool advance = AdvancesAddress(accessFlags);
    if (address >= kAddressSpace || advance) {
        // What lies beyond the address space reads as 0 without a request.
        const std::size_t reachable = static_cast<std::size_t>(Reachable(address, count));
        std::memset(buffer + reachable, 0, count - reachable);
        count = reachable;
    }
    std::size_t total = 0;
    std::size_t offset = 0;  // start of the current chunk in `buffer`
    std::unique_ptr<uint8_t[]> answer;
    std::size_t answerSize = 0;
    while (offset < count) {
        std::size_t chunk = std::min(count - offset, kChunkLimit);
        bool more = offset + chunk < count;

        uint8_t request[kRequestHeader];
        PutRequest(request, kCmdRead, address, accessFlags, chunk);
        seUsbTransportOut(request, sizeof request, true);

        std::size_t size = ((chunk + 1) & ~std::size_t{1}) + kAnswerHeader;
        if (size > answerSize) {
            answer = Allocate(size);
            if (!answer) {
                hclAssert("Unable to allocate a transfer buffer");
                return 0;
            }
            answerSize = size;
        }
        uint8_t* dst = buffer + offset;
        std::size_t counted = 0;
        std::size_t reported = 0;
        bool first = true;
        while (counted < chunk) {
            // Data after the first packet goes straight to the caller's buffer
            // when the rest of the answer fits it exactly (an even length: no
            // pad byte follows), so that no packet is cut.
            if (!first && (chunk & 1) == 0) {
                const std::size_t n = seUsbTransportIn(dst + counted, static_cast<uint32_t>(chunk - counted), more);
                if (n == 0) {
                    if (!seUsbTransportGone()) continue;
                    return total + std::min({reported, counted, chunk});
                }
                counted += n;
                continue;
            }
            // Only the header is cleared: nothing past the bytes received is read.
            std::memset(answer.get(), 0, kAnswerHeader);
            std::size_t n = seUsbTransportIn(answer.get(), static_cast<uint32_t>(size), more);
            if (n > size) n = size;
            if (n == 0) {
                if (!seUsbTransportGone()) continue;
                return total + std::min({reported, counted, chunk});  // unplugged: nothing more will come
            }
            if (first) {
                uint8_t type = AnswerType(answer.get());
                if (type != kAnswerData) {
                    hclAssert("seCsclBurstRdMge:Bogus packet received 0x%x, expected 0x%x (len rcvd %d)", type,
                              kAnswerData, static_cast<int>(counted));
                    counted += n;  // not stored, but what follows is taken as data
                    first = false;
                    continue;
                }
                std::size_t length = answer[2] | static_cast<std::size_t>(answer[3]) << 8;
                if ((length & ~std::size_t{1}) != (chunk & ~std::size_t{1})) continue;  // not our answer
                reported = length;
                first = false;
                std::size_t data = n > kAnswerHeader ? n - kAnswerHeader : 0;
                std::memcpy(dst + counted, answer.get() + kAnswerHeader, std::min(data, chunk - counted));
                counted += data;
            } else {
                std::memcpy(dst + counted, answer.get(), std::min(n, chunk - counted));
                counted += n;
            }
        }
        total += std::min({reported, counted, chunk});
        if (advance) address += static_cast<uint32_t>(chunk);
        offset += chunk;
    }
    return total;
}

int seCsclBurstWrMge(uint32_t address, std::size_t count, uint8_t accessFlags, const uint8_t* data) {
    if (count == 0 || !data) return 0;
    return BlockWrite(address, count, accessFlags, [data](uint64_t done) { return data + done; });
}

// Silence or a refusal gives 0 at once. A packet of another type is reported and the wait goes on
// until the time limit.
int csclWaitForDone(int wait) {
    if (!wait) return 1;
    uint8_t answer[kConfigPacket];
    uint32_t start = seGetTickMs();
    for (;;) {
        std::memset(answer, 0, sizeof answer);
        uint32_t n = seUsbTransportIn(answer, sizeof answer, false);
        if (n == 0) return 0;
        uint8_t type = AnswerType(answer);
        if (type == kAnswerRefused) return 0;
        if (type == kAnswerDone) return 1;
        hclAssert("csclWaitForDone:Bogus packet received 0x%x, expected 0x%x", type, kAnswerDone);
        if (Elapsed(start)) return 0;
    }
}

int seCsclRdConfigRegs() {
    seUsbTransportCommand(kCmdReadConfig, true);
    uint8_t answer[kConfigPacket];
    uint32_t start = seGetTickMs();
    for (;;) {
        std::memset(answer, 0, sizeof answer);
        uint32_t n = seUsbTransportIn(answer, sizeof answer, false);
        if (n == 0) break;
        uint8_t type = AnswerType(answer);
        // The two leading bytes are not data: an answer of 14 bytes carries 12 and so refreshes
        // engines 0 and 1. Without an answer the cache keeps its earlier contents.
        if (type == kAnswerConfig) {
            // A short answer refreshes only the bytes it carries.
            std::size_t bytes = n > 2 ? std::min<std::size_t>(n - 2, kConfigCacheSize) : 0;
            std::memcpy(g_state.cache, answer + 2, bytes);
            break;
        }
        hclAssert("seCsclRdConfigRegs:Bogus packet received 0x%x, expected 0x%x", type, kAnswerConfig);
        if (Elapsed(start)) break;
    }
    return 1;
}

int seCsclWrConfigRegs() {
    for (std::size_t e = 0; e < kEngines; ++e) {
        const uint8_t* c = g_state.cache + e * kConfigBytesPerEngine;
        ConsolePrintf("\nCSCL:MGE %d Regs: 0x%02x 0x%02x 0x%02x 0x%02x 0x%02x 0x%02x", static_cast<int>(e), c[0],
                      c[1], c[2], c[3], c[4], c[5]);
    }
    ConsoleText("\n");
    uint8_t packet[kConfigPacket];
    packet[0] = kCmdWriteConfig;
    packet[1] = 0;
    // The bridge receives the whole cache, so bytes that are stale here overwrite the bridge's
    // own.
    std::memcpy(packet + 2, g_state.cache, kConfigCacheSize);
    seUsbTransportOut(packet, sizeof packet, false);
    return csclWaitForDone(1);
}

int seCsclOpen(uint32_t engine, uint8_t accessFlags, const uint8_t config[6]) {
    if (!seUsbTransportOpen()) return 0;
    seUsbTransportPipeInfo();
    // An engine number out of range selects engine 0, which keeps the cache offsets below within
    // bounds.
    g_state.engine = engine < kEngines ? engine : 0;
    g_state.registerFlags = accessFlags;
    g_state.memoryBase = 0;
    g_state.registerBase = 0;
    // Without a configuration the bytes already cached for this engine are written instead.
    if (config) std::memcpy(g_state.cache + g_state.engine * kConfigBytesPerEngine, config, kConfigBytesPerEngine);
    seCsclWrConfigRegs();
    // Read back after the write, so the revision comes from the bridge's answer where one arrives.
    // It is the engine's last byte: for engine 2, cache[2 * 6 + 5], or cache[17].
    int revision = seCsclRdConfigRegs() ? g_state.cache[g_state.engine * kConfigBytesPerEngine + 5] : -1;
    ConsolePrintf("CSCL HW revision %d\n", revision);
    return 1;
}

bool seCsclConfigIndexValid(uint32_t index) {
    // The index may run on into later engines: with engine 2 selected, 0 to 11 are valid. Testing
    // the index alone first keeps a huge one from wrapping the sum where size_t has 32 bits.
    return index < kConfigCacheSize && g_state.engine * kConfigBytesPerEngine + index < kConfigCacheSize;
}

uint32_t seCsclGetConfigByte(uint32_t index) {
    if (!seCsclConfigIndexValid(index)) {
        hclAssert("seCsclGetConfigByte() Index %u is beyond the configuration bytes.", index);
        return 0;
    }
    if (!seCsclRdConfigRegs()) return 0;
    return g_state.cache[g_state.engine * kConfigBytesPerEngine + index];
}

void seCsclSetConfigByte(uint32_t index, uint32_t value) {
    if (!seCsclConfigIndexValid(index)) {
        hclAssert("seCsclSetConfigByte() Index %u is beyond the configuration bytes.", index);
        return;
    }
    // Refreshes the cache first, because the write below sends all engines and would otherwise put
    // back old values for the bytes not being changed.
    seCsclRdConfigRegs();
    g_state.cache[g_state.engine * kConfigBytesPerEngine + index] = static_cast<uint8_t>(value);
    seCsclWrConfigRegs();
}

bool seReadUsbConfigByte(uint32_t index, uint8_t* value) {
    // Testing the index here makes a bad one return false quietly, before the assertion in
    // seCsclGetConfigByte can be reached.
    if (!seIsAcquired() || !seCsclConfigIndexValid(index)) return false;
    BridgeLockGuard lock;
    uint32_t v = seCsclGetConfigByte(index);
    if (value) *value = static_cast<uint8_t>(v);
    return true;
}

bool seWriteUsbConfigByte(uint32_t index, uint8_t value) {
    if (!seIsAcquired() || !seCsclConfigIndexValid(index)) return false;
    BridgeLockGuard lock;
    seCsclSetConfigByte(index, value);
    return true;
}
