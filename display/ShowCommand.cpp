/*
 * Paints a test pattern and sends it, once or as an animation, to display memory or to a file. The
 * words of the command are first gathered into one settings struct; Show then checks the rules
 * that need the whole line and takes from the window registers what was not given. ShowRun sizes
 * and allocates the picture, then repeats painting, writing, waiting and pacing for each frame.
 * Failures travel back as a status code, with the offending word beside it where there is one, and
 * become the command's result in a single place at the end.
 */
#include "display/ShowCommand.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "chipdef/ChipDef.h"
#include "console/Keyboard.h"
#include "console/Log.h"
#include "display/CommandStatus.h"
#include "display/Conv.h"
#include "display/DisplayMemory.h"
#include "display/FramePacing.h"
#include "display/PatternPainter.h"
#include "hcl/Hcl.h"
#include "hcl/Timing.h"
#include "value/Helper.h"
#include "platform/Files.h"

namespace display {

namespace {

// Pictures (and canvases) larger than this are refused as "No memory", the
// same limit as the register block commands' buffers.
constexpr uint64_t kMaxPictureBytes = 256ull << 20;

const char* const kShowFile = "show.raw";

const char* const kHelpTop[] = {
    "\n",
    " SHOW [MAIN|PIP|MEM:addr] [PAT=pattern] [N=n] [W=n H=n] [D=n] [..]\n",
    "\n",
    " Draw an image into display memory location specified by window registers.\n",
    " MAIN|PIP      - Specify Main (default) or PIP window.\n",
    " MEM:addr      - Image is written to addr using image stride\n",
    " FDUMP         - Also write pattern to a SHOW.RAW file.\n",
    " PAT=pattern   - Shows one of the following test patterns:\n",
    "                 OLD(default),UBER,FILL,GRID,WHEEL,SMEAR,FRUIT,CHILD,\n",
    "                 BARS,N075R,N100R,\n",
    "                 DOTTE,HTCH1,HTCH2,HLINE,VLINE,XLINE,ALPHA,RAINB,GRAYS,\n",
    "                 FQUAD,WQUAD,RQUAD,GQUAD,BQUAD,CQUAD,MQUAD,YQUAD,XQUAD\n",
    " ANI           - Same as N=0.\n",
    " W=pixels      - Width of show pattern (dec).\n",
    " H=lines       - Height of show pattern (dec).\n",
    " LW=pixels     - Width of lines and borders for GRID pattern (dec, def=1).\n",
    " G=pixels      - Pattern movement per frame during animation (dec, def=4).\n",
    " D=usec        - Delay in microseconds between memory writes (dec, def=0).\n",
    " FG=color      - Foreground color of GRID, in RGB (hex, def=00ff00).\n",
    " BG=color      - Background color of GRID, in RGB (hex, def=000000).\n",
    " GW=gridwidth  - Width of GRID box (dec, def=100).\n",
    " GH=gridheight - Height of GRID box (dec, def=100).\n",
    " N=frames      - Frames to show as animated video sequence (dec, def=1).\n",
    "                 Use N=0 to animate until user keypress or ST time elapses.\n",
    "                 During animation, press SPACE to enter frame-step mode.\n",
    "                 Press other key to exit frame-step mode & resume animation.\n",
    " ST=msec       - Animation time in millisec (dec, def=stop by keypress).\n",
    " R=fps         - Set frame rate of video sequence in frame/sec (dec).\n",
    "                 Use R=0 to just measure frame rate, no added delay.\n",
    " T=func        - Enable TE polling and set TE pin function.\n",
    "                  [0] Disabled                      [2] Line Count\n",
    "                  [1] VNDP                          [3] BitBLT Busy\n",
    " LC=lines      - TE line count (dec). Used with T=2.\n",
    " F=format      - Data format (def=format of window).\n",
    "                  [0] RGB 888                       [4] RGB 888 + LUT\n",
    "                  [1] RGB 565                       [5] RGB 565 + LUT\n",
    "                  [2] 8-bit Mono                    [6] RGB 332 + LUT\n",
};
const char* const kHelpExtended = " ??            - Extended help message. Show all possible color formats for F=.\n";
const char* const kHelpBottom[] = {
    "\n",
    " Examples:\n",
    "   SHOW                                     ' Show default pattern to MAIN\n",
    "   SHOW PAT=GRID FG=FF0000                  ' Show RED grid pattern to MAIN\n",
    "   SHOW PIP N=0 T=1                         ' Animate PIP, poll TE every frame\n",
    " Notes:\n",
    "   1. If W,H,F are not given, their values will be taken from the width/height/\n",
    "      format registers for that particular window (MAIN/PIP).\n",
    "   2. If W,H,F are given, SHOW will write image data using the given parameter.\n",
    "      However, the width/height/format registers are not modified.\n",
    "   3. To enable TE polling, specify T with a value not equal to Disabled. The\n",
    "      TE register will be modified twice when the command is executed. First,\n",
    "      to set the given value, and second, to restore the original value.\n",
};

// Stops at the first line that LogPrint turns down, so that the caller can drop the rest of the
// help as well.
bool PrintHelpLines(const char* const* lines, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!LogPrint(MSG_OUT, "%s", lines[i])) return false;
    return true;
}

bool ShowHelp(bool extended) {
    if (!PrintHelpLines(kHelpTop, std::size(kHelpTop))) return true;
    if (extended ? !PrintPixelFormatCatalogue() : !LogPrint(MSG_OUT, "%s", kHelpExtended)) return true;
    PrintHelpLines(kHelpBottom, std::size(kHelpBottom));
    return true;
}

enum class Layer { Main, Pip };

// What one SHOW command was asked to do; -1 or "unset" where the layer decides.
struct ShowSettings {
    Layer layer = Layer::Main;
    // Replaces only the window's address and stride; a size or format not given on the line still
    // comes from the layer's registers.
    bool toMemory = false;
    uint32_t memoryAddress = 0;
    int pattern = PAT_OLD;
    bool widthSet = false, heightSet = false;
    uint32_t width = 0, height = 0;
    int format = -1;
    uint32_t frames = 1;         // 0: until a key or ST
    uint32_t animationMs = 0;    // 0: no limit
    int64_t rate = -1;           // -1: neither pace nor measure; 0: measure
    int teFunction = -1;         // -1: no polling
    int64_t teLineCount = -1;    // -1: leave
    uint32_t writeDelayUs = 0;
    // Pixels added to the pattern's offset after each frame written to display memory.
    uint32_t step = 4;
    uint32_t lineWidth = 1;
    uint32_t foreground = 0x00FF00;
    uint32_t background = 0x000000;
    uint32_t gridWidth = 100, gridHeight = 100;
    // Sends one frame to show.raw and ends the run, whatever N says; display memory is not written
    // then.
    bool fileOutput = false;
    // The words that set GW, GH and LW, for the checks that need the whole line.
    const char* gridWidthWord = nullptr;
    const char* gridHeightWord = nullptr;
    const char* lineWidthWord = nullptr;
};

bool IsSeparator(char c) { return c == '=' || c == ':'; }

// On false the value may already have been overwritten, with 0 for instance, so the caller must
// give up the whole command, as Show does.
bool NonZeroDecimal(const char* text, uint32_t& value) { return ReadNumberArg(text, value, 10) && value != 0; }

// One argument into the settings; false when it is unknown or its value breaks its rule.
bool ParseArgument(const char* word, ShowSettings& s) {
    // Whole words are tried first, then keys of three, two and one letters. A later word overrides
    // an earlier one for the same setting: "MAIN PIP" ends with the PIP window, and "ANI N=5"
    // shows 5 frames.
    const std::size_t length = std::strlen(word);
    if (EqualNoCase(word, "ani")) {
        s.frames = 0;
        return true;
    }
    if (EqualNoCase(word, "main") || EqualNoCase(word, "pip")) {
        s.layer = EqualNoCase(word, "main") ? Layer::Main : Layer::Pip;
        return true;
    }
    if (EqualNoCase(word, "fdump")) {
        s.fileOutput = true;
        return true;
    }
    // The length is tested first so that word[3] lies inside the string. In "MEM:1000" the colon
    // is at index 3 and the value starts at word + 4, read in base 16 as 0x1000.
    if (length >= 4 && IsSeparator(word[3])) {
        if (CompareNoCase(word, "pat", 3) == 0) {
            const int id = FindPatternName(word + 4);
            if (id > 0) s.pattern = id;  // an unknown name leaves the pattern as it was
            return true;
        }
        if (CompareNoCase(word, "mem", 3) == 0) {
            s.toMemory = true;
            return ReadNumberArg(word + 4, s.memoryAddress, 16);
        }
    }
    uint32_t v = 0;
    if (length >= 3 && IsSeparator(word[2])) {
        const char* text = word + 3;
        const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
        const char b = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
        // Both letters of the word are already lower case, so a key passed here must be lower case
        // too.
        const auto is = [&](const char* key) { return a == key[0] && b == key[1]; };
        if (is("lw")) {
            // Remembered so that Show can name this word when the width turns out too large for
            // the picture, which is known only after the whole line is read.
            s.lineWidthWord = word;
            return NonZeroDecimal(text, s.lineWidth);
        }
        if (is("fg")) return ReadNumberArg(text, s.foreground, 16);
        if (is("bg")) return ReadNumberArg(text, s.background, 16);
        if (is("gw")) {
            s.gridWidthWord = word;
            return NonZeroDecimal(text, s.gridWidth);
        }
        if (is("gh")) {
            s.gridHeightWord = word;
            return NonZeroDecimal(text, s.gridHeight);
        }
        if (is("st")) return NonZeroDecimal(text, s.animationMs);
        if (is("lc")) {
            // Counts from 0 to 1023 pass; 1024 rejects the word.
            if (!ReadNumberArg(text, v, 10) || v > 1023) return false;
            s.teLineCount = v;
            return true;
        }
    }
    if (length >= 2 && IsSeparator(word[1])) {
        const char* text = word + 2;
        switch (std::tolower(static_cast<unsigned char>(word[0]))) {
            case 'd': return NonZeroDecimal(text, s.writeDelayUs);
            case 'f':
                if (!ReadNumberArg(text, v, 10)) return false;
                // A number without a pixel format comes back negative and rejects the word, so a
                // format still at -1 after parsing means that F was not given.
                s.format = CommandFormatToPixelFormat(v);
                return s.format >= 0;
            case 'g': return NonZeroDecimal(text, s.step);
            case 'h': s.heightSet = true; return NonZeroDecimal(text, s.height);
            case 'w': s.widthSet = true; return NonZeroDecimal(text, s.width);
            // Zero is accepted here, unlike for the size and step keys, because it asks for an
            // endless run.
            case 'n': return ReadNumberArg(text, s.frames, 10);
            case 'r':
                if (!ReadNumberArg(text, v, 10)) return false;
                // The field has 64 bits, so that every 32-bit value stays distinct from the -1
                // that means not given.
                s.rate = v;
                return true;
            case 't':
                if (!ReadNumberArg(text, v, 10) || v > 3) return false;
                s.teFunction = static_cast<int>(v);
                return true;
            default: break;
        }
    }
    return false;
}

// The picture, its 2- and 4-byte units aligned for the block writes. It
// starts cleared: the converter leaves the spare bits of the packed 12- and
// 18-bit rows as it finds them.
class PictureBuffer {
public:
    // Rounds the byte count up to whole 32-bit words: 5 bytes take (5 + 3) / 4 = 2 words. The
    // empty parentheses zero the array, and nothrow turns a failed allocation into false instead
    // of an exception.
    bool Allocate(std::size_t bytes, int unit) {
        unit_ = static_cast<uint32_t>(unit);
        words_.reset(new (std::nothrow) uint32_t[(bytes + 3) / 4]());
        return words_ != nullptr;
    }
    uint8_t* bytes() const { return reinterpret_cast<uint8_t*>(words_.get()); }
    // `count` units from unit `first` to display memory at `address`.
    void Write(uint32_t address, std::size_t first, uint32_t count) const {
        // The width goes out in bits, while first and count are in units: with 2-byte units, first
        // = 3 starts at byte 6 and each item is 16 bits wide.
        seBurstWriteMemoryWidth(address, 8 * unit_, bytes() + first * unit_, count);
    }

private:
    uint32_t unit_ = 1;
    std::unique_ptr<uint32_t[]> words_;
};

// One frame into "show.raw": size/unit items of unit bytes.
uint32_t WriteShowFile(const uint8_t* picture, uint64_t size, int unit) {
    FILE* file = platform::OpenFile(kShowFile, "wb");
    if (!file) return CS_FILE_OPEN;
    const std::size_t items = static_cast<std::size_t>(size / static_cast<uint64_t>(unit));
    const bool written = std::fwrite(picture, static_cast<std::size_t>(unit), items, file) == items;
    // Closed whether or not the write succeeded, so that the handle is released. fclose also
    // flushes buffered data, so a full disk may show up only here.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? CS_OK : CS_FILE_WRITE;
}

// Steps 6 onwards of one SHOW: the picture, the TE function, the frames.
// The TE function is restored on every way out once it has been changed.
class ShowRun {
public:
    ShowRun(const ShowSettings& s, uint32_t width, uint32_t height, int format, uint32_t target)
        : s_(s), width_(width), height_(height), format_(format), target_(target) {}

    uint32_t Run() {
        const int unit = PixelFormatAccessSize(format_);
        const uint64_t size = PixelFormatImageSize(format_, width_, height_);
        const uint64_t canvasBytes = uint64_t{width_} * height_ * 4;
        // Tested before anything is allocated, and a unit of 0 would break the divisions further
        // on. The canvas takes 4 bytes a pixel whatever the format: 8192 x 8192 comes to exactly
        // 256 MiB and passes, 8192 x 8193 is refused.
        if (unit <= 0 || size == 0 || size > kMaxPictureBytes || canvasBytes > kMaxPictureBytes) return CS_NO_MEMORY;
        // The first frame must fit where it goes; later frames of MEM: wrap back to it.
        if (!s_.fileOutput && !FitsDisplayMemory(target_, size)) {
            PastDisplayMemory(target_, size);
            return CS_REPORTED;
        }
        if (!picture_.Allocate(static_cast<std::size_t>(size), unit)) return CS_NO_MEMORY;

        // Created only after the refusals above, so those leave without touching it. As a local of
        // Run it outlives the frame loop, whichever way Frames returns.
        const TePolling te(s_.teFunction, s_.teLineCount);
        return Frames(size, unit, te);
    }

private:
    // Runs until the frame count, a key, the time limit or a failure ends the loop. A failure
    // returns its status at once; the other ways out go through the rate report.
    uint32_t Frames(uint64_t size, int unit, const TePolling& te) {
        PatternParams p;
        p.pattern = s_.pattern;
        p.format = format_;
        p.width = width_;
        p.height = height_;
        p.lineWidth = s_.lineWidth;
        p.foreground = s_.foreground;
        p.background = s_.background;
        p.gridWidth = s_.gridWidth;
        p.gridHeight = s_.gridHeight;
        p.label = s_.pattern == PAT_OLD;

        const uint32_t start = s_.animationMs > 0 ? seGetTickMs() : 0;
        FramePacer pacer(s_.rate);
        // Byte offset of the current frame from target_; it stays 0 unless the frames go to a MEM
        // address.
        uint64_t frameBase = 0;
        bool stepping = false;
        uint64_t n = 0;
        std::unique_ptr<uint32_t[]> canvas;
        while (s_.frames == 0 || n < s_.frames) {
            // A single frame is drawn without looking at the keyboard.
            if (s_.frames != 1) {
                if (stepping) {
                    // Blocks until a key arrives, so each SPACE lets one more frame through.
                    // Another key also lets this frame through, but ends step mode.
                    if (console::ReadKeyName() != "SPACE") stepping = false;
                } else {
                    // Only an endless run (no count, no time) stops when nobody can press a key.
                    const console::LoopKey key = console::CheckLoopKey(s_.frames == 0 && s_.animationMs == 0, n == 0);
                    if (key == console::LoopKey::Stop) break;
                    if (key == console::LoopKey::Pressed) {
                        // Outside step mode, SPACE starts stepping and this frame is still drawn,
                        // while another key ends the animation before it is painted.
                        if (console::ReadKeyName() != "SPACE") break;
                        stepping = true;
                    }
                }
            }
            // Cleared, so that a pattern that leaves pixels unpainted sends black, not old heap contents.
            if (!canvas) canvas.reset(new (std::nothrow) uint32_t[std::size_t{width_} * height_]());
            // The canvas is allocated on the first pass and kept, so it is not cleared between
            // frames. The pointer may be null at this point; the test on the next line keeps
            // PaintFrame from being called with it.
            p.canvas = canvas.get();
            if (!canvas || !PaintFrame(p, picture_.bytes(), static_cast<std::size_t>(size))) return CS_TEST_PATTERN;
            if (s_.fileOutput) {
                const uint32_t status = WriteShowFile(picture_.bytes(), size, unit);
                if (status != CS_OK) return status;
                break;
            }
            WriteFrame(static_cast<uint32_t>(target_ + frameBase), size, unit);
            // Without a controller the HCL refuses the write and says so; the command has failed.
            if (!seIsAcquired()) return CS_REPORTED;
            te.Wait();
            // Moved on after the write, so the first frame shows the pattern at its starting
            // offset.
            p.offset += s_.step;
            // Successive memory blocks while they fit, then from the first one again.
            if (s_.toMemory) {
                // With frames of 0x1000 bytes the offsets run 0, 0x1000, 0x2000 and so on, and the
                // first one whose whole frame would not fit becomes 0. Run has already checked
                // that a frame fits at offset 0.
                frameBase += size;
                if (!FitsDisplayMemory(target_ + frameBase, size)) frameBase = 0;
            }
            // Tested after the write, so even the shortest ST shows a frame. The frame that
            // reaches the limit is neither passed to the pacer nor counted in n, which keeps those
            // two in step.
            if (s_.animationMs > 0 && seGetTickMs() - start >= s_.animationMs) break;
            pacer.FrameDone();
            ++n;
        }
        pacer.Report(pacer.Measure(n));
        return CS_OK;
    }

    // One burst of size/unit units, or unit by unit with the delay after each.
    void WriteFrame(uint32_t address, uint64_t size, int unit) const {
        // Run has limited the size to 256 MiB, so the number of units fits in 32 bits even with
        // 1-byte units.
        const uint32_t units = static_cast<uint32_t>(size / static_cast<uint64_t>(unit));
        if (s_.writeDelayUs == 0) {
            picture_.Write(address, 0, units);
            return;
        }
        // A refused write (no controller) ends the frame: one error line, not one per unit.
        for (uint32_t i = 0; i < units; ++i) {
            // The address advances in bytes but the index in units: with 4-byte units, i = 2
            // writes the third unit to address + 8.
            picture_.Write(address + i * static_cast<uint32_t>(unit), i, 1);
            if (!seIsAcquired()) return;
            seDelayMicroseconds(s_.writeDelayUs);
        }
    }

    // A reference, not a copy: the settings must outlive the run. In Show both are locals and the
    // settings are declared first, so they are destroyed last.
    const ShowSettings& s_;
    uint32_t width_, height_;
    int format_;
    uint32_t target_;
    PictureBuffer picture_;
};

// badWord must be null on entry, because the GRID check tests it to learn whether a word was found
// at fault. On return it may point at text held by argv, so it is valid only as long as that text.
uint32_t Show(int argc, ArgVector& argv, const char*& badWord) {
    ShowSettings s;
    for (int n = 1; n < argc; ++n)
        if (!ParseArgument(argv[n], s)) {
            badWord = argv[n];
            return CS_INVALID_ENTRY;
        }
    // GRID divides by half the box, so a box below 2 cannot be drawn.
    if (s.pattern == PAT_GRID) {
        // Parsing has already refused 0, so only a value of 1 is caught here. The defaults are
        // 100, so a failing value came from the line and its word pointer is set.
        if (s.gridWidth < 2) badWord = s.gridWidthWord;
        else if (s.gridHeight < 2) badWord = s.gridHeightWord;
        if (badWord) return CS_INVALID_ENTRY;
    }

    ChipDef& chip = chipdef::TheChipDef();
    const bool pip = s.layer == Layer::Pip;
    // A register is read only for what the line left out, and the layer decides which one.
    const uint32_t width = s.widthSet ? s.width : chip.GetValue(pip ? "pipwidth" : "width");
    const uint32_t height = s.heightSet ? s.height : chip.GetValue(pip ? "pipheight" : "height");
    // Tested after the line and the registers are merged, since a register may hold 0 while
    // parsing refuses only a typed 0.
    if (width < 2 || height < 2) {
        LogPrint(MSG_ERR, "ERROR: Width or height is too small.\n");
        return CS_REPORTED;
    }
    // An animated GRID moves its cross modulo the size less the line width.
    if (s.pattern == PAT_GRID && s.frames != 1 && (s.lineWidth >= width || s.lineWidth >= height)) {
        // Width and height are at least 2 by now and the default line width is 1, so this is
        // reached only when LW was given and its word pointer is set. Moving this check above the
        // size check would lose that guarantee.
        badWord = s.lineWidthWord;
        return CS_INVALID_ENTRY;
    }
    int format = s.format;
    // The register holds a window format code, not a table row, so it is translated first; a code
    // without a row ends the command.
    if (format < 0) {
        format = WindowFormatToPixelFormat(chip.GetRawValue(pip ? "pipformat" : "format"));
        if (format < 0) return CS_BAD_FORMAT;
    }
    const uint32_t target = s.toMemory ? s.memoryAddress : chip.GetRawValue(pip ? "pipsaddr" : "saddr");
    // Used for the line printed below; WriteFrame itself sends the picture as one contiguous run
    // of units.
    const uint64_t stride =
        s.toMemory ? PixelFormatLineSize(format, width) : chip.GetRawValue(pip ? "pipstride" : "stride");

    LogPrint(MSG_OUT, "%s%lux%lu, Stride=%lu, %s [suborder:%s]\n",
             s.toMemory ? "Memory, " : pip ? "PIP window, " : "Main window, ", static_cast<unsigned long>(width),
             static_cast<unsigned long>(height), static_cast<unsigned long>(stride), PixelFormatFamily(format),
             PixelFormatSubOrder(format));

    ShowRun run(s, width, height, format, target);
    return run.Run();
}

}  // namespace

bool CmdShow(int argc, ArgVector& argv, Value& result) {
    (void)result;
    if (argc > 1 && argv[1][0] == '?') return ShowHelp(argv[1][1] == '?');
    const char* badWord = nullptr;
    const uint32_t status = Show(argc, argv, badWord);
    const bool fileStatus = status == CS_FILE_OPEN || status == CS_FILE_WRITE;  // of show.raw
    // A file error names show.raw; otherwise the rejected word is named, if there is one.
    return FinishCommand(status, fileStatus ? kShowFile : badWord ? badWord : "");
}

}  // namespace display
