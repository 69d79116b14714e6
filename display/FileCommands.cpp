#include "display/FileCommands.h"

#include <algorithm>
#include <cctype>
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
#include "display/FileArgs.h"
#include "display/ImageFile.h"
#include "display/Progress.h"
#include "hcl/Hcl.h"
#include "hcl/Timing.h"
#include "lang/Helper.h"
#include "lang/HostMemory.h"
#include "lang/Value.h"
#include "platform/Console.h"
#include "platform/Files.h"

namespace {

// ---- shared pieces ------------------------------------------------------------

bool WantsHelp(int argc, const ArgVector& argv) { return argc > 1 && argv[1][0] == '?'; }

bool BadCommand(const ArgVector& argv) {
    return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid command.\n", argv[0]);
}
bool BadStart(const char* text) { return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid start address.\n", text); }
bool BadEnd(const char* text) {
    return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid end address or length.\n", text);
}

// Prints a help page; "%*.*s" in a line stands for the command word's letters.
bool PrintHelp(const char* const* lines, std::size_t count, const std::string& letters) {
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = lines[i];
        for (std::size_t at = line.find("%*.*s"); at != std::string::npos; at = line.find("%*.*s", at + letters.size()))
            line.replace(at, 5, letters);
        if (!LogPrint(MSG_OUT, "%s", line.c_str())) return false;
    }
    return true;
}

// A file name argument: evaluated as an expression when it is one (a text is
// the name, a number is written in hexadecimal, or decimal for FSIZE), else
// taken as typed.
std::string EvaluateName(const char* text, bool decimal) {
    Value value;
    if (ExpressionHook evaluate = GetExpressionHook(); evaluate && evaluate(text, value)) {
        if (value.isText) return value.text;
        char digits[16];
        std::snprintf(digits, sizeof digits, decimal ? "%u" : "%X", value.number);
        return digits;
    }
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "KEY=value" or "KEY:value": the key (upper case) and the value.
bool SplitOption(const char* word, std::string& key, const char*& value) {
    const char* sep = std::strpbrk(word, ":=");
    if (!sep || sep == word) return false;
    key = Upper(std::string(word, static_cast<std::size_t>(sep - word)));
    value = sep + 1;
    return true;
}

// A word is an option instead of End|Len when ":" or "=" is its second
// character (or its third after "LC").
bool LooksLikeOption(const char* word) {
    if (!word[0]) return false;
    if (word[1] == ':' || word[1] == '=') return true;
    return (word[0] == 'l' || word[0] == 'L') && (word[1] == 'c' || word[1] == 'C') && (word[2] == ':' || word[2] == '=');
}

bool ReadOnOff(const char* text, bool& flag) {
    if (EqualNoCase(text, "ON")) {
        flag = true;
        return true;
    }
    if (EqualNoCase(text, "OFF")) {
        flag = false;
        return true;
    }
    return false;
}

bool ReadDecimal(const char* text, uint32_t& value, bool nonZero) {
    if (!text[0] || !ReadArgNumber(text, value, 10)) return false;
    return !nonZero || value != 0;
}

// Waits `us` microseconds when set.
void Delay(uint32_t us) {
    if (us) seDelayMicroseconds(us);
}


// Blocks of 2- and 4-byte units must start at an address of their size; a
// frame or block at an odd offset is copied to an aligned buffer first.
const uint8_t* Aligned(const uint8_t* data, uint32_t units, uint32_t unit, std::vector<uint32_t>& scratch) {
    if (unit == 1 || reinterpret_cast<std::uintptr_t>(data) % unit == 0) return data;
    scratch.assign((static_cast<std::size_t>(units) * unit + 3) / 4, 0);
    std::memcpy(scratch.data(), data, static_cast<std::size_t>(units) * unit);
    return reinterpret_cast<const uint8_t*>(scratch.data());
}

// A block moves in units of 1, 2 or 4 bytes through the call of that size.
struct BurstReads {
    void (*by8)(uint32_t, uint8_t*, uint32_t);
    void (*by16)(uint32_t, uint16_t*, uint32_t);
    void (*by32)(uint32_t, uint32_t*, uint32_t);
};
struct BurstWrites {
    void (*by8)(uint32_t, const uint8_t*, uint32_t);
    void (*by16)(uint32_t, const uint16_t*, uint32_t);
    void (*by32)(uint32_t, const uint32_t*, uint32_t);
};
constexpr BurstReads kMemoryReads{seBurstReadMemory8, seBurstReadMemory16, seBurstReadMemory32};
constexpr BurstWrites kMemoryWrites{seBurstWriteMemory8, seBurstWriteMemory16, seBurstWriteMemory32};
constexpr BurstReads kRegisterReads{seBurstReadReg8, seBurstReadReg16, seBurstReadReg32};
constexpr BurstWrites kRegisterWrites{seBurstWriteReg8, seBurstWriteReg16, seBurstWriteReg32};

void BurstRead(const BurstReads& calls, uint32_t where, uint8_t* buffer, uint32_t units, uint32_t unit) {
    if (units == 0) return;
    if (unit == 2)
        calls.by16(where, reinterpret_cast<uint16_t*>(buffer), units);
    else if (unit == 4)
        calls.by32(where, reinterpret_cast<uint32_t*>(buffer), units);
    else
        calls.by8(where, buffer, units);
}

void BurstWrite(const BurstWrites& calls, uint32_t where, const uint8_t* buffer, uint32_t units, uint32_t unit) {
    if (units == 0) return;
    std::vector<uint32_t> scratch;
    buffer = Aligned(buffer, units, unit, scratch);
    if (unit == 2)
        calls.by16(where, reinterpret_cast<const uint16_t*>(buffer), units);
    else if (unit == 4)
        calls.by32(where, reinterpret_cast<const uint32_t*>(buffer), units);
    else
        calls.by8(where, buffer, units);
}

void BurstReadMemory(uint32_t address, uint8_t* buffer, uint32_t units, uint32_t unit) {
    BurstRead(kMemoryReads, address, buffer, units, unit);
}

void BurstWriteMemory(uint32_t address, const uint8_t* buffer, uint32_t units, uint32_t unit) {
    BurstWrite(kMemoryWrites, address, buffer, units, unit);
}

void BurstReadRegister(uint32_t index, uint8_t* buffer, uint32_t units, uint32_t unit) {
    BurstRead(kRegisterReads, index, buffer, units, unit);
}

void BurstWriteRegister(uint32_t index, const uint8_t* buffer, uint32_t units, uint32_t unit) {
    BurstWrite(kRegisterWrites, index, buffer, units, unit);
}

// A zero-filled buffer, 2- and 4-byte units aligned; null above the cap.
struct Buffer {
    std::unique_ptr<uint32_t[]> words;
    uint64_t size = 0;
    bool Allocate(uint64_t bytes) {
        if (bytes > kMaxImageBytes) return false;
        size = bytes;
        words.reset(new (std::nothrow) uint32_t[(bytes + 3) / 4 + 1]());
        return words != nullptr;
    }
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

enum class Area { None, Mem, Reg, Sys, Main, Pip };

Area AreaOf(const char* word, bool layers) {
    if (EqualNoCase(word, "MEM") || EqualNoCase(word, "M")) return Area::Mem;
    if (EqualNoCase(word, "REG") || EqualNoCase(word, "R")) return Area::Reg;
    if (EqualNoCase(word, "SYS") || EqualNoCase(word, "S")) return Area::Sys;
    if (layers && EqualNoCase(word, "MAIN")) return Area::Main;
    if (layers && EqualNoCase(word, "PIP")) return Area::Pip;
    return Area::None;
}

enum class Picture { None, Ppm, Pgm, Png };

// Where dumped units go: a raw file, a picture written after each
// repetition, or nowhere (NUL).
class DumpSink {
public:
    DumpSink(FILE* file, Picture picture, const std::string& name, int format, uint32_t width, uint32_t height)
        : file_(file), picture_(picture), name_(name), format_(format), width_(width), height_(height) {}

    // One unit, least significant byte first.
    bool PutUnit(uint32_t value, uint32_t unit) {
        uint8_t bytes[4];
        for (uint32_t i = 0; i < unit; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
        return Put(bytes, unit);
    }
    bool Put(const uint8_t* data, uint64_t bytes) {
        if (picture_ != Picture::None) {
            pending_.insert(pending_.end(), data, data + bytes);
            return true;
        }
        if (!file_) return true;
        return std::fwrite(data, 1, bytes, file_) == bytes;
    }
    // Writes the collected data as the picture (a picture is made anew each time).
    void EndRepetition() {
        if (picture_ == Picture::None) return;
        WritePicture(pending_.data(), pending_.size());
        pending_.clear();
    }
    void WritePicture(const uint8_t* data, uint64_t bytes) {
        int error = IFE_OK;
        const std::size_t size = static_cast<std::size_t>(bytes);
        if (picture_ == Picture::Ppm) error = writePpm(name_, data, size, format_, width_, height_);
        if (picture_ == Picture::Pgm) error = writePgm(name_, data, size, format_, width_, height_);
        if (picture_ == Picture::Png) error = writePng(name_, data, size, format_, width_, height_);
        // The dump goes on; the user is told that the picture is missing.
        if (error != IFE_OK)
            LogPrint(MSG_OUT, "WARNING: Could not write '%s': %s.\n", name_.c_str(), ImageFileErrorName(error));
    }
    bool IsPicture() const { return picture_ != Picture::None; }

private:
    FILE* file_;
    Picture picture_;
    std::string name_;
    int format_;
    uint32_t width_, height_;
    std::vector<uint8_t> pending_;
};

struct FileCloser {
    FILE* f = nullptr;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

bool Finish(uint32_t status, const char* argument = "") { return FinishCommand(status, argument); }

}  // namespace

bool CmdFileDump(int argc, ArgVector& argv, Value&) {
    const FileCommandWord word = SplitFileCommandWord(argv[0]);
    if (WantsHelp(argc, argv)) return PrintHelp(kDumpHelp, std::size(kDumpHelp), word.letters);
    if (argc < 5) return LogPrint(MSG_ERR, "ERROR: FDUMP requires a minimum of four arguments.\n");
    if (!word.valid) return BadCommand(argv);
    const uint32_t unit = word.unitBytes;
    uint32_t start = 0;
    if (!ReadFileStart(argv[3], start)) return BadStart(argv[3]);
    uint64_t length = unit;
    int firstOption = 4;
    if (!LooksLikeOption(argv[4])) {
        if (!ReadEndOrLengthArg(argv[4], unit, start, unit, length)) return BadEnd(argv[4]);
        firstOption = 5;
    }

    bool append = false, burst = true;
    uint32_t times = 1, delay = 0, width = 0, height = 0;
    int format = -1;
    for (int i = firstOption; i < argc; ++i) {
        std::string key;
        const char* value = nullptr;
        bool ok = SplitOption(argv[i], key, value);
        uint32_t number = 0;
        if (ok && key == "A") ok = ReadOnOff(value, append);
        else if (ok && key == "B") ok = ReadOnOff(value, burst);
        else if (ok && key == "N") ok = ReadDecimal(value, times, true);
        else if (ok && key == "D") ok = ReadDecimal(value, delay, true);
        else if (ok && key == "W") ok = ReadDecimal(value, width, true);
        else if (ok && key == "H") ok = ReadDecimal(value, height, true);
        else if (ok && key == "F") {
            ok = ReadDecimal(value, number, false) && (number == 0 || number == 1 || number == 2 || number == 6);
            if (ok) format = WindowFormatToPixelFormat(number);
        } else
            ok = false;
        if (!ok) return Finish(CS_INVALID_ENTRY, argv[i]);
    }

    // Every argument is checked before the file is opened (and so truncated).
    const bool toNowhere = EqualNoCase(argv[1], "NUL");
    const std::string name = toNowhere ? std::string(argv[1]) : EvaluateName(argv[1], false);
    Picture picture = Picture::None;
    if (!toNowhere) {
        const std::string ext = Upper(FileExtension(name));
        picture = ext == ".PPM" ? Picture::Ppm : ext == ".PGM" ? Picture::Pgm : ext == ".PNG" ? Picture::Png
                                                                                                : Picture::None;
    }
    if (picture != Picture::None) {
        if (!width || !height || format < 0) {
            LogPrint(MSG_ERR, "ERROR: Width, height and format must be specified for PPM/PGM file.\n");
            return Finish(CS_REPORTED);
        }
        if (!burst) {
            LogPrint(MSG_ERR, "ERROR: Burst mode must be enabled for PPM/PGM file.\n");
            return Finish(CS_REPORTED);
        }
    }
    const Area area = AreaOf(argv[2], false);
    if (area == Area::None) return Finish(CS_INVALID_ENTRY, argv[2]);
    // An end address near 4 GiB gives more units than 32 bits count: keep
    // them all (a burst then needs more memory than is allowed).
    const uint64_t units = length / unit;
    const uint64_t bytes = units * unit;
    if (area == Area::Sys && !HostMemoryContains(start, bytes)) {
        LogPrint(MSG_ERR, "ERROR: %s\n", kHostMemoryRangeMessage);
        return Finish(CS_REPORTED);
    }
    // One picture from each read: it must hold the whole W x H image.
    const bool registerBlock = area == Area::Reg && burst && units == 1 && delay == 0;
    if (picture != Picture::None) {
        const uint64_t need = PixelFormatImageSize(format, width, height);
        const uint64_t have = registerBlock ? static_cast<uint64_t>(times) * unit : bytes;
        if (have < need) {
            LogPrint(MSG_ERR, "ERROR: %lXh bytes are too few for a %ux%u picture in format %s (%lXh bytes).\n",
                     static_cast<unsigned long>(have), width, height, PixelFormatName(format),
                     static_cast<unsigned long>(need));
            return Finish(CS_REPORTED);
        }
    }
    Buffer buffer;
    if (area == Area::Mem && burst && !buffer.Allocate(bytes)) return Finish(CS_NO_MEMORY);
    if (registerBlock && !buffer.Allocate(static_cast<uint64_t>(times) * unit)) return Finish(CS_NO_MEMORY);

    FileCloser file;
    if (!toNowhere && picture == Picture::None) {
        file.f = platform::OpenFile(name, append ? "ab" : "wb");
        if (!file.f) return Finish(CS_FILE_OPEN, name.c_str());
    }
    DumpSink sink(file.f, picture, name, format, width, height);
    const unsigned long shownLength = static_cast<unsigned long>(units);
    const int bits = static_cast<int>(unit * 8);
    uint32_t status = CS_OK;

    if (area == Area::Mem) {
        LogPrint(MSG_OUT, "Memory->%s  Delay=%luus Start=%05lXh Len=%05lXh Data=%d bits\nnTimes=%lu\n", name.c_str(),
                 static_cast<unsigned long>(delay), static_cast<unsigned long>(start), shownLength, bits,
                 static_cast<unsigned long>(times));
        for (uint32_t n = 0; n < times && status == CS_OK; ++n) {
            if (burst) {
                BurstReadMemory(start, buffer.data(), static_cast<uint32_t>(units), unit);
                if (sink.IsPicture())
                    sink.WritePicture(buffer.data(), bytes);
                else if (!sink.Put(buffer.data(), bytes))
                    status = CS_FILE_WRITE;
                Delay(delay);
            } else {
                for (uint64_t k = 0; k < units && status == CS_OK; ++k) {
                    if (!sink.PutUnit(seReadMemoryWidth(static_cast<uint32_t>(start + k * unit), 8 * unit), unit)) status = CS_FILE_WRITE;
                    Delay(delay);
                }
            }
        }
    } else if (area == Area::Reg) {
        LogPrint(MSG_OUT, "Register->%s  Start=%05lXh Len=%05lXh Data=%d bits\nnTimes=%lu\n", name.c_str(),
                 static_cast<unsigned long>(start), shownLength, bits, static_cast<unsigned long>(times));
        if (registerBlock) {
            BurstReadRegister(start, buffer.data(), times, unit);
            if (sink.IsPicture())
                sink.WritePicture(buffer.data(), buffer.size);
            else if (!sink.Put(buffer.data(), buffer.size))
                status = CS_FILE_WRITE;
        } else {
            for (uint32_t n = 0; n < times && status == CS_OK; ++n) {
                for (uint64_t k = 0; k < units && status == CS_OK; ++k) {
                    if (!sink.PutUnit(seReadRegWidth(static_cast<uint32_t>(start + k * unit), 8 * unit), unit)) status = CS_FILE_WRITE;
                    Delay(delay);
                }
                sink.EndRepetition();
            }
        }
    } else {
        LogPrint(MSG_OUT, "System->%s  Delay=%luus Start=%05lXh Len=%05lXh Data=%d bits\nnTimes=%lu\n", name.c_str(),
                 static_cast<unsigned long>(delay), static_cast<unsigned long>(start), shownLength, bits,
                 static_cast<unsigned long>(times));
        for (uint32_t n = 0; n < times && status == CS_OK; ++n) {
            for (uint64_t k = 0; k < units && status == CS_OK; ++k) {
                uint32_t value = 0;
                HostMemoryRead(static_cast<uint32_t>(start + k * unit), static_cast<int>(unit), value);
                if (!sink.PutUnit(value, unit)) status = CS_FILE_WRITE;
                Delay(delay);
            }
            sink.EndRepetition();
        }
    }
    if (file.f) {
        const int closed = std::fclose(file.f);
        file.f = nullptr;
        if (closed != 0 && status == CS_OK) status = CS_FILE_WRITE;
    }
    return Finish(status, name.c_str());
}

// ---- FLOAD ----------------------------------------------------------------------

namespace {

const char* const kLoadHelp[] = {
    "\n",
    " %*.*s[8|16|32] Filename Area [Start End|Len] [Options..]\n",
    " %*.*s8  memory.bin MEM 1000 2000            ' Loads to display memory\n",
    " %*.*s8   image.bmp WIN                      ' Loads to display memory window\n",
    " %*.*s fifoload.bin REG 123 L1 N=16t D=10    ' Loads FIFO to REG[123]\n",
    "\n",
    " Reads contents of file and writes to register/memory.\n",
    " 8|16|32     - Unit size (8|16|32-bit). If not given, default to 8-bit.\n",
    " Filename    - File to read.\n",
    " Area        - Specifies area of memory to write.\n",
    "               MEM - Specifies a display memory binary write.\n",
    "               MAIN- Specifies a MAIN window binary write.\n",
    "               PIP - Specifies a PIP window binary write.\n",
    "               REG - Specifies a register binary write.\n",
    " Start       - The starting address to write data to (hex). If dot(.) is given,\n",
    "               it will use the most recent specified value.\n",
    "               Start & End|Len are required if area=MEM|REG.\n",
    " End|Len     - The end address to write data to (hex). If this begins with 'L'\n",
    "               then the number that follows is a length, example 'L8' (Len=8).\n",
    "               Use '*' to load until end-of-file.\n",
    " Options     - Additional options:\n",
    "               F=format - Format. Required if area=MEM|REG & file=BMP|PPM|AVI.\n",
    "                           [0] RGB 888                 [4] RGB 888 + LUT\n",
    "                           [1] RGB 565                 [5] RGB 565 + LUT\n",
    "                           [2] 8-bit Mono              [6] RGB 332 + LUT\n",
    "               N=nTimes - Number of UnitSize writes per file (dec, def=EOF).\n",
    "               B=OFF    - Burst mode (def=ON). Set B=ON to load multiple files.\n",
    "               D=delay  - Delay in microseconds between writes (dec).\n",
    "               O=offset - Starting byte offset in file where to load (hex).\n",
    "               T=func   - Enable TE polling and set TE pin function.\n",
    "                           [0] Disabled                [2] Line Count\n",
    "                           [1] VNDP                    [3] BitBLT Busy\n",
    "               LC=lines - TE line count (dec). Used with T=2.\n",
    "               A=ON     - Load all frames in video sequence if B=ON (def=OFF).\n",
    "               V=frames - Video sequence frame count, use if B=ON (dec, def=1).\n",
    "               P=pos    - Frame position in AVI to begin loading (dec, def=0).\n",
    "                          If P+V is greater than total AVI frames, then P=0.\n",
    "               L=loops  - Loop the video sequence (dec, def=1).\n",
    "                          Use L=0 to loop until user presses key.\n",
    "               R=fps    - Set frame rate of video sequence in frame/sec (dec).\n",
    "                          Use R=0 to just measure frame rate, no added delay.\n",
    " Examples:\n",
    "   FLOAD     file.bin MEM 1000 1FFF          ' Load RAW to memory\n",
    "   FLOAD    image.bmp MEM 0 * F=0            ' Load BMP to memory\n",
    "   FLOAD    image.bmp MAIN                   ' Load image to window\n",
    "   FLOAD    movie.avi PIP A=ON L=0 T=0       ' Loop video sequence to window\n",
    "   FLOAD vid_frame_0000.bmp PIP A=ON L=0 T=1 ' Loop video sequence to window\n",
    " Notes:\n",
    "   1. If area=MEM|REG the arguments after FLOAD must be filename, area, start,\n",
    "      end/length (in that order). Optional arguments can follow any sequence.\n",
    "   2. If area=MAIN|PIP the entire file is loaded to display memory. The window\n",
    "      width & height registers are not accessed.\n",
    "   3. To open BMP/PPM/AVI and load multiple files, burst mode must be enabled.\n",
    "      If B=OFF, open 1 file and treat as RAW (but can contain several frames).\n",
    "   4. To load multiple-file sequence (that is not AVI), the filenames must be\n",
    "      *nnnn.fff where [n=0-9] [fff=bmp|ppm|yuv|raw..], example file0000.bmp.\n",
    "   5. To enable TE polling, specify T with a value not equal to Disabled. The\n",
    "      TE register will be modified twice when the command is executed. First,\n",
    "      to set the given value, and second, to restore the original value.\n",
};

struct LoadSettings {
    uint32_t unit = 1;
    Area area = Area::None;
    uint32_t start = 0;
    bool lengthSet = false;
    uint64_t length = 0;
    bool timesSet = false;
    uint32_t times = 0;
    uint32_t delay = 0;
    int format = -1;
    uint32_t offset = 0;
    bool burst = true;
    bool all = false;
    uint32_t frames = 1;
    uint32_t position = 0;
    uint32_t loops = 1;
    int64_t rate = -1;
    int64_t teFunction = -1;
    int64_t teLines = -1;
};

// Sets the TE function for the command's duration and puts it back on every
// way out.
class TePolling {
public:
    TePolling(int64_t function, int64_t lines) {
        if (function <= 0) return;
        ChipDef& chip = TheChipDef();
        if (lines >= 0) chip.SetValue("telinecount", static_cast<uint32_t>(lines));
        saved_ = chip.GetValue("tefunc");
        chip.SetValue("tefunc", static_cast<uint32_t>(function));
        on_ = true;
    }
    ~TePolling() {
        if (on_) TheChipDef().SetValue("tefunc", saved_);
    }
    TePolling(const TePolling&) = delete;
    TePolling& operator=(const TePolling&) = delete;
    bool on() const { return on_; }
    void Wait() const {
        if (on_ && !seWaitRegSet16(0x22, 0x80, 0, 3000))
            LogPrint(MSG_ERR, "ERROR: Polling for TE status bit has reached timeout.\n");
    }

private:
    bool on_ = false;
    uint32_t saved_ = 0;
};

// Whether a waiting key ends the load. On a terminal any key does. From a
// pipe or file the waiting bytes are the next commands, so only an endless
// loop (which must end somehow) stops on them or on the end of input.
bool StopRequested(bool endless) {
    if (platform::ConsoleIsTerminal()) return KeyWaiting();
    return endless && KeyWaiting();
}

// The name of frame k of a numbered sequence "*nnnn.ext".
std::string SequenceName(const std::string& prefix, uint32_t number, const std::string& ext) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04u", number);
    return prefix + digits + ext;
}

// True when the four characters before the extension are digits; then
// `prefix` and `number` describe the sequence.
bool IsSequenceName(const std::string& name, std::string& prefix, uint32_t& number, std::string& ext) {
    ext = FileExtension(name);
    const std::size_t stem = name.size() - ext.size();
    if (stem < 4) return false;
    number = 0;
    for (std::size_t i = stem - 4; i < stem; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
        number = number * 10 + static_cast<uint32_t>(name[i] - '0');
    }
    prefix = name.substr(0, stem - 4);
    return true;
}

bool ParseLoadOption(const char* word, LoadSettings& s) {
    std::string key;
    const char* value = nullptr;
    if (!SplitOption(word, key, value)) return false;
    uint32_t number = 0;
    if (key == "A") return ReadOnOff(value, s.all);
    if (key == "B") return ReadOnOff(value, s.burst);
    if (key == "D") return ReadDecimal(value, s.delay, true);
    if (key == "F") {
        if (!ReadDecimal(value, number, false)) return false;
        s.format = WindowFormatToPixelFormat(number);
        return s.format >= 0;
    }
    if (key == "L") return ReadDecimal(value, s.loops, false);
    if (key == "N") {
        s.timesSet = ReadDecimal(value, s.times, true);
        return s.timesSet;
    }
    if (key == "O") return value[0] && ReadArgNumber(value, s.offset, 16);
    if (key == "P") return ReadDecimal(value, s.position, false);
    if (key == "R") {
        if (!ReadDecimal(value, number, false)) return false;
        s.rate = number;
        return true;
    }
    if (key == "T") {
        if (!ReadDecimal(value, number, false) || number > 3) return false;
        s.teFunction = number;
        return true;
    }
    if (key == "V") return ReadDecimal(value, s.frames, true);
    if (key == "LC") {
        if (!ReadDecimal(value, number, false) || number > 1023) return false;
        s.teLines = number;
        return true;
    }
    return false;
}

// Shows "Decoding n/total" on a terminal when loading takes a while.
ProgressLine* g_progress = nullptr;
void ShowProgress(uint32_t done, uint32_t) {
    if (g_progress) g_progress->Update(done);
}

// Reads one unit from the file, least significant byte first; false at the
// end of the file. Bytes missing after the first are 0.
bool ReadUnit(FILE* f, uint32_t unit, uint32_t& value) {
    value = 0;
    for (uint32_t i = 0; i < unit; ++i) {
        const int c = std::getc(f);
        if (c == EOF) return i > 0;
        value |= static_cast<uint32_t>(c) << (8 * i);
    }
    return true;
}


// Writes the file unit by unit from its current position: `times` blocks of
// `units` units from the start address, the whole `loops` times over (0:
// until stopped), going back to the offset after each pass. A key or the
// end of the file ends it.
template <typename WriteUnit>
void LoadUnits(FILE* f, const LoadSettings& s, uint64_t units, uint32_t loops, WriteUnit write) {
    const bool endless = loops == 0;
    bool stop = false;
    bool first = true;
    for (uint64_t loop = 0; (endless || loop < loops) && !stop; ++loop) {
        for (uint32_t n = 0; n < s.times && !stop; ++n) {
            uint32_t address = s.start;
            for (uint64_t k = 0; k < units; ++k) {
                if (!first && StopRequested(endless)) {
                    stop = true;
                    break;
                }
                first = false;
                uint32_t value = 0;
                if (!ReadUnit(f, s.unit, value)) {
                    stop = true;
                    break;
                }
                write(address, value);
                Delay(s.delay);
                address += s.unit;
            }
        }
        if (fseeko(f, static_cast<off_t>(s.offset), SEEK_SET) != 0) break;
    }
}

}  // namespace

bool CmdFileLoad(int argc, ArgVector& argv, Value&) {
    const FileCommandWord word = SplitFileCommandWord(argv[0]);
    if (WantsHelp(argc, argv)) return PrintHelp(kLoadHelp, std::size(kLoadHelp), word.letters);
    LoadSettings s;
    const Area typedArea = argc > 2 ? AreaOf(argv[2], true) : Area::None;
    const bool layer = typedArea == Area::Main || typedArea == Area::Pip;
    if (!layer) {
        if (argc < 5) return LogPrint(MSG_ERR, "ERROR: FLOAD requires a minimum of four arguments.\n");
        if (!ReadFileStart(argv[3], s.start)) return BadStart(argv[3]);
    } else if (argc < 3) {
        return LogPrint(MSG_ERR, "ERROR: FLOAD requires a minimum of two arguments.\n");
    }
    if (!word.valid) return BadCommand(argv);
    s.unit = word.unitBytes;
    int firstOption = layer ? 3 : 4;
    if (!layer && !LooksLikeOption(argv[4])) {
        const char* text = argv[4];
        if (!(text[0] == '*' && text[1] == '\0') && text[0] != '.' && text[0] != '\0') {
            if (!ReadEndOrLengthArg(text, 0, s.start, s.unit, s.length) || s.length == 0) return BadEnd(text);
            s.lengthSet = true;
        }
        firstOption = 5;
    }
    for (int i = firstOption; i < argc; ++i)
        if (!ParseLoadOption(argv[i], s)) return Finish(CS_INVALID_ENTRY, argv[i]);

    const std::string firstName = EvaluateName(argv[1], false);
    const ImageKind kind = ImageKindOf(firstName);
    const bool isPicture = kind != ImageKind::None;
    s.area = typedArea;
    if (s.area == Area::None) return Finish(CS_INVALID_ENTRY, argv[2]);
    if (!s.burst && (s.all || s.frames > 1))
        LogPrint(MSG_OUT, "WARNING: Only 1 file is opened when B=OFF. 'A=ON' or 'V=%d' are ignored.\n",
                 static_cast<int>(s.frames));
    if (!s.burst) {
        s.all = false;
        s.frames = 1;
    }
    ChipDef& chip = TheChipDef();
    if (isPicture && s.format < 0) {
        if (s.area == Area::Main || s.area == Area::Pip)
            s.format = WindowFormatToPixelFormat(chip.GetRawValue(s.area == Area::Main ? "format" : "pipformat"));
        if (s.format < 0) return Finish(CS_BAD_FORMAT);
    }

    FileCloser file;
    file.f = platform::OpenFile(firstName, "rb");
    if (!file.f) return Finish(CS_FILE_OPEN, firstName.c_str());
    uint64_t fileSize = 0;
    if (!platform::GetFileSize(firstName, &fileSize)) return Finish(CS_FILE_OPEN, firstName.c_str());
    if (fileSize < s.offset) {
        LogPrint(MSG_ERR, "ERROR: Reached end of file before starting offset %lXh reached.\n",
                 static_cast<unsigned long>(s.offset));
        return Finish(CS_REPORTED);
    }
    if (fseeko(file.f, static_cast<off_t>(s.offset), SEEK_SET) != 0) return Finish(CS_FILE_READ);

    TePolling te(s.teFunction, s.teLines);

    // The frame: a picture in the load format, or the file from the offset on.
    uint64_t frameSize = 0;
    uint32_t totalFrames = 0;
    if (isPicture) {
        uint32_t width = 0, height = 0;
        ImageSizeRecord record;
        const int error = probeImage(firstName, &width, &height, &record);
        if (error != IFE_OK) {
            if (error == IFE_FILE_OPEN) ReportFileError(ImageFileErrorName(error), firstName);
            else LogPrint(MSG_ERR, "ERROR: %s\n", ImageFileErrorName(error));
            return Finish(CS_REPORTED);
        }
        if (kind == ImageKind::Video) {
            LogPrint(MSG_OUT, "AVI file: %dx%d, %d total frames found, codec=%s\n", static_cast<int>(width),
                     static_cast<int>(height), static_cast<int>(record.frameCount), record.codec);
            totalFrames = record.frameCount;
        }
        frameSize = PixelFormatImageSize(s.format, width, height);
    } else {
        frameSize = fileSize - s.offset;
    }
    if (frameSize == 0) {
        LogPrint(MSG_ERR, "ERROR: There is no data to load in '%s'.\n", firstName.c_str());
        return Finish(CS_REPORTED);
    }
    if (frameSize > kMaxImageBytes) return Finish(CS_NO_MEMORY);

    // How many frames, and the names of a numbered sequence.
    std::string prefix, ext;
    uint32_t firstNumber = 0;
    bool sequence = false;
    if (kind == ImageKind::Video) {
        if (s.burst) {
            if (s.all) {
                s.frames = totalFrames;
                s.position = 0;
            }
            if (s.frames > totalFrames) s.frames = totalFrames;
            if (static_cast<uint64_t>(s.position) + s.frames > totalFrames) s.position = 0;
            if (s.frames == 0) {
                LogPrint(MSG_ERR, "ERROR: %s\n", AviErrorName(AVI_FRAME_READ));
                return Finish(CS_REPORTED);
            }
        }
    } else if (s.burst && IsSequenceName(firstName, prefix, firstNumber, ext)) {
        sequence = true;
        uint32_t count = 0;
        const uint64_t most = kMaxImageBytes / frameSize;  // more would not fit into the buffer anyway
        while ((s.all || count < s.frames) && count <= most &&
               platform::CanReadFile(SequenceName(prefix, firstNumber + count, ext)))
            ++count;
        s.frames = count == 0 ? 1 : count;
    } else {
        s.frames = 1;
    }

    // The write pattern: blocks of `length` bytes, `times` per frame.
    if (!s.lengthSet) s.length = frameSize;
    if (!s.timesSet) s.times = s.length < frameSize ? static_cast<uint32_t>(frameSize / s.length) : 1;
    const uint64_t lengthUnits = s.length / s.unit;
    if (s.area == Area::Main) s.start = chip.GetRawValue("saddr");
    if (s.area == Area::Pip) s.start = chip.GetRawValue("pipsaddr");
    if (s.area == Area::Sys && !HostMemoryContains(s.start, lengthUnits * s.unit)) {
        LogPrint(MSG_ERR, "ERROR: %s\n", kHostMemoryRangeMessage);
        return Finish(CS_REPORTED);
    }

    // Burst mode decodes every frame before the first write.
    Buffer buffer;
    if (s.burst) {
        const uint64_t total = frameSize * s.frames;
        if (!buffer.Allocate(total)) return Finish(CS_NO_MEMORY);
        ProgressLine progress(kind == ImageKind::Video ? "Decoding frame" : "Loading file", s.frames);
        if (kind == ImageKind::Video) {
            g_progress = &progress;
            const AviLoadResult loaded = loadAvi(firstName, buffer.data(), static_cast<std::size_t>(total), s.format,
                                                 s.position, s.frames, ShowProgress);
            g_progress = nullptr;
            progress.Done();
            if (loaded.code != 0) {
                LogPrint(MSG_ERR, "ERROR: %s\n",
                         loaded.fromReader ? AviErrorName(loaded.code) : ImageFileErrorName(loaded.code));
                return Finish(CS_REPORTED);
            }
        } else {
            for (uint32_t k = 0; k < s.frames; ++k) {
                const std::string name = sequence ? SequenceName(prefix, firstNumber + k, ext) : firstName;
                if (s.frames > 1) LogPrint(MSG_OUT, "loading %s\n", name.c_str());
                uint8_t* frame = buffer.data() + k * frameSize;
                const std::size_t size = static_cast<std::size_t>(frameSize);
                int error = IFE_OK;
                if (kind == ImageKind::Bmp) error = loadBmp(name, frame, size, s.format);
                else if (kind == ImageKind::Ppm) error = loadPpm(name, frame, size, s.format);
                else if (kind == ImageKind::Png) error = loadPng(name, frame, size, s.format);
                else {
                    FileCloser other;
                    FILE* f = file.f;
                    if (k > 0) f = other.f = platform::OpenFile(name, "rb");
                    // A shorter file leaves the rest of its frame as it was.
                    if (f && fseeko(f, static_cast<off_t>(s.offset), SEEK_SET) == 0)
                        (void)std::fread(frame, 1, size, f);
                }
                progress.Update(k + 1);
                if (error != IFE_OK) {
                    progress.Done();
                    if (error == IFE_FILE_OPEN) ReportFileError(ImageFileErrorName(error), name);
                    else LogPrint(MSG_ERR, "ERROR: %s\n", ImageFileErrorName(error));
                    return Finish(CS_REPORTED);
                }
            }
        }
    }
    if (fseeko(file.f, static_cast<off_t>(s.offset), SEEK_SET) != 0) return Finish(CS_FILE_READ);

    const char* onOff[] = {"Off", "On"};
    const unsigned long shownLength = static_cast<unsigned long>(lengthUnits);
    const int bits = static_cast<int>(s.unit * 8);
    const bool endless = s.loops == 0;
    if (s.area == Area::Sys) {
        LogPrint(MSG_OUT, "%s->System  Delay=%luus Start=%05lXh Len=%05lXh Data=%d bits\nnTimes=%lu Offset=%lXh\n",
                 firstName.c_str(), static_cast<unsigned long>(s.delay), static_cast<unsigned long>(s.start),
                 shownLength, bits, static_cast<unsigned long>(s.times), static_cast<unsigned long>(s.offset));
        // Host memory takes one pass: a loop count does not repeat it.
        LoadUnits(file.f, s, lengthUnits, 1, [&](uint32_t address, uint32_t value) {
            HostMemoryWrite(address, static_cast<int>(s.unit), value);
        });
        return Finish(CS_OK);
    }

    const bool toRegister = s.area == Area::Reg;
    LogPrint(MSG_OUT,
             toRegister ? "%s->Register  Delay=%luus Start=%05lXh Len=%05lXh Data=%d bits\nnTimes=%lu Offset=%lXh "
                          "Burst=%s Frames=%lu LoadAll=%s\n"
                        : "%s->Memory  Delay=%luus Start=%05lXh Len=%05lXh Data=%d-bits\nnTimes=%lu Offset=%lXh "
                          "Burst=%s Frames=%lu LoadAll=%s\n",
             firstName.c_str(), static_cast<unsigned long>(s.delay), static_cast<unsigned long>(s.start),
             shownLength, bits, static_cast<unsigned long>(s.times), static_cast<unsigned long>(s.offset),
             onOff[s.burst], static_cast<unsigned long>(s.frames), onOff[s.all]);

    if (s.burst) {
        const uint32_t startMs = s.rate >= 0 ? seGetTickMs() : 0;
        int64_t frameDelay = 0;
        uint32_t rate = 0;
        bool last = false;
        bool firstFrame = true;
        for (uint64_t loop = 0; (endless || loop < s.loops) && !last; ++loop) {
            uint32_t written = 0;
            for (uint32_t f = 0; f < s.frames; ++f) {
                if (!firstFrame && StopRequested(endless)) {
                    last = true;
                    break;
                }
                const uint8_t* frame = buffer.data() + f * frameSize;
                if (toRegister && lengthUnits == 1) {
                    BurstWriteRegister(s.start, frame, static_cast<uint32_t>(frameSize / s.unit), s.unit);
                } else {
                    // Block i comes from frame offset i x length; blocks are
                    // cut at the frame's end, so only loaded data is sent.
                    for (uint32_t i = 0; i < s.times; ++i) {
                        const uint64_t at = static_cast<uint64_t>(i) * s.length;
                        if (at >= frameSize) break;
                        const uint64_t bytes = std::min<uint64_t>(s.length, frameSize - at);
                        const uint32_t units = static_cast<uint32_t>(bytes / s.unit);
                        if (toRegister)
                            BurstWriteRegister(s.start, frame + at, units, s.unit);
                        else
                            BurstWriteMemory(s.start, frame + at, units, s.unit);
                    }
                }
                te.Wait();
                Delay(s.delay);
                if (s.rate > 0 && firstFrame) {
                    const int64_t elapsed = static_cast<int64_t>(seGetTickMs() - startMs);
                    frameDelay = 1000 / s.rate - elapsed;
                }
                if (frameDelay > 0) seDelayMicroseconds(static_cast<uint32_t>(frameDelay * 1000));
                firstFrame = false;
                ++written;
            }
            if (loop == 0 && s.rate >= 0) {
                const uint64_t elapsed = seGetTickMs() - startMs;
                rate = elapsed == 0 ? 0
                                    : static_cast<uint32_t>((2ull * written * 1000 + elapsed - 1) / (2 * elapsed));
            }
        }
        if (rate != 0)
            LogPrint(MSG_OUT, "Frame rate: %d fps\n", frameDelay >= 1 ? static_cast<int>(s.rate) : static_cast<int>(rate));
        return Finish(CS_OK);
    }

    // Unit by unit straight from the file. A unit read from the file never
    // holds more than its bytes.
    LoadUnits(file.f, s, lengthUnits, s.loops, [&](uint32_t address, uint32_t value) {
        if (toRegister)
            seWriteRegWidth(address, 8 * s.unit, value);
        else
            seWriteMemoryWidth(address, 8 * s.unit, value);
    });
    return Finish(CS_OK);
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
        return PrintHelp(kText, std::size(kText), word.letters);
    }
    if (argc < 2) return LogPrint(MSG_ERR, "ERROR: Not enough arguments.\n");
    if (argc > 2) return LogPrint(MSG_ERR, "ERROR: Too many arguments.\n");
    if (!word.valid) return BadCommand(argv);
    const uint32_t unit = word.unitBytes;
    const std::string name = EvaluateName(argv[1], true);
    uint64_t size = 0;
    // A file this user may not read counts as one that cannot be opened.
    if (!platform::CanReadFile(name) || !platform::GetFileSize(name, &size))
        return LogPrint(MSG_ERR, "ERROR: Could not open file '%s' to determine file size: %s.\n", name.c_str(),
                        platform::FileErrorReason(name).c_str());
    const uint64_t units = size / unit;
    result.SetNumber(units > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(units));
    return true;
}
