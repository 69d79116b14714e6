// Spreading VORN processes over the CPUs they may use. Each process binds
// itself to one CPU (the time-stamp calibration needs that); several VORN
// processes started at once should not all pick the same one. A process
// claims a CPU by holding an exclusive flock() on a slot file in the
// temporary directory ("vorn-cpu-<n>"), kept open for the life of the
// process; the kernel frees the slot when the process ends, however it ends.
#pragma once
#include <cstdint>

namespace platform {

// One CPU out of `allowed` (a mask of CPUs 0..31, not 0): the lowest whose
// slot no other process holds, claimed for this process; when every slot is
// held, one picked by the process id so that the extra processes still spread.
// A second call returns the CPU claimed by the first.
int ClaimCpu(uint32_t allowed);

}  // namespace platform
