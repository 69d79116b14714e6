#include "shell/TimingCommands.h"

#include "console/Log.h"
#include "hcl/Timing.h"
#include "value/Helper.h"

namespace shell {

namespace {

struct Wait {
    const char* const* help;
    // Must match the length of `help`, which arrives as a bare pointer.
    int helpLines;
    // A format string whose one "%s" receives the refused word.
    const char* invalid;
    void (*wait)(uint32_t);
};

bool RunWait(const Wait& w, int argc, ArgVector& argv) {
    if (argc > 1 && argv[1][0] == '?') {
        for (int i = 0; i < w.helpLines; ++i) LogPrint(MSG_OUT, "%s", w.help[i]);
        return true;
    }
    if (argc != 2) return LogPrint(MSG_ERR, "ERROR: Invalid/missing argument.\n");
    uint32_t time = 0;
    if (!ReadNumberArg(argv[1], time, 10)) return LogPrint(MSG_ERR, w.invalid, argv[1]);
    w.wait(time);
    return true;
}

const char* const kDelayHelp[] = {
    "\n",
    " DELAY time\n\n",
    " Delay for a given number of microseconds.\n",
    " time - Delay time in microseconds (decimal).\n",
};
const char* const kSleepHelp[] = {
    "\n",
    " SLEEP time\n\n",
    " Sleep for a given number of milliseconds.\n",
    " time - Sleep time in milliseconds (decimal).\n",
};

}  // namespace

bool CmdDelay(int argc, ArgVector& argv, Value&) {
    static const Wait w{kDelayHelp, 4, "ERROR: '%s' isn't a valid delay time.\n", seDelayMicroseconds};
    return RunWait(w, argc, argv);
}

bool CmdSleep(int argc, ArgVector& argv, Value&) {
    static const Wait w{kSleepHelp, 4, "ERROR: '%s' isn't a valid sleep time.\n", seSleepMs};
    return RunWait(w, argc, argv);
}

}  // namespace shell
