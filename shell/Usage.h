// How the program names itself: the banner, the usage text of /? and the
// build number.
#pragma once

namespace shell {

// Prints the identification banner (class OUT).
void PrintBanner();
// Prints the usage text (class OUT).
void PrintUsage();
// The build number: the number in the program's revision text.
unsigned BuildNumber();

}  // namespace shell
