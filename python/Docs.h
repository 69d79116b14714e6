// The docstrings of the Python module (help(vorn), help(vorn.Board)).
#pragma once

namespace docs {

// The strings are inline constexpr, so several source files can include this header without
// clashing definitions. Those opened with R are raw literals: line breaks and indentation reach
// help() as written, and the text must not contain a closing parenthesis directly followed by a
// double quote, which would end the literal early.
inline constexpr const char* kModule = R"(VORN as a Python library: the 52640 LCD controller from Python.

    import vorn
    with vorn.open("sim") as b:              # or vorn.open("usb", board=0)
        b.features["hdp"] = 320              # as SET hdp 320t
        assert b.reg16[0x24] == 40           # as X 24
        b.show("uber", w=120, h=80)          # as SHOW PAT=UBER W=120 H=80
        picture = b.panel()                  # H x W x 3 numpy array (simulated board)

One board per process: the HCL is process-wide. Every call runs VORN's own
code; a refused argument raises vorn.Error with VORN's message, what VORN
would have asked at its assertion prompt (a failed transfer, a lost adapter)
raises vorn.TransportError. The GIL is released while VORN works, and Ctrl-C
stops a long command or wait with KeyboardInterrupt.)";

// The status list has to stay in step with display::CommandStatus. RaiseError gives
// CS_INVALID_ENTRY when its caller names no status, and an unknown feature name is reported with
// column 1.
inline constexpr const char* kError = R"(A refused argument or a failed command.

str(e) and e.message hold VORN's message as the command line prints it
("ERROR: Must be between 0 and 1016!"). e.status is the status code: the
CommandStatus of SHOW, FLOAD and FDUMP (1 File open, 2 Invalid entry,
3 Unspecified/unsupported color format, 4 No memory, 5 Test pattern,
6 File read, 7 File write; 0xFFFE when the command printed its own error),
2 for a refused argument elsewhere, and for a failed open the HCL's error code
(3: unable to locate the USB adapter). e.column is the 1-based column of a
token or value error, or None.)";

// The call record keeps at most 8 assertion texts, while the suffix of the message counts all of
// them: after 12 assertions messages holds 8 entries and the message ends in "(and 11 more)".
inline constexpr const char* kTransportError = R"(What VORN would have taken to its assertion prompt.

A transfer failed or the adapter went away during the call. The call ran to
its end as after the answer 'n' at the prompt (reads that failed gave 0);
e.message is the first assertion message ("Usb Transport: Write IOCTL failed
5"), e.messages the first few of them. A subclass of vorn.Error.)";

inline constexpr const char* kStatus =
    "0 on success; else the CommandStatus the command ended with (see vorn.Error), or 0xFFFE when the failed "
    "statement printed its own error.";

// The signature line is written by hand and has to follow the defaults in the binding of open;
// pybind11 puts a generated signature of its own in front of it.
inline constexpr const char* kOpen = R"(open(adapter="sim", board=0, serial=None, chipdef=None, *, echo=False) -> Board

Opens the board and acquires the controller, as VORN does at start.

adapter: "sim" for the simulated board in this process, "usb" for the real
  USB bridge adapter (VORN_ADAPTER).
board:   0 to 7, the n-th adapter of its USB id (KQ9BOARD); it also names
  the bridge lock.
serial:  the adapter's USB serial number, for picking one of several
  adapters; passed to VORN as VORN_USB_SERIAL before the acquisition (None
  leaves that variable as the environment has it).
chipdef: the product of the built-in chip definition to work with (its
  KEYNAME, "52640"); None keeps the default. The chip definition is built
  into VORN; there is no outside document to load.
echo:    also write whatever VORN prints to sys.stdout.

VORN_USB_ID (vvvv:pppp) chooses the adapter's USB id as for the program. A
second open while a board is open raises vorn.Error; after close() the
board can be opened again. A failed acquisition raises vorn.Error with
VORN's lines; e.status is the HCL's error code.)";

inline constexpr const char* kBoard = R"(An open board. Use it as a context manager:

    with vorn.open("sim") as b:
        ...

Registers:  b.reg16[0x24], b.reg8[0x11] (read and assign), b.modify(),
            b.wait_bits()
Features:   b.features["hdp"] (read as SET shows it, assign as SET writes),
            b.feature_info("hdp")
Memory:     b.mem[0x100:0x200] (bytes; slice assignment from any buffer),
            b.mem[i], b.mem16[i], b.mem32[i], b.mem.readinto(), b.fill()
LUTs:       b.lut1, b.lut2 (entries 00RRGGBBh; slices as arrays)
Commands:   b.init(), b.reset(), b.show(), b.fload(), b.fdump(),
            b.command("x 02"), b.run_script(path)
Panel:      b.panel() on the simulated board

Whatever VORN prints goes nowhere unless b.echo is set; the commands return
it as text.)";

inline constexpr const char* kClose =
    "Releases the board: the acquisition is forgotten, the adapter's driver closed and the bridge lock's file "
    "closed. The user variables of the session go. Later calls raise vorn.Error. Closing twice does nothing.";

// The value is checked before the index and against the width of the view, so b.reg8[0x11] = 0x100
// raises ValueError, while b.reg16[0x25] = 1 raises vorn.Error.
inline constexpr const char* kRegisters = R"(Chip registers of one width: b.reg16[0x24], b.reg16[0x24] = 0x28.

A 16-bit index must be even (an odd one raises vorn.Error and nothing is
sent); b.reg8 reaches either byte of a 16-bit register. Values are ints and
must fit the width.)";

// By this formula the value is not cut to the mask: with old 28h and mask 0Fh, value 05h gives
// 25h, but value 15h gives 35h and so sets bit 4 outside the mask.
inline constexpr const char* kModify = R"(modify(index, mask, value, width=16) -> int

Read-modify-write as seModifyReg16/seModifyReg8: the register becomes
(old & ~mask) | value, in one transfer sequence under the bridge lock.
Returns the value written.)";

// The timeout is spent in slices of 50 ms, or of interval_ms when that is longer, and Ctrl-C is
// noticed between slices, so a long interval delays the reaction to it.
inline constexpr const char* kWaitBits = R"(wait_bits(index, mask, set=True, timeout_ms=1000, interval_ms=0, width=16) -> bool

Waits until a bit of `mask` reads set (set=True) or all of them read clear,
as seWaitRegSet16/seWaitRegClear16 do. True when seen, False when the
timeout passed. interval_ms 0 polls back to back, otherwise it sleeps
between reads. Ctrl-C ends the wait with KeyboardInterrupt.)";

// Names are lowered before they are looked up. Assigning True or False writes 1 or 0, and
// assigning a FeatureValue writes the value it holds.
inline constexpr const char* kFeatures = R"(The features of the chip definition by key name (case ignored).

    b.features["hdp"]           -> FeatureValue, as SET hdp shows it
    b.features["hdp"] = 320     as SET hdp 320t: checked against the
                                feature's limits and step, then written
    b.features["format"] = "1"  a str is what one types at SET's prompt
    "hdp" in b.features, list(b.features)

An unknown name or a refused value raises vorn.Error with VORN's message.)";

// Its hash is the hash of value, so it finds the same dictionary entry as the plain number. For a
// text value int() succeeds only when the text reads as a decimal integer.
inline constexpr const char* kFeatureValue = R"(A feature's value as SET shows it.

value is the number (or the text for TEXT and SEQU features), unit its unit,
raw the register bits, text the form SET shows in brackets. It compares
equal to its value and converts with int(), so b.features["hdp"] == 320.)";

// Fields that do not apply to the feature's type are None or empty, not missing, so callers can
// read them without testing for the attribute.
inline constexpr const char* kFeatureInfo =
    "What the information page of a feature ('? hdp') explains, as data: where it lives (register, mask, bits), "
    "its type, limits, unit and possible values, and the page itself.";

inline constexpr const char* kFeatureInfoMethod = R"(feature_info(name) -> FeatureInfo

The feature's information page as data: register, bits, type, limits,
unit, possible values, and the page text itself. Unknown names raise
vorn.Error.)";

// A slice is clipped to the memory as Python clips a sequence, so b.mem[-16:] is the last 16
// bytes, while a single negative address raises IndexError.
inline constexpr const char* kMem = R"(Display memory (000000h-05FFFFh, 384 KiB), byte addressed.

    b.mem[0x100]                 one byte (int)
    b.mem[0x100:0x200]           bytes, read with one block read
    b.mem[0x100:0x200] = data    from bytes, bytearray, memoryview or a
                                 C-contiguous numpy array of the slice's
                                 size in bytes, written with one block write
    b.mem.readinto(0, buf)       fills a writable buffer, no copy

Block transfers go out as the file commands send them (FLOAD and FDUMP with
B=ON): the HCL cuts them into requests of at most 65520 bytes.)";

// Index 1 of b.mem16 is refused, not taken as the second unit, although len(b.mem16) counts units
// and is half the number of bytes.
inline constexpr const char* kMemory =
    "Display memory in units of `width` bits: b.mem (bytes and slices), b.mem16, b.mem32 (single units). "
    "Addresses are byte addresses; a unit's address must be a multiple of its size.";

// The length is divided by the unit and rounded down: 10 bytes in 32-bit units fill two units, 8
// bytes, and a length below one unit sends nothing.
inline constexpr const char* kFill = R"(fill(address, length, value, unit=8)

Fills `length` bytes of display memory from `address` with `value` in
units of 8, 16 or 32 bits (seFillMemory8/16/32: block requests, not one
write per unit).)";

// The top byte must be zero: an entry above FFFFFFh raises ValueError before anything is sent. A
// slice takes exactly as many entries as it spans, so the table cannot grow or shrink.
inline constexpr const char* kLookUpTable = R"(A colour look-up table: 256 entries 00RRGGBBh.

    b.lut1[5]            one entry (int)
    b.lut1[:]            all entries as a numpy uint32 array (array.array('I')
                         without numpy), read in one block
    b.lut1[0:4] = [...]  entries from any sequence of ints, one block write
    b.lut1.init()        the default contents for the layer's format)";

// Each keyword is turned into text with str() and becomes one command word, so a keyword with a
// blank in it stays one word.
inline constexpr const char* kInit = R"(init(*keywords) -> str

Runs INIT with the given keywords (b.init("noregs")) and returns what it
printed. A failure raises vorn.Error.)";

inline constexpr const char* kReset =
    "reset() -> str\n\nRuns RESET: the adapter transport is reset and the controller acquired again. Returns what "
    "it printed; a failure raises vorn.Error.";

// An option given as None is left out of the command, so a wrapper can pass its own unset defaults
// through.
inline constexpr const char* kShow = R"(show(pattern=None, *, layer=None, mem=None, fdump=False, ani=False, **options) -> str

Runs SHOW and returns what it printed:

    b.show("uber", layer="pip", w=120, h=80)

pattern: PAT= (UBER, FILL, GRID, BARS, OLD, ...); layer: "main" or "pip";
mem: MEM:addr (an int); fdump: FDUMP (write show.raw instead); ani: ANI.
Options by their letters or names: d/delay, f/format, g/step, h/height,
w/width, n/frames, r/rate, t/te, lw/line_width, fg, bg, gw/grid_width,
gh/grid_height, st/time, lc/te_line_count. Ints are passed in decimal, True
and False as ON and OFF, strs as typed (fg="ff00"). A refused option raises
vorn.Error with SHOW's status (2 Invalid entry).)";

// The offset is written in hexadecimal and the other numeric options in decimal, as the table
// kLoadOptions marks them.
inline constexpr const char* kFload = R"(fload(path, area="main", start=None, length=None, *, unit=8, **options) -> str

Runs FLOAD and returns what it printed:

    b.fload("picture.png")                              into the main layer
    b.fload("clip.mp4", area="pip", all_frames=True)    A=ON
    b.fload("data.bin", "mem", 0x1000, 0x400)           MEM 1000h L400h
    b.fload("data.bin", "mem", 0)                        the whole file (*)

area: MAIN, PIP, MEM, REG or SYS; start and length (bytes) for MEM, REG and
SYS (the length a multiple of the unit); unit: 8, 16 or 32 (FLOAD8/16/32). Options by their letters or names:
a/all_frames, b/burst, d/delay, f/format, l/loops, n/writes, o/offset,
p/position, r/rate, t/te, v/frames, lc/te_line_count. The file name is
taken literally. A failure raises vorn.Error with FLOAD's status.)";

// Unlike in fload, start and length are required here. With unit=16 a length of 1000h bytes goes
// out as L0800h, since the command counts units.
inline constexpr const char* kFdump = R"(fdump(path, area, start, length, *, unit=8, **options) -> str

Runs FDUMP and returns what it printed:

    b.fdump("memory.bin", "mem", 0, 0x1000)
    b.fdump("a.ppm", "mem", 0, 0x25800, w=320, h=240, f=1)

length is in bytes (a multiple of the unit); unit: 8, 16 or 32
(FDUMP8/16/32). Options by their letters or names: a/append, b/burst,
n/times, d/delay, w/width, h/height, f/format. The path "nul" writes no file. A failure
raises vorn.Error with FDUMP's status.)";

// A Q in the line does not end the session, because the quit flag it leaves is cleared when the
// line is done.
inline constexpr const char* kCommand = R"(command(line) -> CommandResult

Runs one line as typed at VORN's prompt (statements, assignments, IF, a
script name) and returns its status, what it printed and the result value:

    r = b.command("x 02")          r.ok, r.status, r.text, r.value
    b.command("set hdp 320t").check()

A failed command is no exception (r.ok is False, r.error its message; use
check() to raise); a transport failure still raises vorn.TransportError.)";

// Arguments go through str(), and the path is the first word, unquoted. Path and arguments must
// each fit a command word of 255 characters.
inline constexpr const char* kRunScript = R"(run_script(path, *args) -> CommandResult

Runs a VORN script file with arguments, as typing its name at the prompt
does (found along the script path, ".txt" when no extension is given). The
result value is the script's RETVAL.)";

inline constexpr const char* kPanel = R"(panel() -> numpy.ndarray | (bytes, (H, W, 3))

What the simulated board's panel shows now, composed from the chip state:
an H x W x 3 uint8 array (R, G, B), or without numpy the pixel bytes and
their shape. Raises vorn.Error on a real board.)";

inline constexpr const char* kCommandResult =
    "The outcome of b.command() or b.run_script(): ok, status, text (what was printed), value (the result value) "
    "and error (the error lines). True when ok.";

}  // namespace docs
