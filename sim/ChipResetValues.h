// The 52640's registers as they come out of reset: index, reset value and
// access. Also lists the four pseudo registers FCh..FFh of the register
// initialisation table (delays and end marker), which the chip itself does
// not decode.
#pragma once
#include <cstdint>
#include <span>

namespace sim {

struct RegisterDefault {
    uint8_t index;
    uint16_t value;
    bool readOnly;
    bool writeOnly;
};

// Ascending by index; 61 entries.
std::span<const RegisterDefault> ChipRegisterDefaults();

// True for the pseudo registers FCh..FFh.
inline constexpr bool IsPseudoRegister(uint8_t index) { return index >= 0xFC; }

}  // namespace sim
