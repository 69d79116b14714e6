// The 8x8 text font of the test patterns: one-bit glyphs for the character
// codes 32..127, 8 bytes per glyph (one per row, top row first, the most
// significant bit is the leftmost pixel), 768 bytes in all.
#pragma once
#include <cstddef>
#include <cstdint>

namespace display {

inline constexpr int kFontFirstCode = 32;
inline constexpr int kFontLastCode = 127;
inline constexpr int kFontGlyphCount = kFontLastCode - kFontFirstCode + 1;
inline constexpr std::size_t kFontBytes = kFontGlyphCount * 8;  // 768

// The whole table, glyph of code 32 first.
extern const uint8_t* const kFont8x8;

// The 8 rows of one glyph, or nullptr for a code outside 32..127.
const uint8_t* GlyphOf(unsigned char code);

}  // namespace display
