// Looking into PNG files written by the panel, with ImageMagick as the reader.
#pragma once
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace paneltest {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Signature first, IEND chunk last: a whole file, not a part of one.
inline bool IsWholePng(const std::string& bytes) {
    static const std::string kSignature = "\x89PNG\r\n\x1a\n";
    static const std::string kEnd("IEND\xAE\x42\x60\x82", 8);
    return bytes.size() > 40 && bytes.compare(0, 8, kSignature) == 0 &&
           bytes.compare(bytes.size() - 8, 8, kEnd) == 0;
}

inline std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// "WxH" of a picture file.
inline std::string PngSize(const std::string& path) {
    return Shell("identify -format '%wx%h' '" + path + "' 2>/dev/null");
}

// The pixel at (x, y) as 00RRGGBBh; FFFFFFFFh when it cannot be read.
inline uint32_t PngPixel(const std::string& path, int x, int y) {
    std::string rgb = Shell("convert '" + path + "' -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                          " -depth 8 rgb:- 2>/dev/null");
    if (rgb.size() != 3) return 0xFFFFFFFF;
    return static_cast<uint32_t>(static_cast<uint8_t>(rgb[0]) << 16 | static_cast<uint8_t>(rgb[1]) << 8 |
                                 static_cast<uint8_t>(rgb[2]));
}

}  // namespace paneltest
