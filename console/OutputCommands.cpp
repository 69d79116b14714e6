#include "console/OutputCommands.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "console/Log.h"
#include "console/OutputState.h"
#include "value/Helper.h"
#include "platform/Files.h"

namespace console {

namespace {

constexpr const char* kStartupScript = "vorn.txt";

const char* OnOff(int mask, int bit) { return (mask & bit) ? "ON" : "OFF"; }

bool ScriptRunning() {
    const ScriptView& view = GetScriptView();
    return view.running && view.running();
}

// A running script other than the startup script has its own level mask.
bool ChangesLevelMask() {
    // All three callbacks must be present, because CmdVerbose later calls the mask functions
    // without testing them again. The name comparison is case-sensitive, and the startup script
    // falls through to the global mask.
    const ScriptView& view = GetScriptView();
    if (!ScriptRunning() || !view.name || !view.setVerboseMask || !view.verboseMask) return false;
    return std::strcmp(view.name(), kStartupScript) != 0;
}

}  // namespace

bool ApplyVerboseWord(const char* word, int& mask) {
    static const struct {
        const char* name;
        int bit;
    } kChannels[] = {{"CMD", MSG_CMD}, {"OUT", MSG_OUT}, {"SET", MSG_SET}};
    for (const auto& channel : kChannels) {
        // The comparison of three characters comes first, so word[3] is read only when it exists,
        // at worst as the terminator. A bare "CMD" is therefore rejected. With mask 15, "set:off"
        // clears bit 4 and leaves 11.
        if (strncasecmp(word, channel.name, 3) != 0 || (word[3] != ':' && word[3] != '=')) continue;
        const char* state = word + 4;
        if (strcasecmp(state, "ON") == 0) {
            mask |= channel.bit;
            return true;
        }
        if (strcasecmp(state, "OFF") == 0) {
            mask &= ~channel.bit;
            return true;
        }
        // The channel matched but its state is neither ON nor OFF. No other channel can match, and
        // the mask is unchanged.
        return false;
    }
    return false;
}

bool CmdVerbose(int argc, ArgVector& argv, Value&) {
    if (argv[1][0] == '?') {
        // LogPrint returns false on ESC at a page pause, so the && chain drops the remaining help
        // lines.
        return LogPrint(MSG_OUT, "\n") && LogPrint(MSG_OUT, " VERBOSE [CMD=ON|OFF] [OUT=ON|OFF] [SET=ON|OFF]\n") &&
               LogPrint(MSG_OUT, " VERBOSE CMD=OFF OUT=ON\n") && LogPrint(MSG_OUT, " VERBOSE SET=OFF\n") &&
               LogPrint(MSG_OUT, "\n") &&
               LogPrint(MSG_OUT, " Selects verbose levels of command-line and prompt (CMD), output generated\n") &&
               LogPrint(MSG_OUT, " by most commands (OUT), and output generated from the SET command (SET).\n");
    }
    const bool levelMask = ChangesLevelMask();
    const ScriptView& view = GetScriptView();
    for (int i = 1; i < argc; ++i) {
        // The mask is read again for each word because the previous word is already stored. From
        // 15, "CMD=OFF OUT=OFF" gives 14 and then 12. An unknown word ends the command but leaves
        // the earlier words in effect.
        int mask = levelMask ? view.verboseMask() : Output().consoleMask;
        if (!ApplyVerboseWord(argv[i], mask)) return LogPrint(MSG_ERR, "ERROR: \"%s\" is unknown.", argv[i]);
        // Only the CMD, OUT and SET bits change: errors stay as they were
        // (shown at the prompt, hidden while the startup script runs).
        if (levelMask)
            view.setVerboseMask(mask);
        else
            Output().consoleMask = mask;
    }
    // Inside a script, a call with arguments is silent; a call without them still reports.
    if (argc == 1 || !ScriptRunning()) {
        int mask = EffectiveConsoleMask();
        // This line is itself of class SET, so it is not shown once SET is off, and the command
        // still succeeds.
        return LogPrint(MSG_SET, "VERBOSE = CMD:%s OUT:%s SET:%s\n", OnOff(mask, MSG_CMD), OnOff(mask, MSG_OUT),
                        OnOff(mask, MSG_SET));
    }
    return true;
}

bool CmdFlog(int argc, ArgVector& argv, Value&) {
    OutputState& out = Output();
    if (argv[1][0] == '?') {
        return LogPrint(MSG_OUT, "\n") && LogPrint(MSG_OUT, " FLOG Filename [CMD|OUT|SET:ON|OFF]\n") &&
               LogPrint(MSG_OUT, " FLOG log.txt CMD:OFF OUT:ON\n") && LogPrint(MSG_OUT, " FLOG log.txt SET:OFF\n") &&
               LogPrint(MSG_OUT, "\n") && LogPrint(MSG_OUT, " Writes to Filename one or more of the following:\n") &&
               LogPrint(MSG_OUT, "      CMD - output from command-line and prompts\n") &&
               LogPrint(MSG_OUT, "      OUT - any general output or output from PRINT command\n") &&
               LogPrint(MSG_OUT, "      SET - output generated from the SET command\n\n") &&
               LogPrint(MSG_OUT, " If Filename already exists, output is appended to file.\n") &&
               LogPrint(MSG_OUT, " To stop file logging, set the filename to NUL.\n");
    }
    if (argc >= 2 && strcasecmp(argv[1], "NUL") == 0) {
        if (!out.logFile) return LogPrint(MSG_ERR, "ERROR: FLOG NUL can only be used after file logging is started.\n");
        std::fclose(out.logFile);
        out.logFile = nullptr;
        LogPrint(MSG_ALL, "FLOG stopped file logging.\n");
        return true;
    }
    // Check every channel word before anything changes.
    int mask = out.logMask;
    for (int i = 2; i < argc; ++i)
        if (!ApplyVerboseWord(argv[i], mask)) return LogPrint(MSG_ERR, "ERROR: \"%s\" is unknown.", argv[i]);
    out.logMask = mask;
    if (argc == 1 || !ScriptRunning()) {
        if (!LogPrint(MSG_SET, "FLOG VERBOSE = CMD:%s OUT:%s SET:%s\n", OnOff(mask, MSG_CMD), OnOff(mask, MSG_OUT),
                      OnOff(mask, MSG_SET)))
            return false;
    }
    if (argc < 2) return true;

    char name[kValueTextSize];
    std::snprintf(name, sizeof name, "%s", argv[1]);
    Value value;
    if (ExpressionHook evaluate = GetExpressionHook(); evaluate && evaluate(argv[1], value)) {
        if (value.isText)
            std::snprintf(name, sizeof name, "%s", value.text);
        else
            std::snprintf(name, sizeof name, "%u", value.number);
    }
    if (out.logFile) {
        std::fclose(out.logFile);
        out.logFile = nullptr;
    }
    out.logFile = platform::OpenFile(name, "a");  // a FIFO or device is refused, never waited on
    if (!out.logFile)
        return LogPrint(MSG_ERR, "ERROR: Could not open file '%s' for writing: %s.\n", name,
                        platform::FileErrorReason(name, true).c_str());
    out.logName = name;
    return true;
}

bool CmdHalt(int argc, ArgVector& argv, Value& result) {
    OutputState& out = Output();
    if (argv[1][0] == '?') {
        return LogPrint(MSG_OUT, "\n") && LogPrint(MSG_OUT, " H [Lines]\n") && LogPrint(MSG_OUT, "\n") &&
               LogPrint(MSG_OUT, " Set halt lines.\n") &&
               LogPrint(MSG_OUT, " Lines - The number of lines to display before pausing.\n") &&
               LogPrint(MSG_OUT, "         Set lines to 0 to never pause display.\n");
    }
    if (argc == 2) {
        result.SetNumber(static_cast<uint32_t>(out.haltLines));
        uint32_t lines = 0;
        if (!ReadNumberArg(argv[1], lines, 10)) return LogPrint(MSG_ERR, "ERROR: Invalid argument.\n");
        out.haltLines = static_cast<int>(lines);
    }
    return LogPrint(MSG_SET, "Current Halt setting: %d lines\n", out.haltLines);
}

}  // namespace console
