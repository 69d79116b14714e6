/*
 * Provides a lock between processes through flock on a file in the temporary directory, with a
 * counter for nested use. Open or OpenPrivate comes first, then paired Lock and Unlock calls. Only
 * the outermost pair reaches the file; a private lock just counts.
 */
#include "platform/BridgeLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/EndRequest.h"

namespace platform {

std::string TempDirectory() {
    const char* dir = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored, as programs in different working directories would end up with
    // different files.
    std::string path = (dir && dir[0] == '/') ? dir : "/tmp";
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string LockFileName(const std::string& name) {
    std::string safe;
    safe.reserve(name.size());
    for (unsigned char c : name) safe += (c == '/' || c < 0x20 || c == 0x7F) ? '_' : static_cast<char>(c);
    // These names would stand for a directory, not a file.
    if (safe.empty() || safe == "." || safe == "..") safe = "_" + safe;
    if (safe.size() > 200) safe.resize(200);  // well inside NAME_MAX
    return safe;
}

NamedLock::~NamedLock() { Close(); }

bool NamedLock::Open(const std::string& name, int* error) {
    Close();
    path_ = TempDirectory() + "/" + LockFileName(name);
    // Cleared so that 0666 applies in full, then restored at once because the umask belongs to the
    // whole process.
    mode_t old = umask(0);
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    umask(old);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        // Another user's lock file without write access for us: flock works on read-only files too.
        fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        if (error) *error = errno;
        return false;
    }
    fd_ = fd;
    return true;
}

void NamedLock::OpenPrivate() {
    Close();
    private_ = true;
}

bool NamedLock::Lock() {
    if (fd_ < 0 && !private_) return false;
    // Nested calls return before CheckEndRequest, so an end is taken up only while the lock is not
    // held.
    if (depth_ > 0 || private_) {
        ++depth_;
        return true;
    }
    CheckEndRequest();  // between transactions: a requested end goes ahead here
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    depth_ = 1;
    return true;
}

void NamedLock::Unlock() {
    // A surplus Unlock is ignored, which keeps depth_ from going below 0.
    if ((fd_ < 0 && !private_) || depth_ == 0) return;
    if (--depth_ == 0 && fd_ >= 0) flock(fd_, LOCK_UN);
}

void NamedLock::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    private_ = false;
    depth_ = 0;
}

}  // namespace platform
