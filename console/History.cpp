#include "console/History.h"

#include <new>

namespace console {

namespace {
const std::string kNoEntry;  // what Down shows past the newest entry
}

History::History() { entries_.reserve(kMaxEntries); }

void History::Add(const std::string& line) {
    if (line.empty()) return;
    if (entries_.size() == kMaxEntries) entries_.erase(entries_.begin());
    entries_.emplace_back();  // room for 32 is reserved: this takes no memory
    try {
        entries_.back() = line;
    } catch (const std::bad_alloc&) {
        // Out of memory: the slot stays empty.
    }
    added_ = current_ = entries_.size() - 1;
    shown_ = 0;
}

void History::Clear() {
    entries_.clear();
    current_ = added_ = shown_ = search_ = 0;
}

const std::string* History::Get(std::size_t n) const {
    return n < entries_.size() ? &entries_[n] : nullptr;
}

const std::string* History::Show(std::size_t n) {
    const std::string* entry = Get(n);
    if (entry) shown_ = n;
    return entry;
}

const std::string* History::LastAdded() { return Show(added_); }

const std::string* History::Current() { return Show(current_); }

const std::string* History::Up() {
    // The first UP after a new line shows that line; each further one goes back.
    if (shown_ == current_ && current_ > 0) --current_;
    return Show(current_);
}

const std::string* History::Down() {
    if (current_ < entries_.size()) ++current_;
    if (const std::string* entry = Show(current_)) return entry;
    // Past the newest entry: the line is cleared, and that empty place counts
    // as shown, so that the next UP brings back the newest entry.
    shown_ = current_;
    return &kNoEntry;
}

const std::string* History::Oldest() {
    current_ = 0;
    return Show(current_);
}

const std::string* History::Newest() {
    if (entries_.empty()) return nullptr;
    current_ = entries_.size() - 1;
    return Show(current_);
}

const std::string* History::Search(const std::string& prefix) {
    if (search_ >= entries_.size()) search_ = 0;
    bool wrap = search_ > 0;
    for (int pass = 0; pass < (wrap ? 2 : 1); ++pass) {
        for (std::size_t i = pass == 0 ? search_ : 0; i < entries_.size(); ++i) {
            if (entries_[i].compare(0, prefix.size(), prefix) == 0) {
                search_ = i + 1;
                return &entries_[i];
            }
        }
    }
    return nullptr;
}

History& CommandHistory() {
    static History history;
    return history;
}

}  // namespace console
