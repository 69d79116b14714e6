// The command table: one row per command, in listing order.
#pragma once
#include <span>

#include "value/ArgVector.h"

namespace shell {

enum CommandGroup : int { GROUP_HIDDEN = -1, GROUP_BASIC = 0, GROUP_ADVANCED = 1, GROUP_SCRIPT = 2 };

struct CommandEntry {
    int group;
    const char* aliases;       // lower-case names separated by ';'
    CommandHandler handler;    // every row has one
    bool runsWithoutController;
    const char* helpLine;
};

// The rows, and how many there are: both follow the table's definition.
extern const std::span<const CommandEntry> g_Commands;
extern const int kCommandCount;

// Finds the first row with an alias equal to `word` (already lower case).
bool FindCommand(const char* word, int* position);

}  // namespace shell
