// FLOAD as a pipeline: parse the words, open the file, plan the frames,
// then either stream the frames (burst) through a ring read ahead on a
// thread of its own into their sink, paced and TE-synchronised, or load the
// file unit by unit.
#include <sys/types.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "console/Log.h"
#include "display/CommandStatus.h"
#include "display/FileArgs.h"
#include "display/FileCommands.h"
#include "display/FramePacing.h"
#include "display/FrameSources.h"
#include "display/FrameStream.h"
#include "display/LoadPlan.h"
#include "display/LoadWriters.h"
#include "display/Progress.h"
#include "hcl/Timing.h"
#include "platform/Files.h"

namespace display {

namespace {

// Usage lines hold %*.*s for the command word as typed, while the examples name FLOAD outright. As
// with the dump help, the caller counts the lines with std::size.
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

const char* OnOff(bool on) { return on ? "On" : "Off"; }

// Reports the load before data is written. It reads lengthUnits and firstName from the plan, so
// Load calls it only after PlanLoad has succeeded.
void PrintTarget(const LoadPlan& plan) {
    const LoadSettings& s = plan.s;
    const unsigned long length = static_cast<unsigned long>(plan.lengthUnits);
    const int bits = static_cast<int>(s.unit * 8);
    // Host memory has a line of its own without burst, frames and LoadAll, because Load sends this
    // area through a single unit-by-unit pass whatever those settings say.
    if (s.area == FileArea::Sys) {
        LogPrint(MSG_OUT, "%s->System  Delay=%luus Start=%05lXh Len=%05lXh Data=%d bits\nnTimes=%lu Offset=%lXh\n",
                 plan.firstName.c_str(), static_cast<unsigned long>(s.delay), static_cast<unsigned long>(s.start),
                 length, bits, static_cast<unsigned long>(s.times), static_cast<unsigned long>(s.offset));
        return;
    }
    // Both format strings share one argument list, so a field added to one must be added to the
    // other at the same place. MEM and the window areas all take the "Memory" wording.
    LogPrint(MSG_OUT,
             s.area == FileArea::Reg
                 ? "%s->Register  Delay=%luus Start=%05lXh Len=%05lXh Data=%d bits\nnTimes=%lu Offset=%lXh "
                   "Burst=%s Frames=%lu LoadAll=%s\n"
                 : "%s->Memory  Delay=%luus Start=%05lXh Len=%05lXh Data=%d-bits\nnTimes=%lu Offset=%lXh "
                   "Burst=%s Frames=%lu LoadAll=%s\n",
             plan.firstName.c_str(), static_cast<unsigned long>(s.delay), static_cast<unsigned long>(s.start), length,
             bits, static_cast<unsigned long>(s.times), static_cast<unsigned long>(s.offset), OnOff(s.burst),
             static_cast<unsigned long>(s.frames), OnOff(s.all));
}

// Burst: the frames in order, `loops` passes over them (0: until a key),
// each written as soon as it is read; a key ends the load after a frame.
uint32_t StreamFrames(const LoadPlan& plan, const TePolling& te) {
    const LoadSettings& s = plan.s;
    // The source is declared before the stream that reads from it, so on every return the stream
    // is destroyed first and never outlives its source.
    const std::unique_ptr<FrameSource> source = MakeFrameSource(plan);
    FrameStream stream(*source, plan.frameSize, s.frames, s.loops);
    if (!stream.Start()) return CS_NO_MEMORY;
    // File names are worth listing only for a numbered sequence of more than one frame; the frames
    // of a video share one file.
    const bool named = plan.sequence && s.frames > 1;
    // Everything fits: read it all before the first write, so that a bad
    // frame anywhere changes nothing. Else at least the first, so that a file
    // that cannot be read at all changes nothing either.
    const uint32_t ahead = stream.cached() ? s.frames : 1;
    // These frames are fetched but not released, because the main loop asks for the same numbers
    // again. With 4 frames that all fit, 0 to 3 are read here; otherwise only frame 0 is.
    for (uint32_t f = 0; f < ahead; ++f) {
        if (named && stream.cached()) LogPrint(MSG_OUT, "loading %s\n", plan.FrameName(f).c_str());
        // The comma expression prints the stream's own text and then returns CS_REPORTED, the
        // status used here when the error line is already out.
        if (!stream.Get(f)) return LogPrint(MSG_ERR, "ERROR: %s\n", stream.error().c_str()), CS_REPORTED;
    }
    // Printed only after the frames read ahead have arrived, so a load that fails on them
    // announces no transfer.
    PrintTarget(plan);
    const bool endless = s.loops == 0;
    // The pacer starts its clock when it is built. Building it after the read ahead keeps that
    // time out of the first frame's duration and out of the measured rate.
    FramePacer pacer(s.rate);
    // An endless load has no total, so it passes 0 here and skips the progress updates in the loop
    // as well.
    ProgressLine progress("Loading frame", endless ? 0 : uint64_t{s.frames} * s.loops);
    uint32_t rate = 0;
    // n counts frames over all passes, while f starts again in each pass. With 3 frames, the first
    // frame of the second pass has f = 0 and n = 3. The stream is addressed by n, file names by f.
    uint64_t n = 0;
    bool stopped = false;
    for (uint64_t loop = 0; (endless || loop < s.loops) && !stopped; ++loop) {
        // Counts the frames really written in this pass. If a key stops the first pass after 5 of
        // 100 frames, the rate is worked out from 5.
        uint32_t written = 0;
        for (uint32_t f = 0; f < s.frames; ++f, ++n) {
            // The test on n lets the first frame through even when a key is already waiting. Later
            // frames are checked before they are fetched, so a stop never leaves a frame half
            // written.
            if (n > 0 && StopRequested(endless)) {
                stopped = true;
                break;
            }
            // Names appear in the first pass only. When everything was cached they were already
            // listed during the read ahead.
            if (loop == 0 && named && !stream.cached()) LogPrint(MSG_OUT, "loading %s\n", plan.FrameName(f).c_str());
            const uint8_t* frame = stream.Get(n);
            // A frame can still fail here when only the first was read ahead. Frames written
            // before it stay on the display; the progress line is finished first so that the error
            // gets a line of its own.
            if (!frame) {
                progress.Done();
                LogPrint(MSG_ERR, "ERROR: %s\n", stream.error().c_str());
                return CS_REPORTED;
            }
            WriteLoadFrame(plan, frame);
            // The frame pointer is used for the last time by the write above. Releasing it earlier
            // would let the stream reuse the memory while it is still being copied out.
            stream.Release(n);
            // The TE wait and the fixed delay come before FrameDone, so the pacer counts both as
            // part of the first frame's time. At 20 fps a first frame that takes 30 ms in all
            // leaves 20 ms to wait.
            te.Wait();
            if (s.delay) seDelayMicroseconds(s.delay);
            pacer.FrameDone();
            ++written;
            if (!endless) progress.Update(n + 1);
        }
        // The rate is that of the first pass.
        if (loop == 0) rate = pacer.Measure(written);
    }
    progress.Done();
    pacer.Report(rate);
    // A load ended by a key is a success too, and its rate is still reported.
    return CS_OK;
}

// Opens and checks the first file, completes the plan and picks the way to load. bad is set only
// when the file cannot be opened or measured. FileCloser holds the handle, so the early returns
// need no closing code.
uint32_t Load(LoadPlan& plan, std::string& bad) {
    LoadSettings& s = plan.s;
    FileCloser file;
    file.f = platform::OpenFile(plan.firstName, "rb");
    if (!file.f || !platform::GetFileSize(plan.firstName, &plan.fileSize)) {
        bad = plan.firstName;
        return CS_FILE_OPEN;
    }
    // Seeking past the end of a file is not an error for fseeko, so the offset is checked by hand.
    // An offset equal to the size passes: a 16-byte file accepts O=10, which is hex for 16.
    if (plan.fileSize < s.offset) {
        LogPrint(MSG_ERR, "ERROR: Reached end of file before starting offset %lXh reached.\n",
                 static_cast<unsigned long>(s.offset));
        return CS_REPORTED;
    }
    // This position serves LoadUnits, which reads from this handle. The burst path does not
    // receive the handle; its sources open the files themselves.
    if (fseeko(file.f, static_cast<off_t>(s.offset), SEEK_SET) != 0) return CS_FILE_READ;
    // te lives until Load returns, so the TE function stays set through the last frame and is put
    // back on each later return, including a failed PlanLoad.
    TePolling te(s.teFunction, s.teLines);
    if (const uint32_t status = PlanLoad(plan)) return status;
    // Host memory is handled before the burst test, so B=ON has no effect on it.
    if (s.area == FileArea::Sys) {
        PrintTarget(plan);
        // Host memory takes one pass: a loop count does not repeat it.
        LoadUnits(file.f, plan, 1, UnitTarget::Host);
        return CS_OK;
    }
    if (s.burst) return StreamFrames(plan, te);
    PrintTarget(plan);
    // Everything that is neither host memory nor registers, windows included, is written as
    // display memory. The loop count goes through unchanged, so 0 reaches LoadUnits as 0.
    LoadUnits(file.f, plan, s.loops, s.area == FileArea::Reg ? UnitTarget::Register : UnitTarget::Memory);
    return CS_OK;
}

}  // namespace

// Help comes first and needs no valid arguments. After that the file is touched only if parsing
// returned CS_OK.
bool CmdFileLoad(int argc, ArgVector& argv, Value&) {
    if (argc > 1 && argv[1][0] == '?')
        return PrintFileHelp(kLoadHelp, std::size(kLoadHelp), SplitFileCommandWord(argv[0]).letters);
    LoadPlan plan;
    std::string bad;
    uint32_t status = ParseLoad(argc, argv, plan, bad);
    // bad stays as ParseLoad left it unless Load fails to open the file, in which case it holds
    // the file's name.
    if (status == CS_OK) status = Load(plan, bad);
    return FinishCommand(status, bad.c_str());
}

}  // namespace display
