// The headers of a JPEG picture (a frame of a Motion JPEG video), read up
// to its first scan.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Whether a JPEG picture decodes the same whatever JPEG pictures the
// decoder saw before: it defines every quantisation table its components
// use, and every Huffman table its first scan uses (or defines none, and
// `defaultHuffman` says the decoder still has the standard ones). One
// baseline or extended frame of `width` x `height`, not a field.
bool JpegStandsAlone(const uint8_t* data, std::size_t size, int width, int height, bool defaultHuffman,
                     bool* definesHuffman);

}  // namespace platform
