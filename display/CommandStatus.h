// Status codes of the picture and block-transfer commands (SHOW, FDUMP,
// FLOAD, FSIZE, XFB, XRB), their names, and the one way they end.
#pragma once
#include <cstdint>
#include <string>

namespace display {

enum CommandStatus : uint32_t {
    CS_OK = 0,             // "No error"
    CS_FILE_OPEN = 1,      // "File open"
    CS_INVALID_ENTRY = 2,  // "Invalid entry"
    CS_BAD_FORMAT = 3,     // "Unspecified/unsupported color format"
    CS_NO_MEMORY = 4,      // "No memory"
    CS_TEST_PATTERN = 5,   // "Test pattern"
    CS_FILE_READ = 6,      // "File read"
    CS_FILE_WRITE = 7,     // "File write"
    CS_REPORTED = 0xFFFE,  // the error was already printed
};

// "No error", "File open", ...; "" for CS_REPORTED; "Unknown error" otherwise.
const char* CommandStatusName(uint32_t status);

// Ends a command: status 2 prints "ERROR: <name> '<argument>'"; the file
// statuses (open, read, write) with the file's name as `argument` print
// "ERROR: <name> '<file>': <reason>"; any other status except 0 and
// CS_REPORTED prints "ERROR: <name>", all as error output. True only for CS_OK.
bool FinishCommand(uint32_t status, const char* argument);
// The status the last FinishCommand ended with (CS_OK before any), so that a
// caller of the command (the Python module) can report it; ClearLast... sets
// it back to CS_OK.
uint32_t LastCommandStatus();
void ClearLastCommandStatus();
// Prints "ERROR: <what> '<file>': <reason>" as error output; false.
bool ReportFileError(const char* what, const std::string& file, bool writing = false);

}  // namespace display
