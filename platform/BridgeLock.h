// A system-wide named lock: an exclusive flock() on a lock file in the
// temporary directory. The kernel releases it when the holding process dies,
// so a crashed program never leaves it taken. Locks nest within one process:
// only the outermost Lock/Unlock pair reaches the file.
#pragma once
#include <string>

namespace platform {

class NamedLock {
public:
    NamedLock() = default;
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Opens (creating when needed, readable and writable by all users) the
    // lock file for `name` in the temporary directory. Characters that cannot
    // stand in a file name ('/', control characters) are replaced by '_'.
    // False, with errno-style `error`, when the file cannot be opened.
    bool Open(const std::string& name, int* error = nullptr);
    // A lock of this process alone, without a file: it nests and counts as
    // the file lock does, but no other process ever waits for it.
    void OpenPrivate();
    bool IsOpen() const { return fd_ >= 0 || private_; }
    bool IsPrivate() const { return private_; }
    // Waits without a time limit until the lock is ours.
    bool Lock();
    void Unlock();
    // Closes the file (and so releases the lock).
    void Close();
    const std::string& path() const { return path_; }
    int depth() const { return depth_; }

private:
    int fd_ = -1;
    bool private_ = false;
    int depth_ = 0;
    std::string path_;
};

// The system's temporary directory ($TMPDIR when set, else /tmp), without a trailing '/'.
std::string TempDirectory();
// `name` made safe as one file name.
std::string LockFileName(const std::string& name);

}  // namespace platform
