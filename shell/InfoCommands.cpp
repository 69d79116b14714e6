#include "shell/InfoCommands.h"

#include <cstring>
#include <vector>

#include "chipdef/ChipDef.h"
#include "console/Log.h"

namespace shell {

bool CmdMode(int, ArgVector&, Value&) {
    return LogPrint(MSG_OUT, "\n") && LogPrint(MSG_OUT, "%s", chipdef::TheChipDef().GetSummary(" "));
}

bool CmdDiagnose(int argc, ArgVector& argv, Value&) {
    if (argc > 1 && argv[1][0] == '?')
        return LogPrint(MSG_OUT, "\n") && LogPrint(MSG_OUT, " %s\n\n", argv[0]) &&
               LogPrint(MSG_OUT, " Check settings against chip rules.\n");
    if (argc > 1) return LogPrint(MSG_ERR, "ERROR: This command doesn't support any arguments.\n");

    std::vector<char> text(kErrDiagnoseSize, '\0');
    const int size = static_cast<int>(text.size());
    ChipDef& chip = chipdef::TheChipDef();
    int length = chip.GetErrorText(text.data(), size);
    if (length < 0) length = 0;
    if (length > size - 1) length = size - 1;
    text[static_cast<std::size_t>(length)] = '\0';
    if (size - length > 1) {
        int more = chip.Diagnose(text.data() + length, size - length);
        if (more > 0) length += more < size - length ? more : size - length - 1;
    }
    text[static_cast<std::size_t>(length)] = '\0';
    if (text[0] == '\0') return LogPrint(MSG_OUT, "No problems detected.\n");
    return LogPrint(MSG_OUT, "%s", text.data());
}

}  // namespace shell
