// The process's CPU affinity, as a mask of CPUs 0..31.
#pragma once
#include <cstdint>

namespace platform {

// The CPUs the process may run on; false when the system does not say.
bool GetProcessAffinity(uint32_t* mask);
// Restricts the process to the CPUs of `mask`; false when refused.
bool SetProcessAffinity(uint32_t mask);

// Remembers the CPUs the process may use now (all of them, not only 0..31),
// before VORN binds itself; the first call counts.
void RememberStartAffinity();
// Gives the calling process the CPUs remembered at start, so that a program
// VORN starts is not bound as VORN is. Safe between fork and exec.
void RestoreStartAffinity();

}  // namespace platform
