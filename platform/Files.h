// Files and directories as VORN needs them: whole or leading parts of files,
// sizes, existence, the "*.txt" listing of a directory and the current
// directory. Directories end in "/" on this platform.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

inline constexpr char kDirectorySeparator = '/';

// True when `path` names an existing file or directory.
bool FileExists(const std::string& path);
// True when `path` names a regular file that can be opened for reading.
bool CanReadFile(const std::string& path);
// Reads at most `maxBytes` from the start of the regular file `path` into
// `text`. False when it cannot be opened or read.
bool ReadFilePrefix(const std::string& path, std::size_t maxBytes, std::string& text);
// Size in bytes of the regular file `path`; false when it does not exist.
bool GetFileSize(const std::string& path, uint64_t* size);
// True when `path` names a regular file (not a directory, FIFO, socket or
// device). Never blocks.
bool IsRegularFile(const std::string& path);
// Opens a file in an fopen mode ("rb", "wb", "ab", "r+b", ...); null on
// failure. Only regular files are opened (a mode that writes creates a
// missing one): a FIFO, device, socket or directory is refused without
// waiting for the other end of a FIFO and without truncating anything.
FILE* OpenFile(const std::string& path, const char* mode);
// Cuts the open file `f` back to `size` bytes (an append that failed part
// way leaves the file as it was). False when that is refused.
bool TruncateOpenFile(FILE* f, uint64_t size);

// Names (without directory) of the regular files in `directory` ("" is the
// current directory) whose names end in `suffix`, e.g. ".txt", in byte
// order. Names beginning with "." are left out, as a shell's "*.txt" would.
std::vector<std::string> ListFiles(const std::string& directory, const std::string& suffix);

// File names on Windows hosts ignore case, and VORN's command words are
// lower-cased: when `path` names no file, the regular file in the same
// directory whose name equals its last part without regard to (ASCII) case,
// the first in byte order. False when there is none; the directory part
// itself must match exactly.
bool FindFileIgnoringCase(const std::string& path, std::string& found);

// The current working directory (without a trailing "/"); "." when unknown.
std::string CurrentDirectory();

// Why a file could not be used, as the system says it ("No such file or
// directory", "Permission denied", "Is a directory", "not a regular file").
// When the last OpenFile of `path` failed, its error is the reason;
// otherwise the file is looked at again (reading, or writing when `writing`).
// "" when nothing wrong can be found.
std::string FileErrorReason(const std::string& path, bool writing = false);
// "'<path>': <reason>", the way every file error names the file and the reason.
std::string FileErrorText(const std::string& path, bool writing = false);

// The folder for VORN's state between runs (the command history):
// $XDG_STATE_HOME/vorn, else $HOME/.local/state/vorn; "" when neither is set.
std::string StateDirectory();
// Creates `path` and its missing parents, readable by the owner only; true
// when it exists as a directory afterwards.
bool MakeDirectories(const std::string& path);

}  // namespace platform
