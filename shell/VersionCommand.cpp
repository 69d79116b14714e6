#include "shell/VersionCommand.h"

#include "console/Log.h"
#include "shell/Usage.h"

namespace shell {

bool CmdVer(int argc, ArgVector& argv, Value&) {
    if (argc > 1 && argv[1][0] == '?') {
        LogPrint(MSG_OUT, "\n");
        LogPrint(MSG_OUT, " VER\n");
        LogPrint(MSG_OUT, "\n");
        LogPrint(MSG_OUT, " Shows build version information.\n");
        return true;
    }
    char banner[256];
    BannerText(banner, sizeof banner);
    LogPrint(MSG_OUT, "%s", banner);
    return true;
}

}  // namespace shell
