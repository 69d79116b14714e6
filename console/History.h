// The command history of the prompt: the last 32 lines entered, with the
// recall positions the editor's history keys move.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace console {

class History {
public:
    static constexpr std::size_t kMaxEntries = 32;

    History();

    // Appends a line; empty lines are ignored, repeated ones are kept. With
    // 32 stored the oldest is dropped. Sets the added and current positions
    // to the new entry and the shown position to 0.
    void Add(const std::string& line);
    void Clear();

    std::size_t Count() const { return entries_.size(); }
    // Entry n (0 is the oldest), or nullptr when there is none.
    const std::string* Get(std::size_t n) const;

    // Recall keys. Each returns the entry to show (and remembers it as shown),
    // or nullptr when there is none; Down returns an empty text past the newest.
    const std::string* LastAdded();  // Ctrl-R
    const std::string* Current();    // F3 (and F1 reads it through CurrentEntry)
    const std::string* Up();
    const std::string* Down();
    const std::string* Oldest();     // PGUP
    const std::string* Newest();     // PGDN
    const std::string* CurrentEntry() const { return Get(current_); }

    // F8: the next entry at or after the search position that begins with
    // `prefix`; wraps once to the oldest entry when the search began above 0.
    const std::string* Search(const std::string& prefix);

    std::size_t current() const { return current_; }
    std::size_t lastAdded() const { return added_; }
    std::size_t lastShown() const { return shown_; }

private:
    const std::string* Show(std::size_t n);

    std::vector<std::string> entries_;
    std::size_t current_ = 0;
    std::size_t added_ = 0;
    std::size_t shown_ = 0;
    std::size_t search_ = 0;
};

// The history of the prompt, alive for the whole program.
History& CommandHistory();

}  // namespace console
