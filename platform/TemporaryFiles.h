// Hidden temporary files being written (each to replace a file once it is
// complete), so that a signal that ends VORN before one is renamed or
// removed (Ctrl-C while nothing waits for it, a second Ctrl-C, a kill, a
// fault) removes it on its way out instead of leaving it behind.
#pragma once
#include <string>

namespace platform {

// Creates, as mkstemp does, the file that `pattern` ("...XXXXXX") names,
// guarded (the first call puts a handler in front of each signal that ends
// the process by default): `name` gets its name, `guard` the guard to give back (-1 when
// every guard is taken: the file is then written unguarded). The open
// descriptor, or -1 with errno set; once VORN is ending, nothing is created
// (-1, EINTR).
int CreateGuardedTemporary(const std::string& pattern, std::string& name, int& guard);

// The file is renamed or removed: its guard is free again (-1: nothing).
void ReleaseTemporary(int guard);

// Async-signal-safe: removes every guarded file; no file is created after
// it. Called by the signal handlers that end the process.
void RemoveGuardedTemporaries();

}  // namespace platform
