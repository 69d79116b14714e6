// A stand-in controller for in-process tests of the token layer and its
// users: an operations table over plain arrays of registers, display memory
// and raw windows, installed as if the controller had been acquired. The
// chip model can be made live on it, so feature writes reach these arrays.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chipdef/ChipDef.h"
#include "console/OutputState.h"
#include "hcl/HclOps.h"
#include "lang/Tokens.h"

namespace vorntest {

struct FakeChipState {
    std::array<uint16_t, 0x100> regs{};
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x1000, 0);
    std::vector<std::string> rawCalls;
    std::vector<std::string> writes;  // "index=value" of every register write, in order
    uint32_t rawValue = 0;
};

inline FakeChipState& Fake() {
    static FakeChipState state;
    return state;
}

namespace fakeops {
inline uint32_t Reg8(uint32_t i) {
    const uint16_t r = Fake().regs[(i & ~1u) & 0xFF];
    return (i & 1) ? r >> 8 : r & 0xFF;
}
inline uint32_t Reg16(uint32_t i) { return Fake().regs[(i & ~1u) & 0xFF]; }
inline void Note(uint32_t i, uint32_t v) {
    char t[32];
    std::snprintf(t, sizeof t, "%X=%X", i, v);
    Fake().writes.push_back(t);
}
inline void WReg8(uint32_t i, uint32_t v) {
    uint16_t& r = Fake().regs[(i & ~1u) & 0xFF];
    r = (i & 1) ? static_cast<uint16_t>((r & 0x00FF) | ((v & 0xFF) << 8)) : static_cast<uint16_t>((r & 0xFF00) | (v & 0xFF));
    Note(i, v);
}
inline void WReg16(uint32_t i, uint32_t v) {
    Fake().regs[(i & ~1u) & 0xFF] = static_cast<uint16_t>(v);
    Note(i, v);
}
inline uint32_t Mem(uint32_t a, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | Fake().memory[(a + static_cast<uint32_t>(k)) % Fake().memory.size()];
    return v;
}
inline void SetMem(uint32_t a, int bytes, uint32_t v) {
    for (int k = 0; k < bytes; ++k)
        Fake().memory[(a + static_cast<uint32_t>(k)) % Fake().memory.size()] = static_cast<uint8_t>(v >> (8 * k));
}
inline uint32_t Modify(uint32_t, uint32_t, uint32_t) { return 0; }
inline uint32_t Bits(uint32_t, uint32_t) { return 0; }
inline void BurstR8(uint32_t, uint8_t*, uint32_t) {}
inline void BurstW8(uint32_t, const uint8_t*, uint32_t) {}
inline void BurstR16(uint32_t, uint16_t*, uint32_t) {}
inline void BurstW16(uint32_t, const uint16_t*, uint32_t) {}
inline int Wait(uint32_t, uint32_t, uint32_t, uint32_t) { return 1; }
inline uint32_t M8(uint32_t a) { return Mem(a, 1); }
inline uint32_t M16(uint32_t a) { return Mem(a, 2); }
inline uint32_t M32(uint32_t a) { return Mem(a, 4); }
inline void WM8(uint32_t a, uint32_t v) { SetMem(a, 1, v); }
inline void WM16(uint32_t a, uint32_t v) { SetMem(a, 2, v); }
inline void WM32(uint32_t a, uint32_t v) { SetMem(a, 4, v); }
inline void F8(uint32_t a, uint32_t v, uint32_t n) { for (uint32_t k = 0; k < n; ++k) SetMem(a + k, 1, v); }
inline void F16(uint32_t a, uint32_t v, uint32_t n) { for (uint32_t k = 0; k < n; ++k) SetMem(a + 2 * k, 2, v); }
inline void F32(uint32_t a, uint32_t v, uint32_t n) { for (uint32_t k = 0; k < n; ++k) SetMem(a + 4 * k, 4, v); }
inline void BM8(uint32_t, uint8_t*, uint32_t) {}
inline void BM16(uint32_t, uint16_t*, uint32_t) {}
inline void BM32(uint32_t, uint32_t*, uint32_t) {}
inline void BWM8(uint32_t, const uint8_t*, uint32_t) {}
inline void BWM16(uint32_t, const uint16_t*, uint32_t) {}
inline void BWM32(uint32_t, const uint32_t*, uint32_t) {}
inline uint32_t ReadRaw(uint32_t b, uint32_t o, uint32_t w) {
    char t[48];
    std::snprintf(t, sizeof t, "read %u %X %u", b, o, w);
    Fake().rawCalls.push_back(t);
    return Fake().rawValue;
}
inline void WriteRaw(uint32_t b, uint32_t o, uint32_t w, uint32_t v) {
    char t[48];
    std::snprintf(t, sizeof t, "write %u %X %u %X", b, o, w, v);
    Fake().rawCalls.push_back(t);
}
inline int Open() { return 1; }
inline int Init() { return 1; }
}  // namespace fakeops

inline const HclOps& FakeOps() {
    using namespace fakeops;
    static const HclOps ops = {Open,    Init,    Reg8,    Reg16,   WReg8,   WReg16,  Modify,  Modify,
                               Bits,    Bits,    Bits,    Bits,  BurstR8, BurstW8, BurstR16, BurstW16,
                               Wait,    Wait,    Wait,    Wait,    M8,      M16,     M32,     WM8,
                               WM16,    WM32,    F8,      F16,     F32,     BM8,     BM16,    BM32,
                               BWM8,    BWM16,   BWM32,   ReadRaw, WriteRaw};
    return ops;
}

// While alive: the fake controller is installed, its state is cleared, the
// tokens are the evaluator's, and every message class reaches the console.
// With `live` the chip model reads and writes the fake registers.
class FakeController {
public:
    explicit FakeController(bool live = false) : live_(live) {
        Fake() = FakeChipState{};
        hcl::InstallOps(&FakeOps());
        lang::InstallTokens();
        console::Output().consoleMask = 15;
        if (live_) chipdef::TheChipDef().SetLive(true);
    }
    ~FakeController() {
        if (live_) chipdef::TheChipDef().SetLive(false);
        hcl::InstallOps(nullptr);
    }
    FakeController(const FakeController&) = delete;
    FakeController& operator=(const FakeController&) = delete;

private:
    bool live_;
};

}  // namespace vorntest
