// INIT: initialises the controller from the configuration block.
#include <cctype>
#include <cstring>

#include "console/Log.h"
#include "hcl/Acquire.h"
#include "shell/HclCommands.h"

namespace shell {

namespace {

const char* const kHelp[] = {
    "\n",
    " INIT [NOREGS] [NOLCDS] [NOLUT] [NOVRAM]\n",
    " INIT |ONLYREGS|ONLYLCDS|ONLYLUT|ONLYVRAM]\n",
    "\n",
    " Initialize registers based on configuration values.\n",
    " NOREGS    - Don't initialize registers.\n",
    " NOLCDS    - Don't initialize parallel panel.\n",
    " NOLUT     - Don't initialize Lookup Table.\n",
    " NOVRAM    - Don't clear display memory.\n",
    " NOCRC     - Don't check CRC.\n",
    " ONLYREGS  - Only initialize registers      (don't do anything else).\n",
    " ONLYLCDS  - Only initialize parallel panel (don't do anything else).\n",
    " ONLYLUT   - Only initialize Lookup Table   (don't do anything else).\n",
    " ONLYVRAM  - Only clear display memory      (don't do anything else).\n",
    " ONLYCRC   - Only check CRC                 (don't do anything else).\n",
    "\nDefault values for INIT:",
    " NOVRAM",
    "\n",
};

// One accepted word, its flag bit, and whether it joins the ONLY set or the NO set.
struct Keyword {
    const char* name;
    uint32_t bit;
    bool only;
};
const Keyword kKeywords[] = {
    {"NOREGS", INIT_NOREGS, false},     {"NOLCDS", INIT_NOLCDS, false},     {"NOLUT", INIT_NOLUT, false},
    {"NOVRAM", INIT_NOVRAM, false},     {"NOCRC", INIT_NOCRC, false},       {"ONLYREGS", INIT_ONLYREGS, true},
    {"ONLYLCDS", INIT_ONLYLCDS, true},  {"ONLYLUT", INIT_ONLYLUT, true},    {"ONLYVRAM", INIT_ONLYVRAM, true},
    {"ONLYCRC", INIT_ONLYCRC, true},
};

// Compares an upper-cased copy, so case doesn't matter, but the whole word must match: nolut is
// found, nolu gives null.
const Keyword* FindKeyword(const char* word) {
    char upper[kArgWordSize];
    std::size_t n = 0;
    // Stops one short of the buffer to leave room for the terminator. The unsigned char cast is
    // needed because toupper is undefined for negative values other than EOF.
    for (; word[n] && n + 1 < sizeof upper; ++n) upper[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[n])));
    upper[n] = '\0';
    for (const Keyword& k : kKeywords)
        if (std::strcmp(upper, k.name) == 0) return &k;
    return nullptr;
}

}  // namespace

bool CmdInit(int argc, ArgVector& argv, Value&) {
    if (argc > 1 && argv[1][0] == '?') {
        for (const char* line : kHelp) LogPrint(MSG_OUT, "%s", line);
        return true;
    }
    // The two sets are gathered apart so that mixing them can be detected; a repeated word just
    // sets its bit again.
    uint32_t no = 0, only = 0;
    for (int i = 1; i < argc; ++i) {
        const Keyword* k = FindKeyword(argv[i]);
        if (!k) return LogPrint(MSG_ERR, "ERROR: Invalid/missing argument.\n");
        (k->only ? only : no) |= k->bit;
    }
    if (!only) no |= INIT_NOVRAM;  // a plain INIT leaves display memory alone
    // NOVRAM was added only when no ONLY word was given, so this catches just typed mixes: INIT
    // NOLUT ONLYREGS is refused, while INIT ONLYREGS passes with the NO set still 0.
    if (no && only) return LogPrint(MSG_ERR, "ERROR: INIT cannot combine NOflags with ONLYflags.\n");
    if (only) only |= INIT_ONLYCRC;  // every ONLY form checks the CRC
    // One of the two sets is 0 here: INIT ONLYLUT passes INIT_ONLYLUT | INIT_ONLYCRC, and INIT
    // NOLUT passes INIT_NOLUT | INIT_NOVRAM.
    if (!seInitializeHcl(no | only)) {
        char text[81];
        seGetLastErrorText(text, sizeof text);
        return LogPrint(MSG_ERR, "%s\n", text);
    }
    return true;
}

}  // namespace shell
