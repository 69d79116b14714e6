// Tokens: names in expressions and on the left of assignments that stand for
// something outside the expression language.
//
//   reg[i] reg8[i] reg16[i] reg32[i]   chip register (own width by default)
//   reg[i-bn] reg[i-bn:m]              bit n, or bits n..m, of register i (hex)
//   disp[a] disp8/16/32[a]             display memory unit (8 bits by default)
//   sys[a] sys8/16/32[a]               host scratch buffer (lang/HostMemory.h)
//   bar[o] bar8/16/32[b,o]             raw adapter window b (0 when omitted)
//   usbcfg[i]                          configuration byte of the bridge (8 bits)
//   fexist["name"]                     1 when the file exists (read-only)
//   arg[n] argn retval                 the running script level
//   rand                               random generator; writing sets the seed
//   anything else                      a feature of the chip definition
//
// Bracketed keywords are recognised by their leading letters (register[5] is
// a reg token); the one character after the keyword picks the width ("8",
// "1" for 16, "3" for 32). Unbracketed names that are a leading part of
// "argn", "retval" or "rand" (tried in that order) mean that word.
//
// Both operations return 0 on success, or the 1-based column of the error
// within the token with a static message through `message`; they print only
// the echo (class SET) when `show` is set. Hardware tokens (reg, disp, bar,
// usbcfg) fail while the controller has not been acquired.
#pragma once
#include <cstddef>
#include <cstdint>

#include "value/Value.h"

// On entry value.isText asks for the text form of a feature.
int ReadToken(const char* text, std::size_t length, Value& value, bool show, const char** message);
int WriteToken(const char* text, std::size_t length, const Value& value, bool show, const char** message);

namespace lang {

// Installs ReadToken and WriteToken as the evaluator's token reader and writer.
void InstallTokens();

// The random generator behind rand (Park-Miller, multiplier 16807, modulus
// 2^31-1); the seed is 1 at start and a seed of 0 stays 0.
uint32_t NextRandom();
void SetRandomSeed(uint32_t seed);
uint32_t RandomSeed();

// Token messages that other layers compare against.
namespace tokenmsg {
inline constexpr const char* kMissingBracket = "Missing closing bracket.";
inline constexpr const char* kEmptyBrackets = "Missing contents in brackets.";
inline constexpr const char* kUnknownFeature = "Unknown feature or token.";
inline constexpr const char* kUnknownArray = "Unknown array.";
inline constexpr const char* kNotAcquired = "The controller has not been acquired.";
}  // namespace tokenmsg

}  // namespace lang
