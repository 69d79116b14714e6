// The status names of the picture and block-transfer commands and the one way
// those commands end.
#include "display/CommandStatus.h"

#include <cerrno>
#include <cstring>

#include "console/Log.h"
#include "platform/Files.h"

namespace display {

const char* CommandStatusName(uint32_t status) {
    switch (status) {
    case CS_OK: return "No error";
    case CS_FILE_OPEN: return "File open";
    case CS_INVALID_ENTRY: return "Invalid entry";
    case CS_BAD_FORMAT: return "Unspecified/unsupported color format";
    case CS_NO_MEMORY: return "No memory";
    case CS_TEST_PATTERN: return "Test pattern";
    case CS_FILE_READ: return "File read";
    case CS_FILE_WRITE: return "File write";
    case CS_REPORTED: return "";
    default: return "Unknown error";
    }
}

namespace {
uint32_t g_lastStatus = CS_OK;
}  // namespace

uint32_t LastCommandStatus() { return g_lastStatus; }
void ClearLastCommandStatus() { g_lastStatus = CS_OK; }

// Hands on what LogPrint returns for MSG_ERR. The false that callers expect after an error rests
// on that value, here and in FinishCommand.
bool ReportFileError(const char* what, const std::string& file, bool writing) {
    return LogPrint(MSG_ERR, "ERROR: %s %s\n", what, platform::FileErrorText(file, writing).c_str());
}

bool FinishCommand(uint32_t status, const char* argument) {
    const int error = errno;  // what made a read or write fail, before anything else runs
    // Stored before the early returns, so LastCommandStatus also sees success and CS_REPORTED.
    g_lastStatus = status;
    if (status == CS_OK) return true;
    if (status == CS_REPORTED) return false;
    const bool named = argument && *argument;
    // Without a file name, the open, read and write statuses drop to the last line and print the
    // name alone, as in "ERROR: File open".
    if (status == CS_FILE_OPEN && named) return ReportFileError(CommandStatusName(status), argument);
    if ((status == CS_FILE_READ || status == CS_FILE_WRITE) && named) {
        // With errno 0 the system gave no reason, and strerror's text for 0 would not describe a
        // failure, so the reason is left out.
        if (error == 0) return LogPrint(MSG_ERR, "ERROR: %s '%s'\n", CommandStatusName(status), argument);
        return LogPrint(MSG_ERR, "ERROR: %s '%s': %s\n", CommandStatusName(status), argument, std::strerror(error));
    }
    // A missing argument prints as '', because a null pointer for %s is undefined.
    if (status == CS_INVALID_ENTRY) return LogPrint(MSG_ERR, "ERROR: %s '%s'\n", CommandStatusName(status), argument ? argument : "");
    return LogPrint(MSG_ERR, "ERROR: %s\n", CommandStatusName(status));
}

}  // namespace display
