// The command table: one row per command, in listing order.
#pragma once
#include "lang/ArgVector.h"

enum CommandGroup : int { GROUP_HIDDEN = -1, GROUP_BASIC = 0, GROUP_ADVANCED = 1, GROUP_SCRIPT = 2 };

struct CommandEntry {
    int group;
    const char* aliases;       // lower-case names separated by ';'
    CommandHandler handler;    // nullptr: not implemented yet
    bool runsWithoutController;
    const char* helpLine;
};

inline constexpr int kCommandCount = 45;
extern const CommandEntry g_Commands[kCommandCount];

// Finds the first row with an alias equal to `word` (already lower case).
bool FindCommand(const char* word, int* position);
