// The process's CPU affinity, as a mask of CPUs 0..31.
#pragma once
#include <cstdint>

namespace platform {

// The CPUs the process may run on; false when the system does not say.
bool GetProcessAffinity(uint32_t* mask);
// Restricts the process to the CPUs of `mask`; false when refused.
bool SetProcessAffinity(uint32_t mask);

}  // namespace platform
