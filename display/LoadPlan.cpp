/*
 * Builds the plan of an FLOAD in two steps that share one LoadPlan. ParseLoad needs only the
 * command's words and the chip: it fills the settings and picks the kind of file from the name's
 * extension. PlanLoad has to come second, with fileSize set, because it works from the file: first
 * the frame size, then the number of frames, and last the block length, the writes per frame and
 * the start address. The first status other than CS_OK ends either step and goes back to the
 * caller.
 */
#include "display/LoadPlan.h"

#include <cctype>
#include <cstdio>

#include "chipdef/ChipDef.h"
#include "console/Log.h"
#include "display/AviWin.h"
#include "display/CommandStatus.h"
#include "display/Conv.h"
#include "display/DisplayMemory.h"
#include "value/Helper.h"
#include "lang/HostMemory.h"
#include "platform/Files.h"

namespace display {

namespace {

// Stores one option word in its setting. False, for an unknown key, a refused value or a word that
// SplitOption rejects, makes ParseLoad stop at this word and hand it back as the bad one.
bool ParseLoadOption(const char* word, LoadSettings& s) {
    std::string key;
    const char* value = nullptr;
    if (!SplitOption(word, key, value)) return false;
    uint32_t number = 0;
    if (key == "A") return ReadOnOff(value, s.all);
    if (key == "B") return ReadOnOff(value, s.burst);
    if (key == "D") return ReadDecimal(value, s.delay, true);
    if (key == "F") {
        // The number is a window format, and a negative conversion result is refused here. That
        // leaves -1 free to mean that no format was given, which ParseLoad tests later.
        if (!ReadDecimal(value, number, false)) return false;
        s.format = WindowFormatToPixelFormat(number);
        return s.format >= 0;
    }
    if (key == "L") return ReadDecimal(value, s.loops, false);
    if (key == "N") {
        // timesSet is true only after a successful read, so PlanLoad works out a count of its own
        // just when no N was given.
        s.timesSet = ReadDecimal(value, s.times, true);
        return s.timesSet;
    }
    if (key == "O") return value[0] && ReadNumberArg(value, s.offset, 16);
    if (key == "P") return ReadDecimal(value, s.position, false);
    if (key == "R") {
        // Read as 32 bits and then widened: the setting is 64 bits with -1 for "not given", so R=0
        // stays distinct from no R at all.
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

// True when the four characters before the extension are digits; then
// `prefix` and `number` describe the sequence.
bool IsSequenceName(const std::string& name, std::string& prefix, uint32_t& number, std::string& ext) {
    ext = FileExtension(name);
    const std::size_t stem = name.size() - ext.size();
    if (stem < 4) return false;
    number = 0;
    // For "pic0012.bmp" the stem is 7 characters long, so this reads characters 3 to 6 and gives
    // number 12 with prefix "pic". In "pic00120.bmp" only the last four digits count: number 120,
    // prefix "pic0".
    for (std::size_t i = stem - 4; i < stem; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
        number = number * 10 + static_cast<uint32_t>(name[i] - '0');
    }
    prefix = name.substr(0, stem - 4);
    return true;
}

// Four digits are the least width, not the greatest: 12 gives "0012", while counting on past 9999
// gives "10000".
std::string SequenceName(const std::string& prefix, uint32_t number, const std::string& ext) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04u", number);
    return prefix + digits + ext;
}

// The frame size: a picture's in the load format, else the file from the offset on.
uint32_t PlanFrameSize(LoadPlan& plan) {
    LoadSettings& s = plan.s;
    if (!plan.isPicture()) {
        plan.frameSize = plan.fileSize - s.offset;
    } else {
        uint32_t& width = plan.width;
        uint32_t& height = plan.height;
        ImageSizeRecord record;
        // The probe writes straight into the plan's width and height. Of a numbered sequence only
        // the first file is probed here, and the plan keeps a single frame size.
        const int error = probeImage(plan.firstName, &width, &height, &record);
        if (error != IFE_OK) {
            if (error == IFE_FILE_OPEN) ReportFileError(ImageFileErrorName(error), plan.firstName);
            else LogPrint(MSG_ERR, "ERROR: %s\n", ImageFileErrorText(error).c_str());
            return CS_REPORTED;
        }
        if (plan.kind == ImageKind::Video) {
            LogPrint(MSG_OUT, "AVI file: %dx%d, %d total frames found, codec=%s\n", static_cast<int>(width),
                     static_cast<int>(height), static_cast<int>(record.frameCount), record.codec);
            plan.totalFrames = record.frameCount;
        }
        plan.frameSize = PixelFormatImageSize(s.format, width, height);
    }
    // Past this point the frame size is at least 1, so the default block length that PlanLoad
    // takes from it cannot be zero.
    if (plan.frameSize == 0) {
        LogPrint(MSG_ERR, "ERROR: There is no data to load in '%s'.\n", plan.firstName.c_str());
        return CS_REPORTED;
    }
    // Only burst mode holds frames in memory; unit by unit needs no buffer.
    return s.burst && plan.frameSize > kMaxImageBytes ? CS_NO_MEMORY : CS_OK;
}

// How many frames: a video's range, or the files of a numbered sequence.
uint32_t PlanFrameCount(LoadPlan& plan) {
    LoadSettings& s = plan.s;
    if (plan.kind == ImageKind::Video) {
        // Unit by unit, the frame count stays at the 1 that ParseLoad has set.
        if (!s.burst) return CS_OK;
        if (s.all) {
            s.frames = plan.totalFrames;
            s.position = 0;
        }
        if (s.frames > plan.totalFrames) s.frames = plan.totalFrames;
        // A range that runs past the end starts again at frame 0 and keeps its length: of 100
        // frames, P=80 with V=30 would end at 110, so frames 0 to 29 are taken. The sum is made in
        // 64 bits so that a huge position cannot wrap round and pass the test.
        if (static_cast<uint64_t>(s.position) + s.frames > plan.totalFrames) s.position = 0;
        if (s.frames == 0) {
            LogPrint(MSG_ERR, "ERROR: %s\n", AviErrorName(AVI_FRAME_READ));
            return CS_REPORTED;
        }
    } else if (s.burst && IsSequenceName(plan.firstName, plan.prefix, plan.firstNumber, plan.ext)) {
        plan.sequence = true;
        uint32_t count = 0;
        // Counts the readable files in a row from the first number and stops at the first gap:
        // with 0012, 0013 and 0015 present, A=ON gives 2. Without A the count also stops at V. The
        // middle test keeps firstNumber + count from wrapping.
        while ((s.all || count < s.frames) && count < 0xFFFFFFFFu - plan.firstNumber &&
               platform::CanReadFile(SequenceName(plan.prefix, plan.firstNumber + count, plan.ext)))
            ++count;
        // A count of 0 means that the first file could not be read or that no frames were asked
        // for; one frame is planned all the same.
        s.frames = count == 0 ? 1 : count;
    } else {
        s.frames = 1;
    }
    return CS_OK;
}

}  // namespace

// Without a sequence the result is the same for each k; the frames of a video share one file.
std::string LoadPlan::FrameName(uint32_t k) const {
    return sequence ? SequenceName(prefix, firstNumber + k, ext) : firstName;
}

uint32_t ParseLoad(int argc, const ArgVector& argv, LoadPlan& plan, std::string& bad) {
    const FileCommandWord word = SplitFileCommandWord(argv[0]);
    LoadSettings& s = plan.s;
    // The area is looked at first because it decides the layout of the words. MAIN and PIP have no
    // start or end, so their options begin at argv[3]. Otherwise argv[3] is the start, and argv[4]
    // may be an end or length before the options.
    const FileArea typedArea = argc > 2 ? AreaOf(argv[2], true) : FileArea::None;
    const bool layer = typedArea == FileArea::Main || typedArea == FileArea::Pip;
    if (!layer) {
        if (argc < 5) return LogPrint(MSG_ERR, "ERROR: FLOAD requires a minimum of four arguments.\n"), CS_REPORTED;
        if (!ReadFileStart(argv[3], s.start)) return BadStart(argv[3]), CS_REPORTED;
    } else if (argc < 3) {
        return LogPrint(MSG_ERR, "ERROR: FLOAD requires a minimum of two arguments.\n"), CS_REPORTED;
    }
    if (!word.valid) return BadCommand(argv), CS_REPORTED;
    // Set before the end or length is read below, which needs both the unit and the start.
    s.unit = word.unitBytes;
    int firstOption = layer ? 3 : 4;
    if (!layer && !LooksLikeOption(argv[4])) {
        const char* text = argv[4];
        // An asterisk, an empty word or a word that starts with a dot leaves lengthSet false, and
        // PlanLoad then uses the whole frame as the block.
        if (!(text[0] == '*' && text[1] == '\0') && text[0] != '.' && text[0] != '\0') {
            if (!value::ReadEndOrLengthArg(text, 0, s.start, s.unit, s.length) || s.length == 0)
                return BadEnd(text), CS_REPORTED;
            s.lengthSet = true;
        }
        firstOption = 5;
    }
    for (int i = firstOption; i < argc; ++i)
        if (!ParseLoadOption(argv[i], s)) {
            bad = argv[i];
            return CS_INVALID_ENTRY;
        }

    plan.firstName = EvaluateName(argv[1], false);
    plan.kind = ImageKindOf(plan.firstName);
    s.area = typedArea;
    // An unknown area is refused only now, so a wrong start, end or option is reported ahead of
    // it.
    if (s.area == FileArea::None) {
        bad = argv[2];
        return CS_INVALID_ENTRY;
    }
    // The HCL has no 32-bit register accesses: registers are 16 bits wide.
    if (s.area == FileArea::Reg && s.unit == 4)
        return LogPrint(MSG_ERR, "ERROR: 32-bit units are not supported for REG (registers are 16 bits wide).\n"),
               CS_REPORTED;
    // The HCL stops VORN on an odd index for 16-bit register writes and for
    // register block writes.
    if (s.area == FileArea::Reg && (s.start & 1) && (s.unit == 2 || s.burst))
        return LogPrint(MSG_ERR, "ERROR: Register index %lXh is odd; %s need an even index.\n",
                        static_cast<unsigned long>(s.start),
                        s.unit == 2 ? "16-bit register writes" : "register block writes (B=OFF writes single bytes)"),
               CS_REPORTED;
    // This has to come before the reset below, since the warning prints the number of frames as
    // typed.
    if (!s.burst && (s.all || s.frames > 1))
        LogPrint(MSG_OUT, "WARNING: Only 1 file is opened when B=OFF. 'A=ON' or 'V=%d' are ignored.\n",
                 static_cast<int>(s.frames));
    if (!s.burst) {
        s.all = false;
        s.frames = 1;
    }
    // Without F a picture for MAIN or PIP takes the format its layer has at the moment. Other
    // areas have no such default, so a picture for them needs F.
    if (plan.isPicture() && s.format < 0) {
        if (s.area == FileArea::Main || s.area == FileArea::Pip)
            s.format = WindowFormatToPixelFormat(
                chipdef::TheChipDef().GetRawValue(s.area == FileArea::Main ? "format" : "pipformat"));
        if (s.format < 0) return CS_BAD_FORMAT;
    }
    return CS_OK;
}

uint32_t PlanLoad(LoadPlan& plan) {
    if (const uint32_t status = PlanFrameSize(plan)) return status;
    if (const uint32_t status = PlanFrameCount(plan)) return status;
    // The write pattern: blocks of `length` bytes, `times` per frame.
    LoadSettings& s = plan.s;
    if (!s.lengthSet) s.length = plan.frameSize;
    // The quotient is rounded down: a frame of 4800 bytes in blocks of 1000 gives 4 writes, and
    // the last 800 bytes are reached only with N=5 or more. A block as long as the frame or longer
    // is written once.
    if (!s.timesSet) s.times = s.length < plan.frameSize ? static_cast<uint32_t>(plan.frameSize / s.length) : 1;
    plan.lengthUnits = s.length / s.unit;
    ChipDef& chip = chipdef::TheChipDef();
    // A layer's address comes from the chip, and has to be known before the range checks below use
    // it.
    if (s.area == FileArea::Main) s.start = chip.GetRawValue("saddr");
    if (s.area == FileArea::Pip) s.start = chip.GetRawValue("pipsaddr");
    // A frame whose extent VORN worked out ("*", or a layer's picture) must end
    // inside display memory; an End|Len the user typed is written as given.
    if ((s.area == FileArea::Mem || s.area == FileArea::Main || s.area == FileArea::Pip) && !s.lengthSet &&
        !FitsDisplayMemory(s.start, plan.lengthUnits * s.unit)) {
        PastDisplayMemory(s.start, plan.lengthUnits * s.unit);
        return CS_REPORTED;
    }
    // Host memory is checked even when the length was typed. Checking one block is enough, because
    // each repeated block starts again at s.start.
    if (s.area == FileArea::Sys && !lang::HostMemoryContains(s.start, plan.lengthUnits * s.unit)) {
        LogPrint(MSG_ERR, "ERROR: %s\n", lang::kHostMemoryRangeMessage);
        return CS_REPORTED;
    }
    return CS_OK;
}

}  // namespace display
