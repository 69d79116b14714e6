// The picture tiles of the FRUIT and CHILD patterns: eight pictures of
// 50 x 50 pixels, four of fruit and four in the style of a child's drawing,
// each 7500 bytes: 50 rows of 150 bytes, top row first, R, G, B per pixel.
// They are never scaled; a pattern repeats them with a period of 50 pixels.
#pragma once
#include <cstddef>
#include <cstdint>

namespace display {

inline constexpr int kPictureSize = 50;
inline constexpr std::size_t kPictureBytes = kPictureSize * kPictureSize * 3;  // 7500

enum PictureSet : int { PICTURES_FRUIT = 0, PICTURES_CHILD = 1 };

// Picture n (1..4) of a set; nullptr for any other n.
const uint8_t* PictureData(PictureSet set, int n);

}  // namespace display
