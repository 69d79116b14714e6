/*
 * Opens, reads, lists and measures files, and turns failures into text for messages. OpenFile
 * refuses anything that is not a regular file and keeps the path and error of the latest failed
 * open in one record shared by the whole program. FileErrorReason answers from that record when
 * the path is spelled the same, and otherwise examines the file system afresh. Ask for the reason
 * right after the failure, since the next failed open replaces the record.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// stat follows symbolic links, so a link to a regular file counts as one and a dangling link does
// not.
bool IsRegular(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// errno has no word for "exists, but is not a regular file".
constexpr int kNotRegular = -1;

// The last OpenFile that failed: its path and error.
struct OpenFailure {
    std::string path;
    int error = 0;
};
// An empty path means that no failure is on record.
OpenFailure g_lastFailure;

void NoteOpenFailure(const std::string& path, int error) {
    g_lastFailure.path = path;
    g_lastFailure.error = error;
}

std::string ReasonOf(int error) {
    if (error == kNotRegular) return "not a regular file";
    if (error == 0) return "";
    return std::strerror(error);
}

// The error an open of `path` would meet now, without creating or changing anything.
int ProbeError(const std::string& path, bool writing) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Only a missing file that is to be written goes on to the folder check; other errors,
        // such as a parent that may not be searched, are the answer themselves.
        if (!writing || errno != ENOENT) return errno;
        // A missing file is created by writing: what matters is its folder.
        const std::size_t slash = path.rfind(kDirectorySeparator);
        // "a.txt" gives ".", "/a.txt" gives "/" and "logs/a.txt" gives "logs".
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        struct stat ds {};
        if (::stat(dir.c_str(), &ds) != 0) return errno;
        if (!S_ISDIR(ds.st_mode)) return ENOTDIR;
        // Creating an entry takes both write and search permission on the folder.
        return ::access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
    }
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return kNotRegular;
    return ::access(path.c_str(), writing ? W_OK : R_OK) == 0 ? 0 : errno;
}

}  // namespace

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool CanReadFile(const std::string& path) {
    if (!IsRegular(path)) return false;
    return ::access(path.c_str(), R_OK) == 0;
}

bool IsRegularFile(const std::string& path) { return !path.empty() && IsRegular(path); }

FILE* OpenFile(const std::string& path, const char* mode) {
    // Nothing is recorded here; FileErrorReason answers an empty path without the record.
    if (path.empty() || !mode || !*mode) return nullptr;
    const bool update = std::strchr(mode, '+') != nullptr;
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    bool truncate = false;
    switch (mode[0]) {
        case 'r': flags |= update ? O_RDWR : O_RDONLY; break;
        // O_TRUNC is left out on purpose: the content may go only after fstat has shown a regular
        // file, so ftruncate does it below.
        case 'w': flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT; truncate = true; break;
        case 'a': flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
        default: return nullptr;
    }
    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end; the
    // file is checked before anything is truncated.
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        // A FIFO without a reader answers "no such device": what is wrong is its kind.
        const int error = errno;
        // The open's errno is saved first, because this stat can overwrite it.
        struct stat st {};
        const bool other = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        NoteOpenFailure(path, other ? (S_ISDIR(st.st_mode) ? EISDIR : kNotRegular) : error);
        return nullptr;
    }
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : kNotRegular;
    else if (truncate && ::ftruncate(fd, 0) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        NoteOpenFailure(path, error);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, mode);
    if (!f) {
        // Record errno before close can change it. The descriptor is still ours here; once fdopen
        // succeeds, it belongs to the stream and fclose closes it.
        NoteOpenFailure(path, errno);
        ::close(fd);
        return nullptr;
    }
    // A success makes an older failure of the same path stale; without this, FileErrorReason would
    // go on reporting it.
    if (g_lastFailure.path == path) NoteOpenFailure("", 0);
    return f;
}

bool ReadFilePrefix(const std::string& path, std::size_t maxBytes, std::string& text) {
    text.clear();
    FILE* f = OpenFile(path, "rb");
    if (!f) return false;
    // Size the buffer by the file, not by the limit: a script of a few lines
    // needs no 200 KB. One byte more than the size notices a file that grows.
    std::size_t capacity = maxBytes;
    // With a limit of 200000, a file of 300 bytes gets a buffer of 301. The first read returns
    // 300, the next returns 0 and the loop ends with no resize. Had the file grown, the full
    // buffer would be enlarged to 301 * 2 + 4096 = 4698 bytes.
    struct stat st {};
    if (::fstat(::fileno(f), &st) == 0 && st.st_size >= 0 && static_cast<uint64_t>(st.st_size) < maxBytes)
        capacity = static_cast<std::size_t>(st.st_size) + 1;
    text.resize(capacity);
    std::size_t got = 0;
    while (got < maxBytes) {
        if (got == text.size()) text.resize(std::min(maxBytes, text.size() * 2 + 4096));
        const std::size_t n = std::fread(text.data() + got, 1, text.size() - got, f);
        if (n == 0) break;
        got += n;
    }
    // The error mark has to be read before fclose ends the stream. After a failure, `text` still
    // holds the bytes that did arrive.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    text.resize(got);
    return !failed;
}

bool TruncateOpenFile(FILE* f, uint64_t size) {
    if (!f) return false;
    __fpurge(f);  // what is still buffered must not follow the cut when the file is closed
    // Clears the mark a failed write leaves, so that a later ferror tells of new failures only.
    std::clearerr(f);
    return ::ftruncate(::fileno(f), static_cast<off_t>(size)) == 0;
}

bool GetFileSize(const std::string& path, uint64_t* size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // `size` may be null when only the check is wanted.
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return true;
}

std::vector<std::string> ListFiles(const std::string& directory, const std::string& suffix) {
    std::vector<std::string> names;
    const std::string dir = directory.empty() ? "." : directory;
    DIR* d = ::opendir(dir.c_str());
    // A directory that cannot be opened gives the same empty list as one without matches.
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // The length test must come before the compare below, where the subtraction would
        // otherwise wrap around for a name shorter than the suffix.
        if (name.empty() || name[0] == '.' || name.size() < suffix.size()) continue;
        if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        std::string full = dir;
        if (full.back() != kDirectorySeparator) full += kDirectorySeparator;
        if (!IsRegular(full + name)) continue;
        names.push_back(name);
    }
    ::closedir(d);
    // readdir promises no order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool FindFileIgnoringCase(const std::string& path, std::string& found) {
    const std::size_t slash = path.rfind(kDirectorySeparator);
    // The folder part keeps its "/", so that `dir + name` is right for an empty one too:
    // "logs/Read.TXT" splits into "logs/" and "Read.TXT".
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path ending in "/" has no last part to look for.
    if (base.empty()) return false;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    std::vector<std::string> matches;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() == base.size() && ::strcasecmp(name.c_str(), base.c_str()) == 0 && IsRegular(dir + name))
            matches.push_back(name);
    }
    ::closedir(d);
    if (matches.empty()) return false;
    // Among "Readme" and "README" the latter wins, as "E" sorts before "e". `found` is written
    // only on success.
    found = dir + *std::min_element(matches.begin(), matches.end());
    return true;
}

std::string FileErrorReason(const std::string& path, bool writing) {
    if (path.empty()) return ReasonOf(ENOENT);
    // The recorded error counts whatever `writing` says.
    if (!g_lastFailure.path.empty() && g_lastFailure.path == path) return ReasonOf(g_lastFailure.error);
    return ReasonOf(ProbeError(path, writing));
}

std::string FileErrorText(const std::string& path, bool writing) {
    std::string reason = FileErrorReason(path, writing);
    std::string text = "'" + path + "'";
    if (!reason.empty()) text += ": " + reason;
    return text;
}

std::string StateDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is to be ignored, as the base directory rules say.
    if (state && state[0] == kDirectorySeparator) return std::string(state) + "/vorn";
    const char* home = std::getenv("HOME");
    // An empty HOME is treated like one that is not set.
    if (home && *home) return std::string(home) + "/.local/state/vorn";
    return "";
}

bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    // The search starts at 1 so that a leading "/" does not yield an empty first part: "/a/b"
    // makes "/a", then "/a/b".
    for (std::size_t at = path.find(kDirectorySeparator, 1);; at = path.find(kDirectorySeparator, at + 1)) {
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        // The last part was the whole path. Leaving here also keeps `at + 1` from wrapping to 0
        // and starting over.
        if (at == std::string::npos) break;
    }
    // EEXIST is also the answer when a plain file has that name, so the final path is checked to
    // be a directory.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentDirectory() {
    std::string buffer(PATH_MAX, '\0');
    if (!::getcwd(buffer.data(), buffer.size())) return ".";
    // Cuts the zero padding behind the path that getcwd wrote.
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

}  // namespace platform
