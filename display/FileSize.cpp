/*
 * Answers FSIZE by measuring the named file and returning its length as a number in units of 1, 2
 * or 4 bytes, or by printing an error line when the words or the file will not do.
 */
#include <cstdint>
#include <iterator>
#include <string>

#include "console/Log.h"
#include "display/FileArgs.h"
#include "display/FileCommands.h"
#include "value/Value.h"
#include "platform/Files.h"

namespace display {

bool CmdFileSize(int argc, ArgVector& argv, Value& result) {
    const FileCommandWord word = SplitFileCommandWord(argv[0]);
    if (argc > 1 && argv[1][0] == '?') {
        static const char* const kText[] = {
            "\n",
            " %*.*s[8|16|32] filename\n\n",
            " $var = %*.*s file.txt\n",
            " $var = %*.*s file.bin\n",
            " Gets the file size in 8-bit, 16-bit, or 32-bit units.\n",
            " 8|16|32     - Unit size (8-bit|16-bit|32-bit). If the number is missing, this\n",
            "               command will default to 8 bit.\n",
            " $var        - Contains the requested file size.\n",
        };
        return PrintFileHelp(kText, std::size(kText), word.letters);
    }
    if (argc < 2) return LogPrint(MSG_ERR, "ERROR: Not enough arguments.\n");
    if (argc > 2) return LogPrint(MSG_ERR, "ERROR: Too many arguments.\n");
    // The unit suffix is checked after the argument count, so a command wrong in both ways reports
    // the count.
    if (!word.valid) return BadCommand(argv);
    const uint32_t unit = word.unitBytes;
    const std::string name = EvaluateName(argv[1], true);
    uint64_t size = 0;
    // A file this user may not read counts as one that cannot be opened.
    if (!platform::CanReadFile(name) || !platform::GetFileSize(name, &size))
        return LogPrint(MSG_ERR, "ERROR: Could not open file '%s' to determine file size: %s.\n", name.c_str(),
                        platform::FileErrorReason(name).c_str());
    // The division drops a partial unit: 10 bytes are 2 units of 32 bits.
    const uint64_t units = size / unit;
    // The result holds 32 bits, so larger counts are capped instead of wrapping. A 4 GiB file is
    // 4294967296 bytes and gives FFFFFFFF, while in 16-bit units its 2147483648 fits.
    result.SetNumber(units > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(units));
    return true;
}

}  // namespace display
