// A file written so that a failure part way never costs the old one: the
// data goes into a hidden temporary file beside the target (".name.XXXXXX"
// in the same folder), which replaces the target in one rename only once
// it is complete. Until then a reader sees the old file; on failure, or
// when the object dies uncommitted, the temporary file is removed, and so it
// is when a signal ends VORN first (platform/TemporaryFiles).
#pragma once
#include <cstdio>
#include <string>

namespace platform {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file for `path` and opens it for binary writing.
    // A target that exists must be a regular file this user may write (a
    // symbolic link is followed: the file it names is replaced). False with
    // the reason in `why` (a folder, a read-only file, no room for a new
    // file in the folder, ...); nothing is created then.
    bool Create(const std::string& path, std::string& why);
    // The open temporary file (null before Create and after Commit).
    std::FILE* stream() const { return stream_; }
    // Its name, for writers that open a file by name themselves.
    const std::string& temporaryPath() const { return temporary_; }
    // After Create: the permissions the file gets, instead of those of the
    // file it replaces (the temporary file itself is the user's alone).
    void SetMode(unsigned mode) { mode_ = mode & 07777u; }
    // Flushes and closes the temporary file, gives it the permissions of the
    // file it replaces (a new one those the user's mask leaves) and renames
    // it over the target. False with the reason in `why`: the target is then
    // as it was and the temporary file is gone.
    bool Commit(std::string& why);
    // Removes the temporary file; the target stays as it was.
    void Discard();

private:
    std::string target_;
    std::string temporary_;
    std::FILE* stream_ = nullptr;
    unsigned mode_ = 0644;
    int guard_ = -1;  // the guard that removes the temporary file if a signal ends VORN
};

}  // namespace platform
