/*
 * Replaces a file in one step by writing a temporary file beside it and renaming that over the
 * target. Create checks the target, notes its permissions and opens the stream; the caller writes;
 * Commit flushes, sets permissions, closes and renames. Failures in Commit, a second Create and
 * the destructor all end in Discard, which can be called repeatedly.
 */
#include "platform/ReplacingFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/TemporaryFiles.h"

namespace platform {

namespace {

std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write to `path` reaches: a symbolic link's target.
std::string Resolved(const std::string& path) {
    // lstat looks at the link itself. Without this step the rename would replace the link and
    // leave the file it names unchanged.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

unsigned NewFileMode() {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Create(const std::string& path, std::string& why) {
    Discard();
    if (path.empty()) {
        why = std::strerror(ENOENT);
        return false;
    }
    const std::string target = Resolved(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            why = std::strerror(EISDIR);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            why = "not a regular file";
            return false;
        }
        // A rename needs write permission on the folder, not on the file, so a read-only target
        // would be replaced without this check.
        if (::access(target.c_str(), W_OK) != 0) {
            why = std::strerror(errno);
            return false;
        }
        mode_ = static_cast<unsigned>(st.st_mode) & 07777u;
    } else if (errno == ENOENT) {
        mode_ = NewFileMode();
    } else {
        why = std::strerror(errno);
        return false;
    }
    std::string temporary;
    // Staying in the target's folder keeps the rename within one file system: "a/b.png" gives
    // "a/.b.png.XXXXXX".
    const int fd = CreateGuardedTemporary(Folder(target) + "/." + BaseName(target) + ".XXXXXX", temporary, guard_);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        why = std::strerror(errno);
        ::close(fd);
        ::unlink(temporary.c_str());
        // Released only after the unlink, so a signal in between still finds the name guarded.
        ReleaseTemporary(guard_);
        guard_ = -1;
        return false;
    }
    target_ = target;
    temporary_ = temporary;
    return true;
}

bool ReplacingFile::Commit(std::string& why) {
    if (!stream_) {
        why = std::strerror(EBADF);
        Discard();
        return false;
    }
    bool ok = true;
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
        why = std::strerror(errno ? errno : EIO);
        ok = false;
    }
    // mkstemp creates the file for its owner alone. Setting the mode before the rename means the
    // target never appears with those narrower permissions.
    if (ok && ::fchmod(::fileno(stream_), static_cast<mode_t>(mode_)) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    // Closing can report a late write error, which must stop the rename.
    if (ok && closed != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    // The temporary name is gone after the rename, so Discard has only the guard left to release.
    if (ok) temporary_.clear();
    Discard();
    return ok;
}

void ReplacingFile::Discard() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    ReleaseTemporary(guard_);  // renamed or removed
    guard_ = -1;
}

}  // namespace platform
