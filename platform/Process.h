// The process's CPU affinity, as a mask of CPUs 0..31, and helper threads
// placed beside it.
#pragma once
#include <cstdint>

namespace platform {

// The CPUs the process may run on; false when the system does not say.
bool GetProcessAffinity(uint32_t* mask);
// Restricts the process to the CPUs of `mask`; false when refused.
bool SetProcessAffinity(uint32_t mask);
// Moves the calling thread (a helper thread, which inherited the binding of
// the thread that made it) onto the CPUs the process was allowed at start
// but is not bound to now, when there are any, so that its work does not take the command thread's CPU.
// Threads it starts inherit that. Refused or impossible: it stays.
void RunBesideTheProcess();
// The CPUs the calling thread may run on (1 when the system does not say).
unsigned ThreadCpuCount();

// Remembers the CPUs the process may use now (all of them, not only 0..31),
// before VORN binds itself; the first call counts.
void RememberStartAffinity();
// Gives the calling process the CPUs remembered at start, so that a program
// VORN starts is not bound as VORN is. Safe between fork and exec.
void RestoreStartAffinity();

}  // namespace platform
