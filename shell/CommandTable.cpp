/*
 * Holds the table that ties command words to their handlers, and searches it. The rows are
 * compile-time constants checked by a static_assert, so a malformed row stops the build instead of
 * failing at run time. Outside code reaches them through the g_Commands span and kCommandCount,
 * and FindCommand turns a word into a row position that indexes the same span. Calling the handler
 * and honouring the controller flag are left to the caller.
 */
#include "shell/CommandTable.h"

#include <cstring>
#include <iterator>

#include "console/OutputCommands.h"
#include "display/FileCommands.h"
#include "display/LutCommand.h"
#include "display/PanelCommand.h"
#include "display/ShowCommand.h"
#include "display/WinCommand.h"
#include "lang/SetCommand.h"
#include "regmem/MemoryCommands.h"
#include "regmem/RegisterCommands.h"
#include "regmem/XbsCommand.h"
#include "shell/DebugCommand.h"
#include "shell/HclCommands.h"
#include "shell/HelpCommand.h"
#include "shell/InfoCommands.h"
#include "shell/QuitCommand.h"
#include "shell/ScriptCommands.h"
#include "shell/TimingCommands.h"
#include "shell/UtilityCommands.h"
#include "shell/VersionCommand.h"

namespace shell {

namespace {

// One row per command: group, aliases, handler, runs without controller, help line.
// The order is the listing order of the help pages and the search order of FindCommand.
constexpr CommandEntry kRows[] = {
    {GROUP_BASIC, "init", CmdInit, false, "INIT [NOflags|ONLYflags]                  - Initializes LCD controller"},
    {GROUP_BASIC, "m", CmdMode, true, "M                                         - Shows current Mode info"},
    {GROUP_BASIC, "show;sh", display::CmdShow, true, "SHOW [..]                                 - Shows a test pattern to screen"},
    {GROUP_BASIC, "win", display::CmdWin, false, "WIN [MAIN|PIP] [SA=addr] [F=n] [..]       - Sets up the display window"},
    {GROUP_BASIC, "set", lang::CmdSet, true, "SET [token [expression]]                  - Sets register, feature, $variable"},
    {GROUP_BASIC, "r;r8;r16;r32", regmem::CmdRead, false, "R[8|16|32] [addr1 addr2 ..]               - Reads from memory"},
    {GROUP_BASIC, "w;w8;w16;w32", regmem::CmdWrite, false, "W[8|16|32] [addr [data1 data2 ..]         - Writes to memory"},
    {GROUP_BASIC, "f;f8;f16;f32", regmem::CmdFill, false, "F[8|16|32] start end|len data1 [data2 ..] - Fills current window"},
    {GROUP_BASIC, "d;d8;d16;d32", regmem::CmdDump, false, "D[8|16|32] [start [end|len]]              - Dumps memory to screen"},
    {GROUP_BASIC, "s;s8;s16;s32", regmem::CmdSearch, false, "S[8|16|32] start end|len data1 [data2 ..] - Searches memory for a match"},
    {GROUP_BASIC, "x;x8;x16;x32;xa;xb", regmem::CmdRegister, false, "X[A|B][8|16|32] [index [data]]            - Register Get/Set"},
    {GROUP_BASIC, "xf;xf8;xf16;xf32", regmem::CmdRegisterFill, false, "XF[8|16|32] index cycle data1 [data2 ..]  - Register Fill"},
    {GROUP_BASIC, "xr;xr8;xr16;xr32", regmem::CmdRegisterReread, false, "XR[8|16|32] index [cycle]                 - Register Re-Read"},
    {GROUP_BASIC, "xfb;xfb8;xfb16;xfb32", regmem::CmdRegisterFillBurst, false, "XFB[8|16|32] index cycle data1 [data2 ..] - Register Fill in burst"},
    {GROUP_BASIC, "xrb;xrb8;xrb16;xrb32", regmem::CmdRegisterRereadBurst, false, "XRB[8|16|32] index [cycle]                - Register Re-Read in burst"},
    {GROUP_BASIC, "xbs;bitstatus", regmem::CmdXbs, false, "XBS REG[8|16|32]=r [BIT=b [GPIO=g]] [..]  - Register Bit Status"},
    {GROUP_BASIC, "bar;bar8;bar16;bar32", regmem::CmdBar, false, "BAR[8|16|32] n [index [data]]             - Register Get/Set using PCI BAR"},
    {GROUP_BASIC, "q;quit;ex;exit", CmdQuit, true, "Q                                         - Quits VORN"},
    {GROUP_BASIC, "?;help", CmdHelp, true, "? [regindex|searchtext]                   - Help, or use to search chip info"},
    {GROUP_ADVANCED, "calc", CmdCalc, true, "CALC expression                           - Built-in calculator"},
    {GROUP_ADVANCED, "debug", CmdDebug, false, "DEBUG                                     - HCL debugging"},
    {GROUP_ADVANCED, "diagnose;diagn", CmdDiagnose, true, "DIAGNOSE                                  - Check settings against chip rules"},
    {GROUP_ADVANCED, "fdump;fdump8;fdump16;fdump32", display::CmdFileDump, false, "FDUMP[8|16|32] file area s [e|len] [..]   - Write to file"},
    {GROUP_ADVANCED, "fload;fload8;fload16;fload32", display::CmdFileLoad, false, "FLOAD[8|16|32] file area s [e|len] [..]   - Read from file"},
    {GROUP_ADVANCED, "flog", console::CmdFlog, false, "FLOG file [CMD|OUT|SET=ON|OFF] [..]       - Logs output to file"},
    {GROUP_ADVANCED, "fsize;fsize8;fsize16;fsize32", display::CmdFileSize, true, "FSIZE[8|16|32] file                       - Returns file size"},
    {GROUP_ADVANCED, "h;halt", console::CmdHalt, true, "H [nLines]                                - Halts by nLines when screen fills"},
    {GROUP_ADVANCED, "l;l1;l2;l1a;l2a", display::CmdLut, false, "L[1|2][A] index [[red green blue]|[data]] - Programs the Look-Up Tables"},
    {GROUP_ADVANCED, "panel", display::CmdPanel, false, "PANEL [SAVE|COMPARE file] [..]            - Shows, saves, compares the panel"},
    {GROUP_ADVANCED, "run", CmdRun, true, "[RUN] [scriptfile]                        - Runs a script file"},
    {GROUP_ADVANCED, "runpath", CmdRunPath, true, "RUNPATH [path1[ path2 path3 .. pathN]]    - Sets path to run scripts from"},
    {GROUP_ADVANCED, "ver;version", CmdVer, true, "VER                                       - Show build version info"},
    {GROUP_SCRIPT, "goto", CmdGoto, true, "GOTO sectionname                          - Jumps execution to section"},
    {GROUP_SCRIPT, "section", CmdSection, true, "SECTION sectionname                       - Defines start of a section"},
    {GROUP_SCRIPT, "if", CmdIf, true, "IF expression [THEN] statements           - Single-line IF statement"},
    {GROUP_SCRIPT, "else", CmdElse, true, "ELSE statements                           - Tied to the last IF statement"},
    {GROUP_SCRIPT, "while", CmdWhile, true, "WHILE expression [DO] statements          - Single-line WHILE statement"},
    {GROUP_SCRIPT, "delay", CmdDelay, true, "DELAY microseconds                        - Delays for a period of time"},
    {GROUP_SCRIPT, "sleep", CmdSleep, true, "SLEEP milliseconds                        - Sleeps for a period of time"},
    {GROUP_SCRIPT, "print", CmdPrint, true, "PRINT \"message\"|token|expression [..]     - Prints multiple messages|tokens"},
    {GROUP_SCRIPT, "input", CmdInput, true, "INPUT LINE|KEY|PEEK                       - Returns user keyboard input"},
    {GROUP_SCRIPT, "shell", CmdShell, true, "SHELL [\"command\" [\"args\"] [..]]           - Start system command shell"},
    {GROUP_SCRIPT, "singlestep", CmdSingleStep, true, "SINGLESTEP [ON|OFF]                       - Runs scripts one line at a time"},
    {GROUP_SCRIPT, "verbose", console::CmdVerbose, true, "VERBOSE [CMD|OUT|SET=ON|OFF] [..]         - Silences: COMmandline,OUTput,SETs"},
    {GROUP_HIDDEN, "reset", CmdReset, true, "RESET                                     - Reset USB interface"},
};

// A row's aliases are lower case, and its help line has the name and syntax
// padded to column 42, then "- " and the description.
constexpr bool RowIsWellFormed(const CommandEntry& row) {
    // An empty alias list would leave the row impossible to find, since FindCommand's inner loop
    // would end before its first comparison.
    if (!row.aliases[0]) return false;
    // FindCommand compares bytes exactly, so one capital letter here would hide the alias from a
    // word given in lower case.
    for (const char* p = row.aliases; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') return false;
    // Counted by hand because std::strlen isn't constexpr in the standard library.
    std::size_t length = 0;
    while (row.helpLine[length]) ++length;
    // Offsets count from 0: the syntax fills 0 to 41, the dash stands at 42 and a space at 43. The
    // length is tested first so that a short line is rejected before it is read past its end. An
    // escaped quote is one character in the string but two in the source, so the PRINT row, with
    // two of them, has its dash two places further right in the source and still passes.
    return length >= 44 && row.helpLine[42] == '-' && row.helpLine[43] == ' ';
}
// Evaluated by the static_assert below. The first bad row ends it, and the message doesn't tell
// which row failed.
constexpr bool EveryRowIsWellFormed() {
    for (const CommandEntry& row : kRows)
        if (!RowIsWellFormed(row)) return false;
    return true;
}
static_assert(std::size(kRows) > 0 && EveryRowIsWellFormed(),
              "a command row with upper-case aliases or a help line out of line");

}  // namespace

// constinit guarantees that the span is set before any dynamic initialiser runs, so start-up code
// elsewhere can use the table. The span only points at kRows, which lives for the whole program.
constinit const std::span<const CommandEntry> g_Commands{kRows};
// Held as a signed int to match the row positions FindCommand hands out.
constinit const int kCommandCount = static_cast<int>(std::size(kRows));

// Expects a zero-terminated word in lower case. On a match the row position is stored unless the
// pointer is null; on a miss the target is left untouched. The answer gives the row, not the
// alias, so a caller that must tell r8 from r16 has to look at the word itself.
bool FindCommand(const char* word, int* position) {
    const std::size_t length = std::strlen(word);
    // The first matching row wins: an alias repeated in a later row would never be reached, and
    // the build check doesn't look for repeats.
    for (int row = 0; row < kCommandCount; ++row) {
        const char* alias = g_Commands[row].aliases;
        while (*alias) {
            const char* end = std::strchr(alias, ';');
            // Example: for r16 in r;r8;r16;r32 the aliases tried start at offsets 0, 2 and 5 with
            // lengths 1, 2 and 3, and the third matches.
            std::size_t aliasLength = end ? static_cast<std::size_t>(end - alias) : std::strlen(alias);
            // Equal lengths are required first, so x doesn't match the start of xa and memcmp
            // stays inside both strings.
            if (aliasLength == length && std::memcmp(alias, word, length) == 0) {
                if (position) *position = row;
                return true;
            }
            // No semicolon means this was the row's last alias; going on would compute an address
            // from a null pointer.
            if (!end) break;
            alias = end + 1;
        }
    }
    return false;
}

}  // namespace shell
