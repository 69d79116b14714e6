/*
 * Runs two console commands: one copies display memory, registers or host memory to a file, the
 * other stores a file's size in its result value. The dump keeps a fixed order: parse and check
 * the arguments, allocate the block buffer, open the output, read until done or until the status
 * is no longer CS_OK, then commit or roll back. Its data passes through a DumpSink, so the unit
 * loops needn't know whether the bytes end in a raw file, a picture or nowhere.
 */
#include "display/FileCommands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "chipdef/ChipDef.h"
#include "console/Keyboard.h"
#include "console/Log.h"
#include "console/OutputState.h"
#include "display/AviWin.h"
#include "display/CommandStatus.h"
#include "display/Conv.h"
#include "display/DisplayMemory.h"
#include "display/FileArgs.h"
#include "display/ImageFile.h"
#include "display/Progress.h"
#include "hcl/Hcl.h"
#include "hcl/Timing.h"
#include "value/Helper.h"
#include "lang/HostMemory.h"
#include "value/Value.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/ReplacingFile.h"

namespace display {

namespace {

// ---- shared pieces ------------------------------------------------------------

bool WantsHelp(int argc, const ArgVector& argv) { return argc > 1 && argv[1][0] == '?'; }

// Waits `us` microseconds when set.
void Delay(uint32_t us) {
    if (us) seDelayMicroseconds(us);
}


// A zero-filled buffer, 2- and 4-byte units aligned; null above the cap.
struct Buffer {
    std::unique_ptr<uint32_t[]> words;
    uint64_t size = 0;
    bool Allocate(uint64_t bytes) {
        // Tested before any member changes, so a refused size leaves the buffer as it was.
        if (bytes > kMaxImageBytes) return false;
        size = bytes;
        // Rounds up to whole words and adds a spare one: 10 bytes give (10 + 3) / 4 + 1 = 4 words,
        // and even 0 bytes give a real array. With nothrow, a lack of memory shows as null, which
        // the return tests.
        words.reset(new (std::nothrow) uint32_t[(bytes + 3) / 4 + 1]());
        return words != nullptr;
    }
    // Null until Allocate has succeeded.
    uint8_t* data() { return reinterpret_cast<uint8_t*>(words.get()); }
};

// ---- FDUMP ----------------------------------------------------------------------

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

using Area = FileArea;

enum class Picture { None, Ppm, Pgm, Png };

// Where dumped units go: a raw file, a picture written after each
// repetition, or nowhere (NUL).
class DumpSink {
public:
    // The stream is borrowed: the sink doesn't close it, and null is allowed. display/DumpSink.h
    // declares another class of this name in the enclosing namespace, so including that header
    // here would make the name ambiguous in CmdFileDump.
    DumpSink(FILE* file, Picture picture, const std::string& name, int format, uint32_t width, uint32_t height)
        : file_(file), picture_(picture), name_(name), format_(format), width_(width), height_(height) {}

    // One unit, least significant byte first.
    bool PutUnit(uint32_t value, uint32_t unit) {
        uint8_t bytes[4];
        // `unit` may be at most 4, the size of the array. Shifting makes the order independent of
        // the host: 0x1234 with unit 2 is stored as 34, then 12.
        for (uint32_t i = 0; i < unit; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
        return Put(bytes, unit);
    }
    bool Put(const uint8_t* data, uint64_t bytes) {
        if (picture_ != Picture::None) {
            // Nothing is written yet, so a picture's write errors come out of EndRepetition and
            // not out of this call.
            pending_.insert(pending_.end(), data, data + bytes);
            return true;
        }
        // Dropped data counts as written, so a dump to NUL still carries out its reads and delays.
        if (!file_) return true;
        return std::fwrite(data, 1, bytes, file_) == bytes;
    }
    // Writes the collected data as the picture (a picture is made anew each time).
    bool EndRepetition() {
        // Raw bytes have already gone to the stream, so a repetition needs no closing step.
        if (picture_ == Picture::None) return true;
        const bool ok = WritePicture(pending_.data(), pending_.size());
        // Emptied after a failure too; otherwise the next repetition's units would be added behind
        // the old ones.
        pending_.clear();
        return ok;
    }
    // The picture goes into a temporary file that replaces the old one only
    // when complete. A failure is told with the file's name and the reason.
    bool WritePicture(const uint8_t* data, uint64_t bytes) {
        platform::ReplacingFile file;
        std::string why;
        if (!file.Create(name_, why)) return CannotWrite(why);
        int error = IFE_OK;
        const std::size_t size = static_cast<std::size_t>(bytes);
        const std::string& temporary = file.temporaryPath();
        // A value left by an earlier call would be reported as this picture's error, so errno
        // starts at 0. If it is still 0 after a failure, the message takes its reason from the
        // writer's own error code.
        errno = 0;
        if (picture_ == Picture::Ppm) error = writePpm(temporary, data, size, format_, width_, height_);
        if (picture_ == Picture::Pgm) error = writePgm(temporary, data, size, format_, width_, height_);
        if (picture_ == Picture::Png) error = writePng(temporary, data, size, format_, width_, height_);
        if (error != IFE_OK) return CannotWrite(errno ? std::strerror(errno) : ImageFileErrorName(error));
        // CannotWrite returns false in every case, so the result is true only when Commit
        // succeeded.
        return file.Commit(why) || CannotWrite(why);
    }
    bool IsPicture() const { return picture_ != Picture::None; }

private:
    bool CannotWrite(const std::string& why) const {
        LogPrint(MSG_ERR, "ERROR: Could not write '%s': %s.\n", name_.c_str(), why.c_str());
        return false;
    }

    FILE* file_;
    Picture picture_;
    std::string name_;
    int format_;
    uint32_t width_, height_;
    // The units of the current repetition; stays empty for raw output and for pictures written
    // straight from a block.
    std::vector<uint8_t> pending_;
};

// The empty default is for statuses that need no word or name, such as CS_REPORTED, whose message
// has been printed before the call.
bool Finish(uint32_t status, const char* argument = "") { return FinishCommand(status, argument); }

// The HCL has no 32-bit register accesses: registers are 16 bits wide.
bool RefuseRegister32() {
    LogPrint(MSG_ERR, "ERROR: 32-bit units are not supported for REG (registers are 16 bits wide).\n");
    return Finish(CS_REPORTED);
}

}  // namespace

bool CmdFileDump(int argc, ArgVector& argv, Value&) {
    // Split before the help test because the help page shows the letters as typed. A bad suffix is
    // judged later, so it doesn't keep the help from being printed.
    const FileCommandWord word = SplitFileCommandWord(argv[0]);
    if (WantsHelp(argc, argv)) return PrintFileHelp(kDumpHelp, std::size(kDumpHelp), word.letters);
    // argc counts the command word as well, so 5 means file, area, start and one more word, which
    // may be a length or already an option.
    if (argc < 5) return LogPrint(MSG_ERR, "ERROR: FDUMP requires a minimum of four arguments.\n");
    if (!word.valid) return BadCommand(argv);
    const uint32_t unit = word.unitBytes;
    uint32_t start = 0;
    if (!ReadFileStart(argv[3], start)) return BadStart(argv[3]);
    // One unit is the default when no End|Len is given, so FDUMP16 with only options after the
    // start reads 2 bytes per repetition.
    uint64_t length = unit;
    int firstOption = 4;
    // Decides by the place of the separator: N=4 is an option, while L100 or 1FFF is read as the
    // length or end.
    if (!LooksLikeOption(argv[4])) {
        // A length without one whole unit would dump nothing.
        if (!ReadEndOrLengthArg(argv[4], unit, start, unit, length) || length < unit) return BadEnd(argv[4]);
        firstOption = 5;
    }

    bool append = false, burst = true;
    uint32_t times = 1, delay = 0, width = 0, height = 0;
    // Stays negative until F= is read, which is how the picture check notices that the format is
    // missing.
    int format = -1;
    // Options may come in any order, and a repeated one overwrites the earlier value: N=2 N=5
    // repeats 5 times.
    for (int i = firstOption; i < argc; ++i) {
        std::string key;
        const char* value = nullptr;
        // A word without a separator makes `ok` false, so it falls through every test to the last
        // else. Unknown keys end there too, and both are refused with the word itself.
        bool ok = SplitOption(argv[i], key, value);
        uint32_t number = 0;
        if (ok && key == "A") ok = ReadOnOff(value, append);
        else if (ok && key == "B") ok = ReadOnOff(value, burst);
        else if (ok && key == "N") ok = ReadDecimal(value, times, true);
        else if (ok && key == "D") ok = ReadDecimal(value, delay, true);
        else if (ok && key == "W") ok = ReadDecimal(value, width, true);
        else if (ok && key == "H") ok = ReadDecimal(value, height, true);
        else if (ok && key == "F") {
            // Zero is a valid format, so it isn't refused here as it is for W and H. The accepted
            // number is then translated, and later code works with the translated pixel format,
            // not with the number typed.
            ok = ReadDecimal(value, number, false) && (number == 0 || number == 1 || number == 2 || number == 6);
            if (ok) format = WindowFormatToPixelFormat(number);
        } else
            ok = false;
        if (!ok) return Finish(CS_INVALID_ENTRY, argv[i]);
    }

    // Every argument is checked before the file is opened (and so truncated).
    const bool toNowhere = EqualNoCase(argv[1], "NUL");
    // NUL is recognised from the word as typed, before any evaluation. For other words a numeric
    // result becomes hexadecimal text, so a value of 26 names the file 1A.
    const std::string name = toNowhere ? std::string(argv[1]) : EvaluateName(argv[1], false);
    Picture picture = Picture::None;
    if (!toNowhere) {
        std::string ext = FileExtension(name);
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        picture = ext == ".PPM" ? Picture::Ppm : ext == ".PGM" ? Picture::Pgm : ext == ".PNG" ? Picture::Png
                                                                                                : Picture::None;
    }
    if (picture != Picture::None) {
        // 0 can only mean that W or H was not given, because the options refuse a typed 0.
        if (!width || !height || format < 0) {
            LogPrint(MSG_ERR, "ERROR: Width, height and format must be specified for PPM/PGM file.\n");
            return Finish(CS_REPORTED);
        }
        // The unit loop for MEM doesn't call EndRepetition, so a picture collected there would
        // never reach the disk. This check keeps pictures off that path.
        if (!burst) {
            LogPrint(MSG_ERR, "ERROR: Burst mode must be enabled for PPM/PGM file.\n");
            return Finish(CS_REPORTED);
        }
    }
    const Area area = AreaOf(argv[2], false);
    // With the layer words switched off, MAIN and PIP come back as None and are refused like any
    // unknown word.
    if (area == Area::None) return Finish(CS_INVALID_ENTRY, argv[2]);
    if (area == Area::Reg && unit == 4) return RefuseRegister32();
    // An end address near 4 GiB gives more units than 32 bits count: keep
    // them all (a burst then needs more memory than is allowed).
    const uint64_t units = length / unit;
    // A part of a unit at the end is left out: length 7 with unit 2 gives 3 units and 6 bytes.
    const uint64_t bytes = units * unit;
    // The whole range is tested once here; the read loop further down makes no check of its own.
    if (area == Area::Sys && !lang::HostMemoryContains(start, bytes)) {
        LogPrint(MSG_ERR, "ERROR: %s\n", lang::kHostMemoryRangeMessage);
        return Finish(CS_REPORTED);
    }
    // One picture from each read: it must hold the whole W x H image.
    const bool registerBlock = area == Area::Reg && burst && units == 1 && delay == 0;
    // The HCL stops VORN on an odd index for these register reads.
    if (area == Area::Reg && (start & 1) && (unit == 2 || (registerBlock && unit == 1))) {
        // A single byte may be read at an odd index as long as it isn't part of a block. REG 123
        // L1 D=10 with 8-bit units therefore passes, because the delay rules out a block; without
        // D=10, and with burst on, it is refused.
        LogPrint(MSG_ERR, "ERROR: Register index %lXh is odd; %s need an even index.\n",
                 static_cast<unsigned long>(start),
                 unit == 2 ? "16-bit register reads" : "register block reads (B=OFF reads single bytes)");
        return Finish(CS_REPORTED);
    }
    if (picture != Picture::None) {
        const uint64_t need = PixelFormatImageSize(format, width, height);
        // In a register block the repetitions together make the picture, so they count: N=76800
        // with unit 2 has 153600 bytes, enough for 320 x 240 pixels of 2 bytes. Elsewhere each
        // repetition must fill a picture alone.
        const uint64_t have = registerBlock ? static_cast<uint64_t>(times) * unit : bytes;
        if (have < need) {
            LogPrint(MSG_ERR, "ERROR: %lXh bytes are too few for a %ux%u picture in format %s (%lXh bytes).\n",
                     static_cast<unsigned long>(have), width, height, PixelFormatName(format),
                     static_cast<unsigned long>(need));
            return Finish(CS_REPORTED);
        }
    }
    Buffer buffer;
    // Both allocations come before the output is opened, so a lack of memory leaves an existing
    // file untouched. At most one of them runs, since they belong to different areas.
    if (area == Area::Mem && burst && !buffer.Allocate(bytes)) return Finish(CS_NO_MEMORY);
    if (registerBlock && !buffer.Allocate(static_cast<uint64_t>(times) * unit)) return Finish(CS_NO_MEMORY);

    // A raw file replaces the old one only once complete; an append that
    // fails is cut back to the file's old end.
    FileCloser file;  // an append
    platform::ReplacingFile replacement;
    uint64_t appendedAt = 0;
    // Pictures create their own temporary file for each write, and NUL needs no file, so both
    // leave the two stream holders empty.
    if (!toNowhere && picture == Picture::None) {
        std::string why;
        if (append) {
            file.f = platform::OpenFile(name, "ab");
            // The old length has to be known before the sink writes, because it is the point a
            // failed append is cut back to.
            if (file.f && !platform::GetFileSize(name, &appendedAt)) appendedAt = 0;
            if (!file.f) return Finish(CS_FILE_OPEN, name.c_str());
        } else if (!replacement.Create(name, why)) {
            return Finish(CS_FILE_OPEN, name.c_str());
        }
    }
    // For a picture or NUL neither holder was opened, so the sink gets no stream.
    DumpSink sink(append ? file.f : replacement.stream(), picture, name, format, width, height);
    // The length shown counts units, not bytes: 10000h bytes in 16-bit units show as 8000h.
    const unsigned long shownLength = static_cast<unsigned long>(units);
    const int bits = static_cast<int>(unit * 8);
    uint32_t status = CS_OK;

    if (area == Area::Mem) {
        LogPrint(MSG_OUT, "Memory->%s  Delay=%luus Start=%05lXh Len=%05lXh Data=%d bits\nnTimes=%lu\n", name.c_str(),
                 static_cast<unsigned long>(delay), static_cast<unsigned long>(start), shownLength, bits,
                 static_cast<unsigned long>(times));
        for (uint32_t n = 0; n < times && status == CS_OK; ++n) {
            if (burst) {
                // A count that doesn't fit 32 bits was turned away by the cap in Allocate, so the
                // cast keeps the value.
                seBurstReadMemoryWidth(start, 8 * unit, buffer.data(), static_cast<uint32_t>(units));
                // The buffer already holds the whole picture, so it goes out directly instead of
                // through the sink's collected units. Each repetition replaces the file, and with
                // N=3 the third read is the one that stays.
                if (sink.IsPicture()) {
                    if (!sink.WritePicture(buffer.data(), bytes)) status = CS_REPORTED;
                } else if (!sink.Put(buffer.data(), bytes))
                    status = CS_FILE_WRITE;
                // In burst mode the delay follows the block once per repetition; without burst it
                // follows each unit.
                Delay(delay);
            } else {
                for (uint64_t k = 0; k < units && status == CS_OK; ++k) {
                    // The address moves in bytes: start 100h with unit 4 reads 100h, 104h, 108h.
                    // The sum is formed in 64 bits and then cut to 32.
                    if (!sink.PutUnit(seReadMemoryWidth(static_cast<uint32_t>(start + k * unit), 8 * unit), unit)) status = CS_FILE_WRITE;
                    Delay(delay);
                }
            }
        }
    } else if (area == Area::Reg) {
        LogPrint(MSG_OUT, "Register->%s  Start=%05lXh Len=%05lXh Data=%d bits\nnTimes=%lu\n", name.c_str(),
                 static_cast<unsigned long>(start), shownLength, bits, static_cast<unsigned long>(times));
        if (registerBlock) {
            // `times` is the unit count of a single read, so all repetitions arrive in one buffer
            // and are written once.
            seBurstReadRegWidth(start, 8 * unit, buffer.data(), times);
            if (sink.IsPicture()) {
                if (!sink.WritePicture(buffer.data(), buffer.size)) status = CS_REPORTED;
            } else if (!sink.Put(buffer.data(), buffer.size))
                status = CS_FILE_WRITE;
        } else {
            for (uint32_t n = 0; n < times && status == CS_OK; ++n) {
                for (uint64_t k = 0; k < units && status == CS_OK; ++k) {
                    if (!sink.PutUnit(seReadRegWidth(static_cast<uint32_t>(start + k * unit), 8 * unit), unit)) status = CS_FILE_WRITE;
                    Delay(delay);
                }
                // Here the units collected in this repetition become the picture. A repetition
                // that failed skips this, which keeps its status and avoids writing an incomplete
                // picture.
                if (status == CS_OK && !sink.EndRepetition()) status = CS_REPORTED;
            }
        }
    } else {
        LogPrint(MSG_OUT, "System->%s  Delay=%luus Start=%05lXh Len=%05lXh Data=%d bits\nnTimes=%lu\n", name.c_str(),
                 static_cast<unsigned long>(delay), static_cast<unsigned long>(start), shownLength, bits,
                 static_cast<unsigned long>(times));
        for (uint32_t n = 0; n < times && status == CS_OK; ++n) {
            for (uint64_t k = 0; k < units && status == CS_OK; ++k) {
                // Starts at 0 because the result of the read isn't tested; a read that stored
                // nothing would put zeros in the file.
                uint32_t value = 0;
                lang::HostMemoryRead(static_cast<uint32_t>(start + k * unit), static_cast<int>(unit), value);
                if (!sink.PutUnit(value, unit)) status = CS_FILE_WRITE;
                Delay(delay);
            }
            if (status == CS_OK && !sink.EndRepetition()) status = CS_REPORTED;
        }
    }
    if (replacement.stream()) {
        std::string why;
        // After a failure Commit isn't called, so the old file isn't replaced by a partial dump.
        if (status == CS_OK && !replacement.Commit(why)) status = CS_FILE_WRITE;
    } else if (file.f) {
        // Data still in the buffer can fail to be written, for example on a full disk. Flushing
        // first lets such a failure reach the truncation below while the stream is open.
        if (status == CS_OK && std::fflush(file.f) != 0) status = CS_FILE_WRITE;
        if (status != CS_OK) platform::TruncateOpenFile(file.f, appendedAt);
        const int closed = std::fclose(file.f);
        // Cleared so that FileCloser's destructor doesn't close the same stream again.
        file.f = nullptr;
        // A failed close counts as a write error, but an earlier status is kept because it names
        // the first cause.
        if (closed != 0 && status == CS_OK) status = CS_FILE_WRITE;
    }
    return Finish(status, name.c_str());
}

// ---- FSIZE ----------------------------------------------------------------------

bool CmdFileSize(int argc, ArgVector& argv, Value& result) {
    const FileCommandWord word = SplitFileCommandWord(argv[0]);
    if (WantsHelp(argc, argv)) {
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
    if (!word.valid) return BadCommand(argv);
    const uint32_t unit = word.unitBytes;
    // Numbers become decimal text here, so a value of 26 asks for the file 26, where FDUMP would
    // take 1A.
    const std::string name = EvaluateName(argv[1], true);
    uint64_t size = 0;
    // A file this user may not read counts as one that cannot be opened.
    if (!platform::CanReadFile(name) || !platform::GetFileSize(name, &size))
        return LogPrint(MSG_ERR, "ERROR: Could not open file '%s' to determine file size: %s.\n", name.c_str(),
                        platform::FileErrorReason(name).c_str());
    // Only whole units count: a 7-byte file has 3 units of 16 bits and 1 of 32 bits.
    const uint64_t units = size / unit;
    // The result holds 32 bits, so larger counts stop at FFFFFFFFh. Without the limit a 5 GiB file
    // counted in bytes would wrap and look like 1 GiB.
    result.SetNumber(units > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(units));
    return true;
}

}  // namespace display
