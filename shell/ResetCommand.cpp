// RESET: shows and resets the adapter transport, optionally on another board.
#include <cerrno>
#include <string>

#include "console/Log.h"
#include "hcl/Acquire.h"
#include "shell/HclCommands.h"
#include "hcl/HclData.h"
#include "platform/Environment.h"

namespace shell {

namespace {

const char* const kHelp[] = {
    "\n", " RESET\n", " RESET USB\n", " RESET USB Number (0 to 7)\n", "\n",
    " Shows and resets the adapter transport layer.\n", " Adapters other than USB are not supported yet.\n", "\n",
};

// A decimal number (an optional sign and at most nine digits); false for anything else.
bool ReadDecimal(const char* text, int* value) {
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // Refuses an empty word and a lone sign.
    if (!*p) return false;
    long v = 0;
    int digits = 0;
    for (; *p; ++p) {
        // Nine digits reach at most 999999999, which fits an int, so the cast below can't
        // overflow; a tenth digit is refused.
        if (*p < '0' || *p > '9' || ++digits > 9) return false;
        v = v * 10 + (*p - '0');
    }
    *value = static_cast<int>(negative ? -v : v);
    return true;
}

}  // namespace

// Takes the current board from KQ9BOARD, stores a newly chosen number there, then clears the
// acquisition and acquires again. Without a number KQ9BOARD stays as it is.
bool CmdReset(int argc, ArgVector& argv, Value&) {
    if (argc > 1 && argv[1][0] == '?') {
        for (const char* line : kHelp) LogPrint(MSG_OUT, "%s", line);
        return true;
    }
    if (argc > 3) return LogPrint(MSG_ERR, "ERROR: Wrong number of arguments.\n");

    char board = '0';
    if (auto value = platform::GetEnv("KQ9BOARD")) {
        // Only the first character counts: 5 is accepted, while 9 or an empty value brings the
        // warning and leaves board 0.
        char first = value->empty() ? '\0' : (*value)[0];
        if (first >= '0' && first <= '7') {
            board = first;
        } else {
            LogPrint(MSG_OUT, " Invalid board number set by KQ9BOARD=%s \n", value->c_str());
            LogPrint(MSG_OUT, " Assume board number 0\n");
        }
    }
    LogPrint(MSG_OUT,
             (seHclData.Flags & sefADAPTER_USB) ? " USB Transport Layer, Current board number is %c\n"
                                                : " PCI Transport Layer, Current board number is %c\n",
             board);
    // There is no line end here, so the outcome printed later finishes this line.
    LogPrint(MSG_OUT, " Resetting the Transport layer...");

    // Naming the current board skips the parsing and the change of KQ9BOARD, but the reset below
    // still happens.
    if (argc == 3 && argv[2][0] != board) {
        int number = 0;
        if (!ReadDecimal(argv[2], &number)) {
            LogPrint(MSG_OUT, "ERROR: Invalid/missing argument.\n");
            return false;
        }
        if (number < 0 || number > 7) {
            LogPrint(MSG_OUT, " failed. %d is an invalid board number\n", number);
            return false;
        }
        int error = 0;
        if (!platform::SetEnv("KQ9BOARD", std::to_string(number), &error)) {
            LogPrint(MSG_OUT, "  SetEnvironmentVariable Error %x\n", static_cast<unsigned>(error));
            return false;
        }
        // The range check above keeps this a single digit: 5 gives '5'.
        board = static_cast<char>('0' + number);
    }

    // The old acquisition is cleared first. If acquiring then fails, KQ9BOARD still keeps the new
    // number.
    seClearAcquired();
    if (!seAcquireController()) {
        LogPrint(MSG_OUT, " failed\n");
        return false;
    }
    LogPrint(MSG_OUT, " done. Current board number is %c\n", board);
    return true;
}

}  // namespace shell
