// Turns the escape sequences terminals send for special keys into the key
// codes VORN works with: an extended key is a prefix (0 for function keys,
// 224 for the editing and cursor keys) and a scan code.
//
// The decoder is a pure function of the bytes seen so far, so the console can
// feed it one byte at a time and tests can feed it whole tables.
#pragma once
#include <cstddef>
#include <string_view>

namespace platform {

enum class KeyDecodeStatus {
    Incomplete,  // a valid start of a sequence: more bytes are needed
    Complete,    // a whole sequence (possibly one VORN has no key for)
    Invalid,     // not a sequence: ESC was a key of its own
};

struct KeyDecode {
    KeyDecodeStatus status = KeyDecodeStatus::Invalid;
    // For Complete: prefix 0 or 224 with `code` the scan code; prefix -1 with
    // `code` a plain character code; prefix -1 with code 0 when the sequence
    // is one VORN has no key for (it is swallowed).
    int prefix = -1;
    int code = 0;
};

// Longest sequence the decoder accepts; longer ones are swallowed as unknown.
inline constexpr std::size_t kMaxKeySequence = 32;

// `bytes` begins with ESC (27) and holds everything read since.
KeyDecode DecodeKeySequence(std::string_view bytes);

// Linux terminals send 127 for the Backspace key and 8 for Ctrl-Backspace, the
// other way round from VORN's codes: swap them for bytes read from a terminal.
constexpr int SwapBackspace(int byte) { return byte == 127 ? 8 : byte == 8 ? 127 : byte; }

}  // namespace platform
