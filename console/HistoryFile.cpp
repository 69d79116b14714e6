#include "console/HistoryFile.h"

#include <cstdio>

#include "console/History.h"
#include "platform/Files.h"
#include "platform/ReplacingFile.h"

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
    // Written into a file of its own beside the old one and renamed over it:
    // a run that ends half-way leaves the old history, never half of a new
    // one, and two runs that end at once each write a whole one.
    platform::ReplacingFile file;
    std::string why;
    if (!file.Create(path, why)) return false;
    file.SetMode(0600);  // the lines typed are the user's alone
    for (std::size_t i = 0; i < history.Count(); ++i) {
        const std::string& line = *history.Get(i);
        if (std::fwrite(line.data(), 1, line.size(), file.stream()) != line.size() ||
            std::fputc('\n', file.stream()) == EOF) {
            file.Discard();
            return false;
        }
    }
    return file.Commit(why);
}

}  // namespace console
