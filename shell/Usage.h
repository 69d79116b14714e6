// How the program names itself: the banner, the usage text of /? and the
// build number.
#pragma once
#include <cstddef>

namespace shell {

// The identification banner's text, into `text` (`size` bytes).
void BannerText(char* text, std::size_t size);
// Prints the identification banner (class OUT).
void PrintBanner();
// Prints the usage text (class OUT).
void PrintUsage();
// The build number: the number in the program's revision text.
unsigned BuildNumber();

}  // namespace shell
