#include "display/DumpPlan.h"

#include <cctype>

#include "console/Log.h"
#include "display/CommandStatus.h"
#include "display/Conv.h"
#include "display/ImageFile.h"
#include "value/Helper.h"
#include "lang/HostMemory.h"

namespace display {

namespace {

// The words before the options: the unit, the start and End|Len. False once
// the message that ends the command at once is printed.
bool ParsePlace(int argc, const ArgVector& argv, DumpPlan& plan, int& firstOption) {
    const FileCommandWord word = SplitFileCommandWord(argv[0]);
    if (argc < 5) return LogPrint(MSG_ERR, "ERROR: FDUMP requires a minimum of four arguments.\n");
    if (!word.valid) return BadCommand(argv);
    plan.unit = word.unitBytes;
    if (!ReadFileStart(argv[3], plan.start)) return BadStart(argv[3]);
    uint64_t length = plan.unit;
    firstOption = 4;
    if (!LooksLikeOption(argv[4])) {
        // A length without one whole unit would dump nothing.
        if (!value::ReadEndOrLengthArg(argv[4], plan.unit, plan.start, plan.unit, length) || length < plan.unit)
            return BadEnd(argv[4]);
        firstOption = 5;
    }
    // An end address near 4 GiB gives more units than 32 bits count: keep
    // them all (a burst then needs more memory than is allowed).
    plan.units = length / plan.unit;
    return true;
}

bool ParseOption(const char* word, DumpPlan& plan) {
    std::string key;
    const char* value = nullptr;
    if (!SplitOption(word, key, value)) return false;
    if (key == "A") return ReadOnOff(value, plan.append);
    if (key == "B") return ReadOnOff(value, plan.burst);
    if (key == "N") return ReadDecimal(value, plan.times, true);
    if (key == "D") return ReadDecimal(value, plan.delay, true);
    if (key == "W") return ReadDecimal(value, plan.width, true);
    if (key == "H") return ReadDecimal(value, plan.height, true);
    if (key == "F") {
        uint32_t number = 0;
        if (!ReadDecimal(value, number, false) || !(number == 0 || number == 1 || number == 2 || number == 6))
            return false;
        plan.format = WindowFormatToPixelFormat(number);
        return true;
    }
    return false;
}

// The name and what it is written as: NUL, a picture by its extension, raw.
void ParseName(const char* word, DumpPlan& plan) {
    plan.toNowhere = EqualNoCase(word, "NUL");
    plan.name = plan.toNowhere ? std::string(word) : EvaluateName(word, false);
    if (plan.toNowhere) return;
    std::string ext = FileExtension(plan.name);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    plan.picture = ext == ".PPM" ? DumpPicture::Ppm
                   : ext == ".PGM" ? DumpPicture::Pgm
                   : ext == ".PNG" ? DumpPicture::Png
                                   : DumpPicture::None;
}

// A picture needs its size and format, burst reads, and data for the whole image.
uint32_t CheckPicture(const DumpPlan& plan) {
    if (!plan.width || !plan.height || plan.format < 0) {
        LogPrint(MSG_ERR, "ERROR: Width, height and format must be specified for PPM/PGM file.\n");
        return CS_REPORTED;
    }
    if (!plan.burst) {
        LogPrint(MSG_ERR, "ERROR: Burst mode must be enabled for PPM/PGM file.\n");
        return CS_REPORTED;
    }
    return CS_OK;
}

uint32_t CheckPictureSize(const DumpPlan& plan) {
    const uint64_t need = PixelFormatImageSize(plan.format, plan.width, plan.height);
    const uint64_t have = plan.registerBlock ? uint64_t{plan.times} * plan.unit : plan.bytes();
    if (have >= need) return CS_OK;
    LogPrint(MSG_ERR, "ERROR: %lXh bytes are too few for a %ux%u picture in format %s (%lXh bytes).\n",
             static_cast<unsigned long>(have), plan.width, plan.height, PixelFormatName(plan.format),
             static_cast<unsigned long>(need));
    return CS_REPORTED;
}

// What the area allows: host memory only in the range the program exposes,
// registers only at an index the HCL takes for the reads asked for.
uint32_t CheckArea(const DumpPlan& plan) {
    if (plan.area == FileArea::Sys && !lang::HostMemoryContains(plan.start, plan.bytes())) {
        LogPrint(MSG_ERR, "ERROR: %s\n", lang::kHostMemoryRangeMessage);
        return CS_REPORTED;
    }
    // The HCL stops VORN on an odd index for these register reads.
    if (plan.area == FileArea::Reg && (plan.start & 1) && (plan.unit == 2 || (plan.registerBlock && plan.unit == 1))) {
        LogPrint(MSG_ERR, "ERROR: Register index %lXh is odd; %s need an even index.\n",
                 static_cast<unsigned long>(plan.start),
                 plan.unit == 2 ? "16-bit register reads" : "register block reads (B=OFF reads single bytes)");
        return CS_REPORTED;
    }
    return CS_OK;
}

}  // namespace

uint32_t ParseDump(int argc, const ArgVector& argv, DumpPlan& plan, std::string& bad) {
    int firstOption = 4;
    if (!ParsePlace(argc, argv, plan, firstOption)) return CS_REPORTED;
    for (int i = firstOption; i < argc; ++i)
        if (!ParseOption(argv[i], plan)) {
            bad = argv[i];
            return CS_INVALID_ENTRY;
        }
    ParseName(argv[1], plan);
    if (plan.isPicture())
        if (const uint32_t status = CheckPicture(plan)) return status;
    plan.area = AreaOf(argv[2], false);
    if (plan.area == FileArea::None) {
        bad = argv[2];
        return CS_INVALID_ENTRY;
    }
    // The HCL has no 32-bit register accesses: registers are 16 bits wide.
    if (plan.area == FileArea::Reg && plan.unit == 4)
        return LogPrint(MSG_ERR, "ERROR: 32-bit units are not supported for REG (registers are 16 bits wide).\n"),
               CS_REPORTED;
    plan.registerBlock = plan.area == FileArea::Reg && plan.burst && plan.units == 1 && plan.delay == 0;
    if (const uint32_t status = CheckArea(plan)) return status;
    if (plan.isPicture()) return CheckPictureSize(plan);
    return CS_OK;
}

}  // namespace display
