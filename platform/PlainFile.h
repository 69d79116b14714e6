// Opening files that must be ordinary files: a directory, a FIFO, a device or
// a socket given as a picture or data file is refused at once instead of
// blocking the command or reading something endless.
#pragma once
#include <cstdio>
#include <string>

namespace platform {

// True when `path` names a regular file (following symbolic links).
bool IsPlainFile(const std::string& path);
// True when `path` names something that exists but is no regular file.
bool IsNonPlainFile(const std::string& path);
// Opens a regular file for binary reading without ever blocking on the open
// (a FIFO is refused, not waited for). Null when it cannot be opened or is no
// regular file.
FILE* OpenPlainFileForReading(const std::string& path);

}  // namespace platform
