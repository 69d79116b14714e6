// The command history between runs: the last 32 lines of the prompt, kept in
// a file under the user's state folder ($XDG_STATE_HOME/vorn/history, or
// ~/.local/state/vorn/history), one line each, oldest first.
#pragma once
#include <string>

namespace console {

class History;

// The history file's path; "" when the user has no state folder.
std::string HistoryFilePath();
// Adds the file's lines to `history` (a missing file adds nothing).
void LoadHistoryFile(History& history, const std::string& path);
// Replaces the file with the entries of `history`, creating its folder when
// needed; readable by the owner only. False when it could not be written.
bool SaveHistoryFile(const History& history, const std::string& path);

}  // namespace console
