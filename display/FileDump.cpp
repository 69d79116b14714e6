// FDUMP as a pipeline: parse the words and check them all (DumpPlan), take
// the block buffer, open the sink, report the transfer, then read the
// source into the sink and close it.
#include <iterator>
#include <string>

#include "console/Log.h"
#include "display/CommandStatus.h"
#include "display/DumpPlan.h"
#include "display/DumpSink.h"
#include "display/DumpSource.h"
#include "display/FileArgs.h"
#include "display/FileCommands.h"

namespace display {

namespace {

// The %*.*s fields take a width, a precision and a string, which lets the usage lines show the
// command word as the user typed it. The examples further down spell FDUMP out as fixed text. The
// caller passes the line count with std::size, so a line can be added or removed here alone.
const char* const kDumpHelp[] = {
    "\n",
    " %*.*s[8|16|32] Filename Area Start [End|Len] [Options..]\n",
    " %*.*s8  memory.bin MEM 0 L10000             ' Dumps display memory\n",
    " %*.*s fifodump.bin REG 123 L1 N=16t D=10    ' Dumps FIFO from REG[123]\n",
    "\n",
    " Writes register or memory contents to file.\n",
    " 8|16|32     - Unit size (8|16|32-bit). If not given, default to 8 bit.\n",
    " Filename    - File to store binary register/memory dump. PPM|PGM output OK.\n",
    "               Select filename NUL to avoid writing to file (just read data).\n",
    "               If Filename already exists, file is overwritten.\n",
    " Area        - Specifies area of memory to dump.\n",
    "               MEM - Specifies a display memory binary dump.\n",
    "               REG - Specifies a register binary dump.\n",
    " Start       - The starting address to read data from (hex).\n",
    " End|Len     - The end address to read data from (hex). If this begins with 'L'\n",
    "               then the number that follows is a length, example 'L8' (Len=8).\n",
    " Options     - Additional options:\n",
    "               A=ON     - Append to file (def=OFF).\n",
    "               B=OFF    - Burst mode ON|OFF (def=ON).\n",
    "               N=nTimes - Number of times to repeat writing data (dec).\n",
    "               D=usec   - Delay in microseconds between reads (dec).\n",
    "               W=pixels - Width. Required if file=PPM|PGM (dec).\n",
    "               H=lines  - Height. Required if file=PPM|PGM (dec).\n",
    "               F=format - Data format. Required if file=PPM|PGM.\n",
    "                           [0] RGB 888                 [2] 8-bit Mono\n",
    "                           [1] RGB 565                 [6] RGB 332\n",
    " Examples:\n",
    "   FDUMP8  memory.bin MEM 0 L10000 A=ON      ' Dump display memory\n",
    "   FDUMP fifodump.bin REG 123 L1 N=16t D=10  ' Dump FIFO from REG[123]\n",
    "   FDUMP8  system.bin REG 1000 1FFF          ' Dump register block\n",
    "   FDUMP16 system.bin SYS 50000 60000        ' Dump system memory\n",
    "   FDUMP a.ppm MEM 0 L25800 w=320 h=240 f=1  ' Dump 320x240 image as PPM image\n",
    " Notes:\n",
    "   1. The arguments after FDUMP must be filename, area, start addr, end/length\n",
    "      (in that order). Optional arguments can follow any sequence.\n",
    "   2. To save as PPM/PGM image, user must specify W/H/F, use PPM/PGM filename,\n",
    "      and enable burst mode. W and H are used to create the image file header.\n",
    "      F is used to determine how to convert the data read from memory into a\n",
    "      format required by the file. Data is stored to file as 24bpp color for\n",
    "      PPM or 8bpp grayscale for PGM.\n",
};

// Start and length are printed in hex. The length counts units, not bytes, and the unit is shown
// in bits, so a unit of 2 bytes prints as 16 bits.
void PrintSource(const DumpPlan& plan) {
    const char* name = plan.name.c_str();
    const unsigned long delay = plan.delay, start = plan.start, length = static_cast<unsigned long>(plan.units);
    const unsigned long times = plan.times;
    const int bits = static_cast<int>(plan.unit * 8);
    // The three areas have their own format strings, and the argument list of each must match its
    // string. The register line carries no delay, so its arguments begin with the name and the
    // start.
    if (plan.area == FileArea::Mem)
        LogPrint(MSG_OUT, "Memory->%s  Delay=%luus Start=%05lXh Len=%05lXh Data=%d bits\nnTimes=%lu\n", name, delay,
                 start, length, bits, times);
    else if (plan.area == FileArea::Reg)
        LogPrint(MSG_OUT, "Register->%s  Start=%05lXh Len=%05lXh Data=%d bits\nnTimes=%lu\n", name, start, length,
                 bits, times);
    else
        LogPrint(MSG_OUT, "System->%s  Delay=%luus Start=%05lXh Len=%05lXh Data=%d bits\nnTimes=%lu\n", name, delay,
                 start, length, bits, times);
}

// Runs a checked plan and returns its final status, where anything but zero ends the command
// early.
uint32_t Dump(const DumpPlan& plan) {
    DumpSource source(plan);
    // The source gets its buffer before the sink exists, so a shortage of memory is returned
    // before Open has touched the output file.
    if (!source.Prepare()) return CS_NO_MEMORY;
    DumpSink sink(plan);
    // Open gives zero on success. The transfer is reported only after that, so a file that cannot
    // be opened prints no "Memory->" line first.
    if (const uint32_t status = sink.Open()) return status;
    PrintSource(plan);
    // Run is evaluated before Close is entered, so all reading is over when the sink closes. Close
    // is called even when Run failed; it receives that status and has the last word on the result.
    return sink.Close(source.Run(sink));
}

}  // namespace

// Help is answered before any parsing, so "FDUMP ?" needs no file name or area. Only the letters
// of the command word are used for it.
bool CmdFileDump(int argc, ArgVector& argv, Value&) {
    if (argc > 1 && argv[1][0] == '?')
        return PrintFileHelp(kDumpHelp, std::size(kDumpHelp), SplitFileCommandWord(argv[0]).letters);
    DumpPlan plan;
    std::string bad;
    // When parsing fails, Dump is skipped and bad keeps whatever ParseDump put there for the
    // message.
    uint32_t status = ParseDump(argc, argv, plan, bad);
    if (status == CS_OK) {
        status = Dump(plan);
        bad = plan.name;  // a file that could not be opened or written is named, with the reason
    }
    return FinishCommand(status, bad.c_str());
}

}  // namespace display
