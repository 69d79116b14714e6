// The program's command-line switches: one table row per switch, read in the
// order given. Switch names are compared without regard to case; the text
// after a name that ends in ':' (a file name, a mask) is kept as typed. Every
// argument that is no switch belongs to the command run instead of the prompt.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace shell {

// What the switches asked for.
struct StartOptions {
    bool quiet = false;      // /q: no banner, no start-up notes, only what commands print
    bool cpuGiven = false;   // /cpu: was given
    uint32_t cpuMask = 1;    // its mask
    std::vector<std::string> words;  // the one-shot command's arguments, as typed
};

// The status the program ends with at once, or kKeepRunning.
inline constexpr int kKeepRunning = -1;
// Exit status after a switch that was not understood (bad usage).
inline constexpr int kUsageStatus = 2;

// The switches that act before the banner is printed (the quiet switch,
// --version); kKeepRunning, or the status to end with.
int ReadEarlySwitches(int argc, char** argv, StartOptions& options);
// All other switches, in order, and the command's words. A rejected switch
// is reported on standard error and gives kUsageStatus.
int ReadSwitches(int argc, char** argv, StartOptions& options);

// The package version the program reports with --version ("1.0.0").
void SetPackageVersion(const char* version);

}  // namespace shell
