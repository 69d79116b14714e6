#include "shell/Usage.h"

#include <cstdlib>
#include <cstring>

#include "console/Log.h"
#include "hcl/Version.h"

namespace shell {

namespace {
constexpr const char* kProgramName = "VORN";
constexpr const char* kDescription = "test utility";
constexpr const char* kRevision = " $Revision: 69 $";
}  // namespace

void BannerText(char* text, std::size_t size) { seGetVersionText(kProgramName, kDescription, kRevision, text, size); }

void PrintBanner() {
    char banner[256];
    BannerText(banner, sizeof banner);
    LogPrint(MSG_OUT, "%s\n", banner);
}

void PrintUsage() {
    static const char* const kUsage[] = {
        "\nDebugger for LCD Controller.\n",
        "\nUsage: VORN [cmd] [/?]",
        "\n",
        "\nWhere: cmd    A command which can also be typed at the VORN prompt.",
        "\n       /?     Show this usage message",
        "\n       /BREAK:list       Breakpoint list",
        "\n       /DEBUG:rwx:file   Debug logging",
        "\n       /CPU:mask         CPU affinity mask (32bit hex; 1=CPU0, 2=CPU1; default: one free CPU)",
        "\n                         Select which core(s) the program is allowed to run on.",
        "\n       /LIST, --list     List the USB bridge adapters (board, bus, port path,",
        "\n                         serial number, product) and end.",
        "\n",
    };
    for (const char* piece : kUsage) LogPrint(MSG_OUT, "%s", piece);
}

unsigned BuildNumber() {
    const char* colon = std::strchr(kRevision, ':');
    return colon ? static_cast<unsigned>(std::strtoul(colon + 1, nullptr, 10)) : 0;
}

}  // namespace shell
