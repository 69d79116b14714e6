#include "console/HistoryFile.h"

#include <cstdio>
#include <sys/stat.h>

#include "console/History.h"
#include "platform/Files.h"

namespace console {

namespace {
// A history line is a prompt line: far below this.
constexpr std::size_t kMaxFileBytes = 64 * 1024;
}  // namespace

std::string HistoryFilePath() {
    const std::string dir = platform::StateDirectory();
    return dir.empty() ? std::string() : dir + "/history";
}

void LoadHistoryFile(History& history, const std::string& path) {
    std::string text;
    if (path.empty() || !platform::ReadFilePrefix(path, kMaxFileBytes, text)) return;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        history.Add(line);  // empty lines are not kept; more than 32 keep the last
        start = end + 1;
    }
}

bool SaveHistoryFile(const History& history, const std::string& path) {
    if (path.empty()) return false;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !platform::MakeDirectories(path.substr(0, slash))) return false;
    // Written beside and renamed over the old file: a run that ends half-way
    // leaves the old history, never half of a new one.
    const std::string temporary = path + ".new";
    std::FILE* f = platform::OpenFile(temporary, "w");
    if (!f) return false;
    ::fchmod(::fileno(f), 0600);
    bool ok = true;
    for (std::size_t i = 0; i < history.Count(); ++i) {
        const std::string& line = *history.Get(i);
        if (std::fwrite(line.data(), 1, line.size(), f) != line.size() || std::fputc('\n', f) == EOF) ok = false;
    }
    if (std::fclose(f) != 0) ok = false;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

}  // namespace console
