#include "shell/VersionCommand.h"

#include "console/Log.h"
#include "hcl/Version.h"

namespace shell {

namespace {
constexpr const char* kProgramName = "VORN";
constexpr const char* kDescription = "test utility";
constexpr const char* kRevision = " $Revision: 69 $";
}  // namespace

bool CmdVer(int argc, ArgVector& argv, Value&) {
    if (argc > 1 && argv[1][0] == '?') {
        LogPrint(MSG_OUT, "\n");
        LogPrint(MSG_OUT, " VER\n");
        LogPrint(MSG_OUT, "\n");
        LogPrint(MSG_OUT, " Shows build version information.\n");
        return true;
    }
    char banner[256];
    seGetVersionText(kProgramName, kDescription, kRevision, banner, sizeof banner);
    LogPrint(MSG_OUT, "%s", banner);
    return true;
}

}  // namespace shell
