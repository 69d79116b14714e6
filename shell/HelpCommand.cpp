/*
 * Answers HELP in two ways. Without arguments it pages through a fixed set of reference screens,
 * the first ones built from the command table and the rest from the string arrays below, with a
 * key after each screen choosing the next. With arguments the words become one phrase, which is
 * taken as a register number if it parses as one, and otherwise searched for among registers and
 * features and then tried as an exact feature or command name. Printing steps hand back false when
 * LogPrint does, and that ends the whole command.
 */
#include "shell/HelpCommand.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "chipdef/ChipDef.h"
#include "console/Keyboard.h"
#include "console/Log.h"
#include "console/OutputState.h"
#include "value/Helper.h"
#include "chipdef/ChipDefInfo.h"
#include "lang/SetCommand.h"
#include "shell/CommandTable.h"

namespace shell {

namespace {

// Pages are chosen by a single digit key, so this can't grow past 9 without changing the key
// handling in PageThroughReference.
constexpr int kPageCount = 6;
constexpr int kEnter = 13;
constexpr int kLineFeed = 10;

struct Page {
    const char* key;
    const char* title;
};

// The order matters: the first three positions equal GROUP_BASIC, GROUP_ADVANCED and GROUP_SCRIPT,
// which PrintPage compares with each row's group, and position plus one is the digit that opens
// the page.
constexpr Page kPages[kPageCount] = {
    {"BASIC", "BASIC VORN COMMANDS        For more details on each command, type: <command> ?"},
    {"ADVANCED", "ADVANCED VORN COMMANDS"},
    {"SCRIPT", "VORN COMMANDS FOR SCRIPTING"},
    {"LANGUAGE1", "SCRIPT LANGUAGE REFERENCE 1"},
    {"LANGUAGE2", "SCRIPT LANGUAGE REFERENCE 2"},
    {"KEYS", "VORN EDITING KEYS"},
};

constexpr const char* kLanguage1[] = {
    " ' comment                                 - COMMENTS: prefixed with quote\n",
    " statement1; statement2                    - COMPOUND STATEMENTS: use semicolon\n",
    " $i, $MyVar, $a[$i], $$GlobalVar           - TOKEN: uint32 or text variable\n",
    " bpp, hdp, lcd2hdp, paneltype, swivelview  - TOKEN: features or bitfields\n",
    " reg[0012h],  reg16[$i],    reg[12h-b3:2]  - TOKEN: register access\n",
    " disp8[$i],   disp16[$i],   disp32[$i]     - TOKEN: display buffer access\n",
    " sys8[$i],    sys16[$i],    sys32[$i]      - TOKEN: system-wide memory access\n",
    " bar8[$b,$i], bar16[$b,$i], bar32[$b,$i]   - TOKEN: raw I/F access ($b is bar)\n",
    " bar8[$i],    bar16[$i],    bar32[$i]      - TOKEN: raw I/F access (bar is 0)\n",
    " cscl[$i]                                  - TOKEN: USB Client register access\n",
    " fexist[\"filename\"]                        - TOKEN: is 1 if file exists else 0\n",
    " arg[n], argn                              - TOKEN: script arguments\n",
    " retval                                    - TOKEN: assign to return a value\n",
    " rand                                      - TOKEN: random value (rand=seed)\n",
};

// The second language page is held in two arrays because the modulus line between them is itself a
// format string, while the array lines are printed as plain text.
constexpr const char* kLanguage2Before[] = {
    " 44t, 2Ch, 54o, 101100i                    - RADIX: dec,hex(default),oct,bin\n",
    " e.n<radix><width>                         - CONVERTER: string to number\n",
    " e.s<radix><width>                         - CONVERTER: number to string\n",
    "                                                        If $var is 3Fh, then:\n",
    "                                                        $var.sh8  = \"      3F\"\n",
    "                                                        $var.st08 = \"00000063\"\n",
    "                                                        $var.st_08= \"0000_0063\"\n",
    " e**e                                      - OPERATOR: Exponential\n",
    " !e    ~e                                  - OPERATOR: LogicalNot,BitComplement\n",
};
// Printed with "%" as its argument, so that the line shows e%e.
constexpr const char* kLanguage2Modulus = " e*e   e/e   e%se                           - OPERATOR: Multiply,Divide,Modulus\n";
constexpr const char* kLanguage2After[] = {
    " e+e   e-e                                 - OPERATOR: Add,Subtract\n",
    " e<<e  e>>e                                - OPERATOR: LeftShift,RightShift\n",
    " e<e   e>e   e<=e   e>=e                   - OPERATOR: Relational\n",
    " e==e  e!=e                                - OPERATOR: Equality\n",
    " e&e   e|e   e^e                           - OPERATOR: Bitwise And,Or,XOr\n",
    " NOTe                                      - OPERATOR: Logical Not\n",
    " e&&e  e||e  eANDe  eORe  eXORe            - OPERATOR: Logical And,Or,XOr\n",
    " e?e:e                                     - OPERATOR: Conditional If-Then-Else\n",
    " eRNDDNb  eRNDTOb  eRNDUPb                 - OPERATOR: Round down, to, up\n",
    " R2Ye  Y2Re                                - OPERATOR: RGB <-> YCbCr offset\n",
};

constexpr const char* kKeys[] = {
    " ESC                                       - Clears command line\n",
    " CTRL-R                                    - Recalls last command\n",
    " CTRL-BACKSPACE                            - Deletes last word\n",
};

// Taking the array by reference lets the compiler supply its length. Each line goes through "%s",
// so a percent sign in the text would print as it stands.
template <std::size_t N>
bool PrintLines(const char* const (&lines)[N]) {
    for (const char* line : lines)
        if (!LogPrint(MSG_ALL, "%s", line)) return false;
    return true;
}

// One reference page (0-based); sets *unimplemented when a listed command has no handler.
bool PrintPage(int page, bool* unimplemented) {
    if (!LogPrint(MSG_ALL, "\n") || !LogPrint(MSG_ALL, " %s\n", kPages[page].title) ||
        !LogPrint(MSG_ALL, " %s\n", std::string(78, '-').c_str()))
        return false;
    // The page number doubles as the command group for 0 to 2; the reference texts follow from 3
    // on.
    switch (page) {
        case 0:
        case 1:
        case 2:
            for (const CommandEntry& row : g_Commands) {
                // Rows of GROUP_HIDDEN (-1) match no page number and so never appear in the
                // listing.
                if (row.group != page) continue;
                if (!row.handler) *unimplemented = true;
                if (!LogPrint(MSG_ALL, "%s%s\n", row.handler ? " " : "*", row.helpLine)) return false;
            }
            return true;
        case 3: return PrintLines(kLanguage1);
        case 4:
            return PrintLines(kLanguage2Before) && LogPrint(MSG_ALL, kLanguage2Modulus, "%") &&
                   PrintLines(kLanguage2After);
        default: return PrintLines(kKeys);
    }
}

// Shows pages until a key leads nowhere, which counts as success; false means that printing failed
// or was stopped.
bool PageThroughReference() {
    int page = 0;
    for (;;) {
        bool unimplemented = false;
        if (!PrintPage(page, &unimplemented) || !LogPrint(MSG_ALL, "\n")) return false;
        if (unimplemented && !LogPrint(MSG_ALL, "*Marked commands have not been implemented yet.\n")) return false;
        // The menu waits for a key anyway, so the paging count starts over here instead of
        // carrying on from one page to the next.
        console::Output().pagingCounter = 0;
        std::string menu = "HELP ";
        for (int other = 0; other < kPageCount; ++other) {
            if (other == page) continue;
            menu += std::to_string(other + 1) + "=" + kPages[other].key + ",";
        }
        menu += "ESC=EXIT";
        // The brackets show what Enter will do. On page 0 it is '1' + 0 + 1, so "[2]>"; on the
        // last page it is "[ESC]>", since Enter leaves from there.
        if (page == kPageCount - 1) menu += " [ESC]>";
        else menu += std::string(" [") + static_cast<char>('1' + page + 1) + "]>";
        if (!LogPrint(MSG_ALL, "%s", menu.c_str())) return false;

        const int key = console::GetKey();
        // -1 means leave, and it stands for every key not handled below, ESC among them.
        int next = -1;
        // Digits map to 0-based pages, so '3' gives 2, and the current page's own digit prints it
        // again. The second half of an extended key is read and dropped, or it would be taken as
        // the next key typed.
        if (key == kEnter || key == kLineFeed) next = page + 1 < kPageCount ? page + 1 : -1;
        else if (key >= '1' && key < '1' + kPageCount) next = key - '1';
        else if (console::IsKeyPrefix(key)) console::GetKey();  // the second half of an extended key
        LogPrint(MSG_ALL, "\n");
        if (next < 0) return true;
        page = next;
    }
}

// The type word of the reference page, "HUH?" for a feature of no known type.
const char* TypeWord(int type) {
    // An empty word, not a null pointer, is what marks an unknown type here.
    const char* word = chipdef::FeatureTypeWord(type);
    return *word ? word : "HUH?";
}

// Case-blind substring test; a null text contains nothing.
bool Contains(const char* text, const std::string& phrase) {
    return text && FindNoCase(text, phrase) != std::string::npos;
}

// Lists the registers whose name or bracket form contains the phrase. Finding none is not a
// failure: a line says so and the search goes on to the features.
bool ListRegisters(ChipDef& chip, const std::string& phrase) {
    if (!LogPrint(MSG_OUT, " ============REGISTERS============ ==TOKEN=TYPE=&=NAME== ========SOURCE========\n"))
        return false;
    bool any = false;
    uint32_t index = 0;
    // n is only the position in the enumeration; the register's own index comes back in `index`,
    // and that is what the other calls take.
    for (int n = 0; chip.GetRegisterAt(false, n, index); ++n) {
        if (!chip.RegisterExists(index, false)) continue;
        const std::string name = chip.GetRegisterTitle(index, false, TF_NAME);
        const std::string bracket = chip.GetRegisterTitle(index, false, TF_REG);
        if (!Contains(name.c_str(), phrase) && !Contains(bracket.c_str(), phrase)) continue;
        any = true;
        // The format pads but does not cut, so long texts are shortened to the same width first. A
        // row is 1+33+1+4+1+16+1+22 = 79 characters, matching the heading's columns.
        if (!LogPrint(MSG_OUT, " %-*s NUMB %-16X", 33, CutWithEllipsis(name, 33).c_str(), index) ||
            !LogPrint(MSG_OUT, " %-*s\n", 22, CutWithEllipsis(bracket, 22).c_str()))
            return false;
    }
    if (!any) return LogPrint(MSG_OUT, " NO REGISTERS CONTAINED THE PHRASE '%s'\n", phrase.c_str());
    return true;
}

// Works like ListRegisters with the same column widths, but the phrase may also match the
// feature's key, the word shown in the NAME column.
bool ListFeatures(ChipDef& chip, const std::string& phrase) {
    if (!LogPrint(MSG_OUT, "\n ============FEATURES============= ==TOKEN=TYPE=&=NAME== ========SOURCE========\n"))
        return false;
    bool any = false;
    const char* keyName = nullptr;
    for (int n = 0; chip.GetFeatureKeyName(n, keyName); ++n) {
        const std::string key = keyName;
        const std::string name = chip.GetFeatureTitle(key.c_str(), TF_NAME);
        const std::string source = chip.GetFeatureTitle(key.c_str(), TF_REG | TF_SHORT);
        if (!Contains(name.c_str(), phrase) && !Contains(source.c_str(), phrase) && !Contains(key.c_str(), phrase))
            continue;
        any = true;
        if (!LogPrint(MSG_OUT, " %-*s %-4s %-16s", 33, CutWithEllipsis(name, 33).c_str(),
                      TypeWord(chip.GetFeatureType(key.c_str())), key.c_str()) ||
            !LogPrint(MSG_OUT, " %-*s\n", 22, CutWithEllipsis(source, 22).c_str()))
            return false;
    }
    if (!any) return LogPrint(MSG_OUT, " NO FEATURES CONTAINED THE PHRASE '%s'\n", phrase.c_str());
    return true;
}

std::string Lower(const std::string& text) {
    std::string s = text;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Search(const std::string& phrase) {
    ChipDef& chip = chipdef::TheChipDef();
    uint32_t index = 0;
    // A phrase that parses as a number gets that register's information page and nothing else;
    // names and commands are not searched then.
    if (ParseNumber(phrase, 16, &index)) {
        std::string page;
        chipdef::GetRegisterInfo(chip, index, page, false, " ", "\n", lang::kInfoPageColumns, false);
        return LogPrint(MSG_OUT, "\n") && LogPrint(MSG_OUT, "%s", page.c_str()) && LogPrint(MSG_OUT, "\n");
    }
    if (!LogPrint(MSG_OUT, "\n") || !ListRegisters(chip, phrase) || !ListFeatures(chip, phrase)) return false;

    // FindCommand expects lower case. The two lists above took the phrase as typed, since their
    // matching ignores case.
    const std::string key = Lower(phrase);
    if (key.size() <= kMaxFeatureNameLen && chip.IsFeatureAvailable(key.c_str())) {
        if (!LogPrint(MSG_OUT, "\n ====================ONE=FEATURE=FOUND=WITH=AN=EXACT=MATCH=====================\n"))
            return false;
        // Only a stop at the prompt ends the search here; after any other outcome the command
        // lookup still runs.
        if (lang::ShowFeatureInfo(key.c_str(), " ") == lang::kPromptStopped) return false;
    }

    int row = 0;
    // A phrase joined from several words can be longer than one argument slot, so the size test
    // makes sure the name and its terminating NUL fit into argv[0] below.
    if (key.size() < kArgWordSize && FindCommand(key.c_str(), &row) && g_Commands[row].handler) {
        if (!LogPrint(MSG_OUT, "\n ====================ONE=COMMAND=FOUND=WITH=AN=EXACT=MATCH====================="))
            return false;
        // A vector of its own leaves the caller's words untouched while the other handler runs.
        auto argv = std::make_unique<ArgVector>();
        Value result;
        result.Clear();
        // HELP must not be called with "?" as the others are: it would search for the phrase "?",
        // find itself through that alias and come back here without end. With argc 1 it opens the
        // reference pages instead.
        if (key == "?" || key == "help") {
            std::snprintf((*argv)[0], kArgWordSize, "help");
            return CmdHelp(1, *argv, result);
        }
        std::snprintf((*argv)[0], kArgWordSize, "%s", key.c_str());
        // "?" as the first argument asks a handler for its help text; CmdDebug, for one, then
        // prints its description and returns without toggling. Calling the handler directly also
        // skips the dispatcher's controller check, which lets this form through in any case.
        std::snprintf((*argv)[1], kArgWordSize, "?");
        return g_Commands[row].handler(2, *argv, result);
    }
    return true;
}

}  // namespace

// The words are joined with single spaces, so however many blanks were typed between two words,
// the phrase holds one.
bool CmdHelp(int argc, ArgVector& argv, Value&) {
    if (argc < 2) return PageThroughReference();
    std::string phrase = argv[1];
    for (int i = 2; i < argc; ++i) {
        phrase += ' ';
        phrase += argv[i];
    }
    return Search(phrase);
}

}  // namespace shell
