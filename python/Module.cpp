// The Python module `vorn`: one board of VORN per process, driven from Python.
//
// Every call runs VORN's own code (the HCL operations, the chip model, the
// feature setter, the commands through the dispatcher) with the GIL
// released; what VORN printed, the errors it reported and what it would have
// asked at the assertion prompt are collected meanwhile (python/Embedding.h)
// and turned into return values and exceptions once the call is back.
#include <dlfcn.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "chipdef/ChipDef.h"
#include "chipdef/ChipDefInfo.h"
#include "display/CommandStatus.h"
#include "hcl/Acquire.h"
#include "hcl/Hcl.h"
#include "hcl/Lut.h"
#include "hcl/usbibridge.h"
#include "lang/SetCommand.h"
#include "lang/Tokens.h"
#include "platform/Module.h"
#include "python/Docs.h"
#include "python/Embedding.h"
#include "python/SimPanel.h"
#include "shell/Dispatcher.h"
#include "shell/Script.h"
#include "shell/ShellState.h"
#include "simdriver/SimDriver.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// ---- exceptions ---------------------------------------------------------------

PyObject* g_error = nullptr;           // vorn.Error
// DefineErrors creates both classes. The references are kept for the life of the process, because
// RaiseWith may need them at any time.
PyObject* g_transportError = nullptr;  // vorn.TransportError

// Builds the exception by calling the Python class, hangs the attributes on the instance and
// throws it as a C++ exception, which pybind11 turns back into the Python one at the border. The
// GIL must be held. extra is set only when given, so a plain Error gets no messages attribute.
[[noreturn]] void RaiseWith(PyObject* type, const std::string& message, py::object status, py::object column,
                            py::object extra = py::none()) {
    py::object exc = py::reinterpret_borrow<py::object>(type)(message);
    exc.attr("message") = message;
    exc.attr("status") = status;
    exc.attr("column") = column;
    if (!extra.is_none()) exc.attr("messages") = extra;
    // PyErr_SetObject takes its own reference to exc, and the constructor of error_already_set
    // picks the error up from the interpreter, so these two lines belong together.
    PyErr_SetObject(type, exc.ptr());
    throw py::error_already_set();
}

[[noreturn]] void RaiseError(const std::string& message, uint32_t status = display::CS_INVALID_ENTRY,
                             std::optional<int> column = std::nullopt) {
    // Both branches are wrapped in py::object because the conditional operator needs one common
    // type for an int and None.
    RaiseWith(g_error, message, py::int_(status), column ? py::object(py::int_(*column)) : py::object(py::none()));
}

// ---- calls into VORN ---------------------------------------------------------------

std::recursive_mutex g_vorn;  // VORN is single-threaded; Python threads take turns
// True from a successful OpenBoard until the board is closed; Call refuses to run without it. It
// describes the process, not a single Board object.
bool g_open = false;
// Also process-wide: open() sets it anew for each board, and the echo property changes it in
// between.
bool g_echo = false;

// Ctrl-C while VORN runs: Python's handler only notes the signal; whenever a
// command looks for a key press we run the handlers, and a KeyboardInterrupt
// (or whatever a handler raised) stops the command as a key would and is
// raised once the call is back.
bool g_interrupted = false;
// The exception fetched by PollInterrupt. The three references are owned here until EndCall hands
// them back to the interpreter, and are null outside that span.
PyObject* g_pendingType = nullptr;
PyObject* g_pendingValue = nullptr;
PyObject* g_pendingTrace = nullptr;

// VORN asks this from inside a Call, where the GIL is released, hence the acquire. After a first
// hit it answers true without looking again, since a second fetch would overwrite the pending
// exception and lose its references. Python runs signal handlers in the main thread only, so a
// call made from another thread is not stopped here.
bool PollInterrupt() {
    if (g_interrupted) return true;
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() == 0) return false;
    // Fetching also clears the interpreter's error state, so the command can run to its end before
    // the exception is raised.
    PyErr_Fetch(&g_pendingType, &g_pendingValue, &g_pendingTrace);
    g_interrupted = true;
    return true;
}

// Turns the record of a finished call into its outcome, with the GIL held again. Output is echoed
// first, then a pending interrupt is raised, and assertions come last, so Ctrl-C wins over
// transport failures met in the same call. Error lines that VORN printed raise nothing here; the
// callers judge them by the result of their own command.
void EndCall() {
    pyvorn::CallRecord& record = pyvorn::Record();
    if (g_echo && !record.text.empty()) py::module_::import("sys").attr("stdout").attr("write")(record.text);
    if (g_interrupted) {
        // Cleared before raising, or the next call would stop at its first poll.
        g_interrupted = false;
        // PyErr_Restore takes over the three references, so the pointers are then set to null
        // without a decref.
        PyErr_Restore(g_pendingType, g_pendingValue, g_pendingTrace);
        g_pendingType = g_pendingValue = g_pendingTrace = nullptr;
        throw py::error_already_set();
    }
    if (record.assertCount) {
        py::list all;
        for (const std::string& m : record.asserts) all.append(m);
        // front() is valid because the assertion hook stores a text whenever it counts the first
        // assertion.
        std::string message = record.asserts.front();
        // For 3 assertions the message is the first text followed by " (and 2 more)".
        if (record.assertCount > 1)
            message += " (and " + std::to_string(record.assertCount - 1) + " more)";
        RaiseWith(g_transportError, message, py::int_(static_cast<uint32_t>(display::CS_REPORTED)), py::none(), all);
    }
}

void CheckOpen() {
    if (!g_open) RaiseError("ERROR: The board is closed.");
}

// Runs `body` (VORN code, no Python) with the GIL released and the record
// emptied first; raises what the record holds afterwards.
template <typename Body>
auto Call(Body&& body) -> decltype(body()) {
    // Tested for each call and not just when a view is made, because a view such as b.mem can
    // outlive the open board.
    CheckOpen();
    // The record is shared by all calls, so whatever a caller needs from it has to be taken before
    // the next Call.
    pyvorn::BeginCall();
    using Result = decltype(body());
    if constexpr (std::is_void_v<Result>) {
        {
            // The GIL is given up before the lock is taken. A thread that kept it while waiting
            // for g_vorn would block the holder of the lock as soon as PollInterrupt needs the
            // GIL, and neither could go on. At the end of the block the lock is released first and
            // the GIL taken back after it.
            py::gil_scoped_release nogil;
            std::lock_guard<std::recursive_mutex> lock(g_vorn);
            body();
        }
        EndCall();
    } else {
        // The optional lets the result be built inside the block without a default constructor and
        // handed out once the GIL is back. The result is made without the GIL, so its type must
        // not hold Python objects.
        std::optional<Result> result;
        {
            py::gil_scoped_release nogil;
            std::lock_guard<std::recursive_mutex> lock(g_vorn);
            result.emplace(body());
        }
        // May throw, and the result is then dropped: a read whose transfer failed raises instead
        // of returning the number it was left with.
        EndCall();
        return std::move(*result);
    }
}

// The error lines VORN printed during the call, as one message.
std::string ErrorText(const char* fallback) {
    // Reads the record of the latest call, so it must run before another Call empties it. Two
    // error lines are joined by a line break; with none, fallback is the text.
    const pyvorn::CallRecord& record = pyvorn::Record();
    std::string text;
    for (const std::string& line : record.errors) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text.empty() ? fallback : text;
}

py::object ValueToPython(const Value& v) {
    if (v.isText) return py::str(v.text);
    return py::int_(v.number);
}

// Accepts Python ints from 0 to limit, which has to fit 32 bits. A bool passes, being a subclass
// of int, while floats and numpy integers raise TypeError.
uint32_t ToUnsigned(py::handle value, uint64_t limit, const char* what) {
    if (!py::isinstance<py::int_>(value)) throw py::type_error(std::string(what) + " must be an int");
    const py::int_ number = py::reinterpret_borrow<py::int_>(value);
    // Compared as Python ints, so that a value such as 2**70 is refused with this message and
    // never reaches the narrowing cast below.
    if (number < py::int_(0) || number > py::int_(limit))
        throw py::value_error(std::string(what) + " must be between 0 and " + std::to_string(limit));
    return number.cast<uint32_t>();
}

// ---- numpy when it is there ------------------------------------------------------

py::object Numpy() {
    // Never released: the interpreter may be gone when static objects are destroyed.
    static PyObject* numpy = nullptr;
    // The import is tried once per process. A failure is remembered too, so that later calls do
    // not search for numpy again.
    static bool tried = false;
    if (!tried) {
        tried = true;
        try {
            // release() hands the reference of the temporary module object to the static pointer,
            // which then keeps numpy loaded.
            numpy = py::module_::import("numpy").release().ptr();
        } catch (py::error_already_set&) {
            numpy = nullptr;
        }
    }
    return numpy ? py::reinterpret_borrow<py::object>(numpy) : py::object(py::none());
}

// A contiguous buffer of any Python object that offers one.
class Buffer {
public:
    // An object without a contiguous buffer, or a read-only one when writable is asked for, raises
    // here. A constructor that throws runs no destructor, so only a view that was obtained is
    // released.
    Buffer(py::handle object, bool writable) {
        if (PyObject_GetBuffer(object.ptr(), &view_, PyBUF_C_CONTIGUOUS | (writable ? PyBUF_WRITABLE : 0)) != 0)
            throw py::error_already_set();
    }
    // While the view is held, an exporter such as a bytearray refuses to be resized. That keeps
    // data() valid during a transfer that runs with the GIL released, so a Buffer must live until
    // its Call has returned.
    ~Buffer() { PyBuffer_Release(&view_); }
    // A copy would release the same view a second time.
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    uint8_t* data() const { return static_cast<uint8_t*>(view_.buf); }
    // Counts bytes, not items: a numpy uint32 array of 64 entries gives 256.
    std::size_t size() const { return static_cast<std::size_t>(view_.len); }

private:
    Py_buffer view_{};
};

// ---- the board --------------------------------------------------------------------

struct Board {
    std::string adapter;
    int board = 0;
    // Kept per object beside the process-wide g_open, so that an object closed earlier does not
    // close a board opened after it.
    bool closed = false;

    // Covers a Board that Python drops without close(). After close() the flag keeps it from
    // touching VORN again.
    ~Board() {
        if (!closed && g_open) {
            std::lock_guard<std::recursive_mutex> lock(g_vorn);
            pyvorn::CloseBoard();
            g_open = false;
        }
    }
};

// Serves close() and the end of a with block. It does not go through Call, so what VORN prints or
// asserts while closing is neither echoed nor raised. The flags change once the release has run,
// with the GIL held again.
void CloseBoard(Board& b) {
    if (b.closed) return;
    {
        py::gil_scoped_release nogil;
        std::lock_guard<std::recursive_mutex> lock(g_vorn);
        pyvorn::BeginCall();
        pyvorn::CloseBoard();
    }
    b.closed = true;
    g_open = false;
}

// Cannot use Call, which refuses to run while no board is open, and so empties the record and
// takes the lock itself. Without EndCall the opening output is not echoed, and a failure is raised
// as vorn.Error with the HCL's error code, not as TransportError. After a failure g_open is still
// false, so open() can be tried again.
std::unique_ptr<Board> OpenBoard(const std::string& adapter, int board, std::optional<std::string> serial,
                                 std::optional<std::string> chipdef, bool echo) {
    if (g_open)
        RaiseError("ERROR: A board is open already in this process. VORN serves one board per process: "
                   "close the other one first.");
    if (board < 0 || board > 7) throw py::value_error("board must be between 0 and 7");
    pyvorn::OpenRequest request;
    request.adapter = adapter;
    request.board = board;
    // An empty text counts as not given: the embedding then leaves the serial number variable and
    // the selected product as they are, so serial="" acts like None.
    request.serial = serial.value_or("");
    request.product = chipdef.value_or("");
    std::string error;
    bool ok;
    pyvorn::BeginCall();
    {
        py::gil_scoped_release nogil;
        std::lock_guard<std::recursive_mutex> lock(g_vorn);
        ok = pyvorn::OpenBoard(request, &error);
    }
    if (!ok) RaiseError(error.empty() ? "ERROR: The controller was not acquired." : error, seGetLastError());
    g_open = true;
    g_echo = echo;
    // pybind11 takes the unique_ptr over, so the end of the Python object runs ~Board.
    auto result = std::make_unique<Board>();
    result->adapter = adapter;
    result->board = board;
    return result;
}

// ---- registers --------------------------------------------------------------------

struct Registers {
    int width;  // 8 or 16
};

void CheckRegisterIndex(const Registers& r, uint32_t index, const char* op) {
    // An 8-bit access may use any index, since either byte of a 16-bit register has its own. A
    // 16-bit access at 25h is refused before anything is sent.
    if (r.width == 16 && (index & 1))
        RaiseError(std::string("ERROR: ") + op + "() Index must be even.");
}

uint32_t ReadRegister(const Registers& r, uint32_t index) {
    CheckRegisterIndex(r, index, "seReadReg16");
    if (r.width == 8) return Call([&] { return seReadReg8(index); });
    return Call([&] { return seReadReg16(index); });
}

void WriteRegister(const Registers& r, uint32_t index, py::handle value) {
    const uint32_t v = ToUnsigned(value, r.width == 8 ? 0xFF : 0xFFFF, "register value");
    CheckRegisterIndex(r, index, "seWriteReg16");
    if (r.width == 8) Call([&] { seWriteReg8(index, v); });
    else Call([&] { seWriteReg16(index, v); });
}

// Waits for bits in slices, so that Ctrl-C is noticed in between.
bool WaitBits(uint32_t index, uint32_t mask, bool set, uint32_t timeoutMs, uint32_t intervalMs, int width) {
    if (width != 8 && width != 16) throw py::value_error("width must be 8 or 16");
    if (width == 16 && (index & 1)) RaiseError("ERROR: seWaitRegSet16() Index must be even.");
    constexpr uint32_t kSliceMs = 50;
    return Call([&] {
        // The time still to spend. A slice never exceeds it, so the subtraction below cannot wrap.
        // Timeout 120 with interval 0 gives slices of 50, 50 and 20 ms; timeout 0 gives one try
        // with a slice of 0.
        uint32_t left = timeoutMs;
        for (;;) {
            uint32_t slice = left < kSliceMs ? left : kSliceMs;
            // A slice shorter than the interval would cut the pause between two reads, so it grows
            // to the interval, or to what is left if that is less: interval 80 with timeout 120
            // gives slices of 80 and 40 ms.
            if (slice < intervalMs) slice = intervalMs < left ? intervalMs : left;
            int done;
            if (width == 8)
                done = set ? seWaitRegSet8(index, mask, intervalMs, slice) : seWaitRegClear8(index, mask, intervalMs, slice);
            else
                done = set ? seWaitRegSet16(index, mask, intervalMs, slice)
                           : seWaitRegClear16(index, mask, intervalMs, slice);
            if (done) return true;
            left -= slice;
            // An interrupt leaves the loop as a timeout does, but its false does not reach the
            // caller, because EndCall raises the pending exception first.
            if (left == 0 || PollInterrupt()) return false;
        }
    });
}

// ---- features ---------------------------------------------------------------------

std::string Lower(std::string text) {
    // tolower is defined for values of unsigned char, so the cast keeps the bytes of a non-ASCII
    // name from going in as negative numbers.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A feature's value as SET shows it: the value (a number, or a text for text
// and sequence features), its unit, the register bits and the text form.
struct FeatureValue {
    std::string name;
    // This and raw are Python objects, so a FeatureValue may be made, copied or destroyed only
    // with the GIL held, which is why no Call body returns one.
    py::object value;
    std::string unit;
    py::object raw;
    std::string text;
};

// The gate in front of reading, writing and describing a feature: it returns the lowered name or
// raises with column 1. A name that is longer than a key can be, or that holds a bracket or a
// dollar sign, is refused without asking the chip definition.
std::string CheckedFeatureName(const std::string& name) {
    const std::string key = Lower(name);
    bool known = false;
    if (key.size() <= kMaxFeatureNameLen && key.find_first_of("[]$") == std::string::npos)
        known = Call([&] { return chipdef::TheChipDef().IsFeatureAvailable(key.c_str()); });
    if (!known) RaiseError(std::string("ERROR: ") + lang::tokenmsg::kUnknownFeature, display::CS_INVALID_ENTRY, 1);
    return key;
}

// Works in two steps: one Call gathers everything in the plain struct Read, and the Python objects
// are made from it afterwards, when the GIL is held. Because it is a single Call, value, raw bits
// and text are read with no other thread's call in between.
FeatureValue ReadFeature(const std::string& name) {
    const std::string key = CheckedFeatureName(name);
    struct Read {
        int error = 0;
        const char* message = nullptr;
        Value value;
        bool numeric = false;
        uint32_t raw = 0;
        std::string unit, text;
    };
    Read r = Call([&] {
        Read out;
        // A nonzero result means failure and is used below as the 1-based column of the exception;
        // the remaining fields then keep their defaults.
        out.error = ReadToken(key.c_str(), key.size(), out.value, false, &out.message);
        if (out.error) return out;
        ChipDef& chip = chipdef::TheChipDef();
        const int type = chip.GetFeatureType(key.c_str());
        // Text and sequence features are given no raw number: the register is not read for it, and
        // raw becomes None, not 0.
        out.numeric = type != FT_TEXT && type != FT_SEQU;
        if (out.numeric) out.raw = chip.GetRawValue(key.c_str());
        out.unit = chip.GetFeatureUnit(key.c_str());
        out.text = chip.GetValueText(key.c_str(), true);
        return out;
    });
    if (r.error) RaiseError(std::string("ERROR: ") + (r.message ? r.message : ""), display::CS_INVALID_ENTRY, r.error);
    FeatureValue fv;
    fv.name = key;
    fv.value = ValueToPython(r.value);
    // The unit may arrive with leading blanks, which are dropped: " pixels" becomes "pixels".
    fv.unit = r.unit;
    while (!fv.unit.empty() && fv.unit.front() == ' ') fv.unit.erase(fv.unit.begin());
    fv.raw = r.numeric ? py::object(py::int_(r.raw)) : py::object(py::none());
    fv.text = r.text;
    return fv;
}

// Turns the Python value into a Value with the GIL held, then hands it to the same setter that SET
// uses. Only the type and the size are checked here; whether the feature takes the value is
// decided by SetFeature, whose message goes into the exception.
void WriteFeature(const std::string& name, py::handle value) {
    const std::string key = CheckedFeatureName(name);
    Value v;
    py::handle given = value;
    py::object held;
    if (py::isinstance<FeatureValue>(value)) {
        // held keeps the inner object referenced as long as given points to it. The value is taken
        // over, not the raw bits, so it is converted anew for the target feature.
        held = value.cast<FeatureValue&>().value;
        given = held;
    }
    if (py::isinstance<py::bool_>(given)) v.SetNumber(given.cast<bool>() ? 1 : 0);
    else if (py::isinstance<py::int_>(given)) v.SetNumber(ToUnsigned(given, 0xFFFFFFFFu, "feature value"));
    else if (py::isinstance<py::str>(given)) {
        const std::string text = given.cast<std::string>();
        // size() counts UTF-8 bytes, so a text with non-ASCII letters reaches the limit with fewer
        // characters than the message names.
        if (text.size() >= kValueTextSize) throw py::value_error("feature text longer than 255 characters");
        v.SetText(text);
    } else {
        throw py::type_error("a feature takes an int or a str");
    }
    const char* message = nullptr;
    // The result doubles as the column, as with ReadToken: 0 is success, anything else the
    // position given to the exception.
    const int error = Call([&] { return lang::SetFeature(key.c_str(), v, false, &message); });
    if (error) RaiseError(std::string("ERROR: ") + (message ? message : ""), display::CS_INVALID_ENTRY, error);
}

struct Features {};

std::vector<std::string> FeatureNames() {
    return Call([] {
        std::vector<std::string> names;
        const char* keyName = nullptr;
        // Indexes run from 0 until GetFeatureKeyName returns false. The names are copied into
        // strings while the lock is held, so the list does not depend on the chip definition
        // afterwards.
        for (int n = 0; chipdef::TheChipDef().GetFeatureKeyName(n, keyName); ++n) names.emplace_back(keyName);
        return names;
    });
}

// What the information page of a feature explains, as data.
struct FeatureChoice {
    uint32_t first = 0, last = 0;
    std::string text;
    bool reserved = false;
};

struct FeatureInfo {
    std::string key, name, description, type, source, unit, page;
    // Empty optionals reach Python as None through pybind11/stl.h, which keeps "does not apply"
    // apart from a real 0, such as a smallest value of 0.
    std::optional<uint32_t> reg, regEnd, mask, min, max, step;
    std::optional<std::pair<int, int>> bits;
    std::optional<int> radix;
    bool readOnly = false, writeOnly = false;
    std::vector<FeatureChoice> values;
};

// FeatureInfo holds no Python objects, so it can be filled in a single Call without the GIL and
// returned as it is.
FeatureInfo GetFeatureInfoData(const std::string& name) {
    const std::string key = CheckedFeatureName(name);
    return Call([&] {
        ChipDef& chip = chipdef::TheChipDef();
        const char* k = key.c_str();
        FeatureInfo info;
        // May be null; the name then stays empty and the register fields None, while the queries
        // that go by key are still made.
        const FeatureDef* f = chip.FindFeatureRecord(k);
        info.key = key;
        info.name = f ? f->Name : "";
        info.description = chipdef::GetFeatureDescription(chip, k);
        const int type = chip.GetFeatureType(k);
        info.type = chipdef::FeatureTypeWord(type);
        info.source = chip.GetFeatureTitle(k, TF_REG | TF_SHORT);
        info.unit = chip.GetFeatureUnit(k);
        while (!info.unit.empty() && info.unit.front() == ' ') info.unit.erase(info.unit.begin());
        if (f && f->HasReg()) {
            info.reg = f->Reg;
            // An end register of 0 means that the feature is no span, and register_end stays None.
            if (f->RegEnd) info.regEnd = f->RegEnd;
            if (f->HasMask()) {
                info.mask = f->Mask;
                // The pair is given highest bit first: mask 7Fh covers bits 6 to 0 and gives (6,
                // 0). A negative lo means that there is no range, and bits stays None.
                const chipdef::BitRange range = chipdef::MaskBitRange(f->Mask);
                if (range.lo >= 0) info.bits = std::make_pair(range.hi, range.lo);
            }
        }
        // The limits, the step and the radix are asked for number and address features only; for
        // the other types these fields stay None.
        if (type == FT_NUMB || type == FT_ADDR) {
            info.min = chip.GetMin(k);
            info.max = chip.GetMax(k);
            info.step = chip.GetStep(k);
            info.radix = chip.GetFeatureRadix(k);
        }
        info.readOnly = chip.IsFeatureReadOnly(k);
        info.writeOnly = chip.IsFeatureWriteOnly(k);
        if (type == FT_LIST || type == FT_BOOL) {
            uint32_t from = 0, to = 0;
            // Value ranges are numbered from 0 until GetValueRange returns false. The text is
            // formatted from the first raw value and stands for the whole range from first to
            // last.
            for (int j = 0; chip.GetValueRange(k, j, from, to); ++j)
                info.values.push_back({from, to, chip.FormatValue(k, from, true), chip.IsValueReserved(k, j)});
        }
        chipdef::GetFeatureInfo(chip, k, info.page, nullptr, "\n", false, lang::kInfoPageColumns);
        return info;
    });
}

// ---- display memory ---------------------------------------------------------------

constexpr uint32_t kMemorySize = kLut1Address;  // display memory ends where LUT1 begins

struct Memory {
    int width;  // 8, 16 or 32 bits per index; slices only for 8
};

// Turns a Python index into a byte address. The whole unit has to lie in memory: with 4-byte units
// 5FFFCh is the last good address, while 5FFFDh raises IndexError before its alignment is looked
// at. An address inside the range but off the unit's grid, such as 2 for mem32, raises vorn.Error.
uint32_t MemoryIndex(py::handle index, uint32_t unitBytes) {
    if (!py::isinstance<py::int_>(index)) throw py::type_error("memory addresses are ints or slices");
    const long long i = index.cast<long long>();
    // The test for a negative number comes first, as the unsigned cast would make a huge address
    // of it.
    if (i < 0 || static_cast<unsigned long long>(i) + unitBytes > kMemorySize)
        throw py::index_error("address outside display memory (0 to 5FFFFh)");
    if (i % unitBytes) RaiseError("ERROR: The address must be a multiple of the unit size.");
    return static_cast<uint32_t>(i);
}

// Gives the first address and the length. The bounds are clipped to the memory and not refused, so
// 5FFF0h:70000h yields start 5FFF0h and length 10h.
std::pair<uint32_t, uint32_t> MemorySlice(py::handle index) {
    Py_ssize_t start = 0, stop = 0, step = 0;
    if (PySlice_Unpack(index.ptr(), &start, &stop, &step) < 0) throw py::error_already_set();
    PySlice_AdjustIndices(kMemorySize, &start, &stop, step);
    if (step != 1) throw py::value_error("display memory slices take no step");
    // A slice that ends before it starts is empty; without this line the length would turn into a
    // huge unsigned number.
    if (stop < start) stop = start;
    return {static_cast<uint32_t>(start), static_cast<uint32_t>(stop - start)};
}

py::object ReadMemory(const Memory& m, py::handle index) {
    if (PySlice_Check(index.ptr())) {
        if (m.width != 8) throw py::type_error("slices are read through mem (bytes)");
        const std::pair<uint32_t, uint32_t> range = MemorySlice(index);
        const uint32_t start = range.first, length = range.second;
        // The bytes object is allocated without contents and filled in place, which saves a copy.
        // This is permitted only while nobody else holds a reference to it, so it must not be
        // handed out before the read is done.
        py::bytes out(nullptr, length);
        // Taken before the Call, because its body runs without the GIL and may not use the Python
        // API.
        char* data = PyBytes_AS_STRING(out.ptr());
        if (length) Call([&] { seBurstReadMemory8(start, reinterpret_cast<uint8_t*>(data), length); });
        return out;
    }
    const uint32_t address = MemoryIndex(index, static_cast<uint32_t>(m.width / 8));
    return py::int_(Call([&] { return seReadMemoryWidth(address, static_cast<uint32_t>(m.width)); }));
}

void WriteMemory(const Memory& m, py::handle index, py::handle value) {
    if (PySlice_Check(index.ptr())) {
        if (m.width != 8) throw py::type_error("slices are written through mem (bytes)");
        const std::pair<uint32_t, uint32_t> range = MemorySlice(index);
        const uint32_t start = range.first, length = range.second;
        Buffer data(value, false);
        // Compared with the clipped length, so data that would run past the end of memory is
        // refused as a whole, not written in part.
        if (data.size() != length)
            throw py::value_error("the data (" + std::to_string(data.size()) + " bytes) must fill the slice (" +
                                  std::to_string(length) + " bytes)");
        if (length) Call([&] { seBurstWriteMemory8(start, data.data(), length); });
        return;
    }
    const uint32_t unit = static_cast<uint32_t>(m.width / 8);
    const uint32_t address = MemoryIndex(index, unit);
    // The largest value of the unit: FFh for 8 bits, FFFFh for 16, FFFFFFFFh for 32.
    const uint32_t v = ToUnsigned(value, m.width == 32 ? 0xFFFFFFFFull : (1ull << m.width) - 1, "memory value");
    Call([&] { seWriteMemoryWidth(address, static_cast<uint32_t>(m.width), v); });
}

void ReadMemoryInto(uint32_t address, py::handle target) {
    Buffer data(target, true);
    // Added in 64 bits, because in 32 bits an address near FFFFFFFFh would wrap round to a small
    // sum and pass the test.
    if (uint64_t{address} + data.size() > kMemorySize) throw py::index_error("the read runs past display memory");
    // The buffer's own size is the length of the read. An empty buffer sends nothing, and the
    // range test above keeps the size within 32 bits.
    if (data.size()) Call([&] { seBurstReadMemory8(address, data.data(), static_cast<uint32_t>(data.size())); });
}

void FillMemory(uint32_t address, uint32_t length, uint32_t value, int unit) {
    if (unit != 8 && unit != 16 && unit != 32) throw py::value_error("unit must be 8, 16 or 32");
    const uint32_t bytes = static_cast<uint32_t>(unit / 8);
    if (uint64_t{address} + length > kMemorySize) throw py::index_error("the fill runs past display memory");
    if (address % bytes) RaiseError("ERROR: The address must be a multiple of the unit size.");
    // Shifting a 32-bit number by 32 is undefined in C++, so that unit is left out; it has room
    // for each value anyway. For unit 8, value 100h leaves 1 after the shift and is refused.
    if (unit < 32 && value >> unit) throw py::value_error("value wider than the unit");
    const uint32_t count = length / bytes;
    if (!count) return;
    Call([&] {
        if (unit == 8) seFillMemory8(address, value, count);
        else if (unit == 16) seFillMemory16(address, value, count);
        else seFillMemory32(address, value, count);
    });
}

// ---- look-up tables ---------------------------------------------------------------

struct LookUpTable {
    uint32_t table;  // 0: LUT1 (main layer), 1: LUT2 (PIP layer)
};

py::object EntriesToPython(const std::vector<uint32_t>& entries) {
    py::object numpy = Numpy();
    if (!numpy.is_none()) {
        // The array is created without contents and filled with one memcpy through its buffer,
        // which avoids a Python int for each entry. An empty slice gives an array of length 0.
        py::object array = numpy.attr("empty")(entries.size(), "dtype"_a = numpy.attr("uint32"));
        Buffer out(array, true);
        std::memcpy(out.data(), entries.data(), entries.size() * sizeof(uint32_t));
        return array;
    }
    py::object array = py::module_::import("array").attr("array")("I");
    for (uint32_t e : entries) array.attr("append")(e);
    return array;
}

// A slice of LUT entries: its first entry and how many (no step).
std::pair<uint32_t, uint32_t> LutSlice(py::handle index) {
    Py_ssize_t start = 0, stop = 0, step = 0;
    if (PySlice_Unpack(index.ptr(), &start, &stop, &step) < 0) throw py::error_already_set();
    PySlice_AdjustIndices(kLutEntryCount, &start, &stop, step);
    if (step != 1) throw py::value_error("LUT slices take no step");
    // A stop at or before the start gives count 0, so lut1[4:2] is empty and nothing is
    // transferred for it.
    return {static_cast<uint32_t>(start), stop > start ? static_cast<uint32_t>(stop - start) : 0};
}

py::object ReadLut(const LookUpTable& t, py::handle index) {
    if (PySlice_Check(index.ptr())) {
        const std::pair<uint32_t, uint32_t> slice = LutSlice(index);
        const uint32_t start = slice.first, count = slice.second;
        std::vector<uint32_t> entries(count);
        // seLcdGetLut writes through the pointer, so the vector was given its full size
        // beforehand. Start and count come clipped from LutSlice and stay inside the table.
        if (count) Call([&] { seLcdGetLut(start, entries.data(), count, t.table); });
        return EntriesToPython(entries);
    }
    // A single index is not counted from the end: lut1[-1] raises ValueError, while the slice
    // lut1[-1:] gives the last entry.
    const uint32_t i = ToUnsigned(index, kLutEntryCount - 1, "LUT index");
    return py::int_(Call([&] { return seLcdGetLutEntry(i, t.table); }));
}

void WriteLut(const LookUpTable& t, py::handle index, py::handle value) {
    if (PySlice_Check(index.ptr())) {
        const std::pair<uint32_t, uint32_t> slice = LutSlice(index);
        const uint32_t start = slice.first, count = slice.second;
        std::vector<uint32_t> entries;
        // All entries are converted before the transfer. Iterating runs Python code, which needs
        // the GIL, and a bad entry in the middle must not leave the table half written.
        for (py::handle e : value) entries.push_back(ToUnsigned(e, 0xFFFFFF, "LUT entry"));
        if (entries.size() != count)
            throw py::value_error("the entries (" + std::to_string(entries.size()) + ") must fill the slice (" +
                                  std::to_string(count) + ")");
        if (count) Call([&] { seLcdSetLut(start, entries.data(), count, t.table); });
        return;
    }
    const uint32_t i = ToUnsigned(index, kLutEntryCount - 1, "LUT index");
    const uint32_t entry = ToUnsigned(value, 0xFFFFFF, "LUT entry");
    Call([&] { seLcdSetLutEntry(i, &entry, t.table); });
}

// ---- commands ---------------------------------------------------------------------

struct CommandResult {
    bool ok = false;
    uint32_t status = display::CS_OK;
    std::string text;
    // A Python object, so a CommandResult is made in Finish, after the Call, and not in its body.
    py::object value;
    std::string error;
};

// One word table for all commands. It is used inside Call bodies only, where g_vorn keeps two
// threads from filling it at once.
ArgVector& Words() {
    static ArgVector words;
    return words;
}

// Copies the words into the fixed slots of the table, word 0 being the command or script name.
// Both limits are strict: the number of words stays below kArgWords, and a word stays below
// kArgWordSize so that its terminating zero, the extra byte in the copy, fits too.
void FillWords(ArgVector& argv, const std::vector<std::string>& words) {
    if (words.size() >= static_cast<std::size_t>(kArgWords))
        RaiseError("ERROR: Too many arguments (max " + std::to_string(kArgWords - 1) + ").");
    argv.Clear();
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].size() >= kArgWordSize) RaiseError("ERROR: An argument is longer than 255 characters.");
        std::memcpy(argv[static_cast<int>(i)], words[i].c_str(), words[i].size() + 1);
    }
}

// Reads the command status and the call record, both process-wide, so it has to follow its Call
// directly. A status left by the command is passed on as it is, for example 2 for a refused SHOW
// option; a line that failed without leaving one gets CS_REPORTED (0xFFFE), and success without
// one gives 0.
CommandResult Finish(bool ok, const Value& value) {
    CommandResult r;
    r.ok = ok;
    const uint32_t status = display::LastCommandStatus();
    r.status = status != display::CS_OK ? status : (ok ? display::CS_OK : display::CS_REPORTED);
    r.text = pyvorn::Record().text;
    r.value = ValueToPython(value);
    // Error lines are kept only for a failure: a line can print an error on the way and still end
    // well, and then they are found in text alone.
    r.error = ok ? "" : ErrorText("");
    return r;
}

// Runs one statement line (statements, assignments, scripts) as typed at the prompt.
CommandResult RunLine(const std::string& line) {
    Value value;
    const bool ok = Call([&] {
        // Without this a line that leaves no status would be reported with that of an earlier
        // command.
        display::ClearLastCommandStatus();
        value.Clear();
        const bool done = shell::ExecuteLine(line.c_str(), line.size(), nullptr, &value);
        shell::Shell().quit = false;  // Q ends nothing here: close() does
        return done;
    });
    return Finish(ok, value);
}

CommandResult RunScriptFile(const std::string& path, const std::vector<std::string>& args) {
    // The script's path takes the place of the command name in word 0, and its arguments follow
    // from word 1 on.
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    Value value;
    const bool ok = Call([&] {
        FillWords(Words(), words);
        display::ClearLastCommandStatus();
        value.Clear();
        const bool done = shell::RunScript(true, static_cast<int>(words.size()), Words(), value);
        // Cleared as in RunLine, so that a script which quits does not leave the flag standing for
        // the next call.
        shell::Shell().quit = false;
        return done;
    });
    return Finish(ok, value);
}

// Runs one command from its words; raises vorn.Error when it fails and
// returns what it printed.
std::string RunCommandWords(const std::vector<std::string>& words) {
    // The common way of init, reset, show, fload and fdump. The words go into separate slots and
    // are not joined into a line, so a blank inside one does not split it. Unlike RunLine, a
    // failure raises here and the caller gets the printed text alone.
    Value value;
    const bool ok = Call([&] {
        FillWords(Words(), words);
        display::ClearLastCommandStatus();
        value.Clear();
        const bool done = shell::ExecuteCommand(static_cast<int>(words.size()), Words(), value);
        shell::Shell().quit = false;
        return done;
    });
    CommandResult r = Finish(ok, value);
    // The record is still that of this command, since no other Call came in between. A command
    // that fails without printing an error gives a made-up text, such as "ERROR: init failed."
    if (!ok) RaiseError(ErrorText(("ERROR: " + words.front() + " failed.").c_str()), r.status);
    return r.text;
}

// Keyword arguments of SHOW, FLOAD and FDUMP: the option letters of the
// command, and longer names for them.
struct OptionName {
    // The name used in Python; option is what the command gets. Several keywords may lead to one
    // option, as w and width both lead to W, but each keyword should stand in one row, because
    // AddOptions takes the last match.
    const char* keyword;
    const char* option;
    bool hex = false;  // the option reads hexadecimal numbers
};

// The colours are the hexadecimal rows: fg=0xFF00 becomes FG=0FF00, while w=120 stays decimal as
// W=120.
const OptionName kShowOptions[] = {
    {"d", "D"},   {"delay", "D"},  {"f", "F"},    {"format", "F"},     {"g", "G"},   {"step", "G"},
    {"h", "H"},   {"height", "H"}, {"w", "W"},    {"width", "W"},      {"n", "N"},   {"frames", "N"},
    {"r", "R"},   {"rate", "R"},   {"t", "T"},    {"te", "T"},         {"lw", "LW"}, {"line_width", "LW"},
    {"fg", "FG", true}, {"bg", "BG", true},    {"gw", "GW"},  {"grid_width", "GW"}, {"gh", "GH"}, {"grid_height", "GH"},
    {"st", "ST"}, {"time", "ST"},  {"lc", "LC"},  {"te_line_count", "LC"},
};
const OptionName kLoadOptions[] = {
    {"a", "A"}, {"all_frames", "A"}, {"b", "B"}, {"burst", "B"},    {"d", "D"},   {"delay", "D"},
    {"f", "F"}, {"format", "F"},     {"l", "L"}, {"loops", "L"},    {"n", "N"},   {"writes", "N"},
    {"o", "O", true}, {"offset", "O", true},     {"p", "P"}, {"position", "P"}, {"r", "R"},   {"rate", "R"},
    {"t", "T"}, {"te", "T"},         {"v", "V"}, {"frames", "V"},   {"lc", "LC"}, {"te_line_count", "LC"},
};
// No row is marked hexadecimal, so each int given to fdump as an option goes out in decimal.
const OptionName kDumpOptions[] = {
    {"a", "A"}, {"append", "A"}, {"b", "B"}, {"burst", "B"}, {"n", "N"},     {"times", "N"}, {"d", "D"},
    {"delay", "D"}, {"w", "W"},  {"width", "W"}, {"h", "H"}, {"height", "H"}, {"f", "F"},   {"format", "F"},
};

// A value as a command word: ints in the option's radix, booleans as ON/OFF,
// texts as given.
std::string OptionValue(py::handle value, const OptionName& row) {
    const std::string option = row.option;
    // Has to come before the int test, because a Python bool is an int as well: all_frames=True
    // would otherwise become A=1 instead of A=ON.
    if (py::isinstance<py::bool_>(value)) return value.cast<bool>() ? "ON" : "OFF";
    if (py::isinstance<py::int_>(value)) {
        const uint32_t number = ToUnsigned(value, 0xFFFFFFFFu, option.c_str());
        char text[16];
        // The leading 0 makes a hexadecimal word start with a digit, so FFh goes out as 0FF. The
        // longest results, 0FFFFFFFF and 4294967295, fit the 16 characters with their terminating
        // zero.
        std::snprintf(text, sizeof text, row.hex ? "0%X" : "%u", number);
        return text;
    }
    if (py::isinstance<py::str>(value)) return value.cast<std::string>();
    throw py::type_error("option " + option + " takes an int, a bool or a str");
}

// Appends one word for each keyword, in the order the caller gave them. N is deduced from the
// table, so a new row needs no count. The name is looked up before the value, so an unknown
// keyword raises TypeError even when its value is None.
template <std::size_t N>
void AddOptions(std::vector<std::string>& words, const py::kwargs& options, const OptionName (&table)[N],
                const char* command) {
    for (auto item : options) {
        const std::string keyword = py::str(item.first);
        const OptionName* found = nullptr;
        for (const OptionName& row : table)
            if (keyword == row.keyword) found = &row;
        if (!found) throw py::type_error(std::string(command) + "() got an unexpected keyword argument '" + keyword + "'");
        if (item.second.is_none()) continue;
        words.push_back(std::string(found->option) + "=" + OptionValue(item.second, *found));
    }
}

// Writes a number with a leading 0 and the suffix h: 400h becomes 0400h. The longest result has
// ten characters.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0%Xh", value);
    return text;
}

std::string UnitSuffix(int unit) {
    // Other units are refused here, which LengthWord relies on: it divides by unit / 8, and that
    // is 0 for a unit below 8. This function therefore has to run first.
    if (unit != 8 && unit != 16 && unit != 32) throw py::value_error("unit must be 8, 16 or 32");
    return std::to_string(unit);
}

// A length in bytes as the commands' "L" word, which counts units.
std::string LengthWord(py::handle length, int unit) {
    // The bytes are turned into units: 400h bytes with unit 32 give L0100h. A remainder is
    // refused, not rounded away.
    const uint32_t bytes = ToUnsigned(length, 0xFFFFFFFFu, "length");
    const uint32_t unitBytes = static_cast<uint32_t>(unit / 8);
    if (bytes % unitBytes) throw py::value_error("length must be a multiple of the unit size");
    return "L" + Hex(bytes / unitBytes);
}

std::string FileWord(const std::string& path) {
    std::string word;
    // The 253 is what 255 leaves beside the two quotes. A backslash or a quote in the name takes
    // two places, so such a name reaches the limit sooner. A name with a zero byte in it is
    // refused by the same line.
    if (!pyvorn::QuoteFileName(path, &word)) RaiseError("ERROR: The file name is longer than VORN takes (253 characters).");
    return word;
}

std::string Show(Board&, py::object pattern, py::object layer, py::object mem, bool fdump, bool ani, const py::kwargs& options) {
    // show("uber", layer="pip", w=120, h=80) ends up as the words show, PIP, PAT=uber, W=120 and
    // H=80.
    std::vector<std::string> words{"show"};
    // pip is recognised in any letter case and sent in capitals; another text goes out as it was
    // given, and the command decides about it.
    if (!layer.is_none()) words.push_back(Lower(layer.cast<std::string>()) == "pip" ? "PIP" : layer.cast<std::string>());
    if (!mem.is_none()) words.push_back("MEM:" + Hex(ToUnsigned(mem, 0xFFFFFFFFu, "mem")));
    if (!pattern.is_none()) words.push_back("PAT=" + pattern.cast<std::string>());
    if (fdump) words.push_back("FDUMP");
    if (ani) words.push_back("ANI");
    AddOptions(words, options, kShowOptions, "show");
    return RunCommandWords(words);
}

std::string Load(Board&, const std::string& path, const std::string& area, py::object start, py::object length, int unit,
                 const py::kwargs& options) {
    // fload("data.bin", "mem", 0x1000, 0x400) gives the words fload8, the quoted name, mem, 01000h
    // and L0400h. The elements of a braced list are evaluated from left to right, so the unit is
    // checked before the name and before LengthWord runs below.
    std::vector<std::string> words{"fload" + UnitSuffix(unit), FileWord(path), area};
    // Without a start no range is sent and a given length is ignored. A start with no length, or
    // with "*", sends the word * in place of a length.
    if (!start.is_none()) {
        words.push_back(Hex(ToUnsigned(start, 0xFFFFFFFFu, "start")));
        if (length.is_none() || (py::isinstance<py::str>(length) && length.cast<std::string>() == "*"))
            words.push_back("*");
        else
            words.push_back(LengthWord(length, unit));
    }
    AddOptions(words, options, kLoadOptions, "fload");
    return RunCommandWords(words);
}

std::string Dump(Board&, const std::string& path, const std::string& area, uint32_t start, py::handle length,
                 int unit, const py::kwargs& options) {
    // The order of the list matters: UnitSuffix refuses a unit such as 4 before LengthWord, the
    // last element, would divide by 4 / 8 = 0. The path nul, in any letter case, goes out as the
    // bare word NUL and not as a quoted file name.
    std::vector<std::string> words{"fdump" + UnitSuffix(unit),
                                   Lower(path) == "nul" ? std::string("NUL") : FileWord(path), area, Hex(start),
                                   LengthWord(length, unit)};
    AddOptions(words, options, kDumpOptions, "fdump");
    return RunCommandWords(words);
}

// ---- the panel --------------------------------------------------------------------

py::object Panel() {
    // Set inside the Call and judged after it, because raising a Python exception needs the GIL.
    // When it is false the picture is not used.
    bool simulated = false;
    pyvorn::PanelPicture picture = Call([&] {
        pyvorn::PanelPicture p;
        simulated = pyvorn::ComposeSimulatedPanel(&p);
        return p;
    });
    if (!simulated) RaiseError("ERROR: panel() shows the simulated board's panel; this board is not simulated.");
    py::tuple shape = py::make_tuple(picture.height, picture.width, 3);
    // A copy owned by Python, since picture ends with this function. Its size has to be height
    // times width times 3, or the reshape below fails.
    py::bytes pixels(reinterpret_cast<const char*>(picture.rgb.data()), picture.rgb.size());
    py::object numpy = Numpy();
    if (numpy.is_none()) return py::make_tuple(pixels, shape);
    // frombuffer gives a read-only view of the bytes object. The final copy makes an array that
    // owns its memory and can be written to.
    return numpy.attr("frombuffer")(pixels, "dtype"_a = numpy.attr("uint8")).attr("reshape")(shape).attr("copy")();
}

// The folder of this module's file: VORN's loadable modules (video files)
// are looked for there first.
std::string ModuleFolder() {
    // dladdr looks up which loaded file holds the address of this function. That is the extension
    // module itself, so the folder found is not that of the Python program.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) || !info.dli_fname) return "";
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    // For /vorn.so the slash is at position 0, and the length 1 keeps "/" instead of an empty
    // text. A file name without a slash gives an empty text.
    return slash == std::string::npos ? "" : path.substr(0, slash ? slash : 1);
}

// vorn.Error and vorn.TransportError, and the module's constants.
void DefineErrors(py::module_& m) {
    // Attributes of the class serve as defaults, so message, status and column can also be read on
    // an Error that Python code raised itself, without RaiseWith.
    py::dict errorAttributes;
    errorAttributes["message"] = "";
    errorAttributes["status"] = py::int_(static_cast<uint32_t>(display::CS_INVALID_ENTRY));
    errorAttributes["column"] = py::none();
    g_error = PyErr_NewExceptionWithDoc("vorn.Error", docs::kError, PyExc_Exception, errorAttributes.ptr());
    py::dict transportAttributes;
    // This empty list belongs to the class; RaiseWith sets a separate one on each exception that
    // EndCall raises.
    transportAttributes["messages"] = py::list();
    // With g_error as the base, an except clause for vorn.Error catches transport failures too, so
    // code that tells them apart has to name TransportError first.
    g_transportError = PyErr_NewExceptionWithDoc("vorn.TransportError", docs::kTransportError, g_error,
                                                 transportAttributes.ptr());
    if (!g_error || !g_transportError) throw py::error_already_set();
    // Assigning through a handle makes the module take its own reference, and the global pointer
    // keeps the one it has.
    m.attr("Error") = py::handle(g_error);
    m.attr("TransportError") = py::handle(g_transportError);
    m.attr("MEMORY_SIZE") = kMemorySize;
    m.attr("LUT_ENTRIES") = kLutEntryCount;
}

// What a feature read and its information page give: FeatureValue, FeatureChoice, FeatureInfo.
void DefineFeatureTypes(py::module_& m) {
    py::class_<FeatureValue>(m, "FeatureValue", docs::kFeatureValue)
        .def_readonly("name", &FeatureValue::name, "The feature's key name (lower case).")
        .def_readonly("value", &FeatureValue::value, "The value: an int, or a str for TEXT and SEQU features.")
        .def_readonly("unit", &FeatureValue::unit, "The unit of the value ('pixels', ...); '' when it has none.")
        .def_readonly("raw", &FeatureValue::raw, "The register bits behind the value (SET's hexadecimal); None for texts.")
        .def_readonly("text", &FeatureValue::text, "The value as SET shows it in brackets ('320 pixels', 'RGB 8:8:8').")
        .def("__int__", [](const FeatureValue& f) -> py::object { return py::int_(f.value); })
        .def("__index__", [](const FeatureValue& f) -> py::object { return py::int_(f.value); })
        .def("__str__", [](const FeatureValue& f) { return f.text; })
        .def("__repr__",
             [](const FeatureValue& f) {
                 // repr() quotes the texts and leaves numbers bare, which gives for example
                 // FeatureValue('hdp', 320, 'pixels').
                 return "FeatureValue(" + py::repr(py::str(f.name)).cast<std::string>() + ", " +
                        py::repr(f.value).cast<std::string>() + ", " + py::repr(py::str(f.unit)).cast<std::string>() +
                        ")";
             })
        .def("__eq__",
             [](const FeatureValue& f, py::object other) -> py::object {
                 // Two feature values are equal when their values are; name and unit play no part,
                 // so two features that both read 320 compare equal.
                 if (py::isinstance<FeatureValue>(other)) return f.value.equal(other.cast<const FeatureValue&>().value) ? py::bool_(true) : py::bool_(false);
                 if (py::isinstance<py::int_>(other) || py::isinstance<py::str>(other))
                     return py::bool_(f.value.equal(other));
                 // Returning NotImplemented lets Python try the other operand's comparison and
                 // then fall back to identity, so comparing with a list gives False and raises
                 // nothing.
                 return py::reinterpret_borrow<py::object>(Py_NotImplemented);
             })
        .def("__hash__", [](const FeatureValue& f) { return py::hash(f.value); });

    py::class_<FeatureChoice>(m, "FeatureChoice", "One value of a LIST or BOOL feature, as its page lists it.")
        .def_readonly("first", &FeatureChoice::first, "The first raw value the text stands for.")
        .def_readonly("last", &FeatureChoice::last, "The last one (equal to first for a single value).")
        .def_readonly("text", &FeatureChoice::text, "The value's text ('RGB 5:6:5').")
        .def_readonly("reserved", &FeatureChoice::reserved, "True for a value marked [RESERVED].")
        .def("__repr__", [](const FeatureChoice& c) {
            // Two numbers of eight digits with their h and the dash take 19 characters, well
            // inside the buffer. A single value prints as 3h, a range as 3h-7h.
            char range[48];
            if (c.first == c.last) std::snprintf(range, sizeof range, "%Xh", c.first);
            else std::snprintf(range, sizeof range, "%Xh-%Xh", c.first, c.last);
            return std::string("FeatureChoice(") + range + " = " + py::repr(py::str(c.text)).cast<std::string>() + ")";
        });

    py::class_<FeatureInfo>(m, "FeatureInfo", docs::kFeatureInfo)
        .def_readonly("key", &FeatureInfo::key, "The key name (lower case).")
        .def_readonly("name", &FeatureInfo::name, "The feature's name ('Horizontal Display Period').")
        .def_readonly("description", &FeatureInfo::description, "Its description; '' when it has none.")
        .def_readonly("type", &FeatureInfo::type, "'NUMB', 'ADDR', 'FREQ', 'TEXT', 'LIST', 'BOOL' or 'SEQU'.")
        .def_readonly("source", &FeatureInfo::source, "Where it lives, as SET writes it ('REG[24h-b6:0]', 'CODE').")
        .def_readonly("register", &FeatureInfo::reg, "The register index, or None for a feature without one.")
        .def_readonly("register_end", &FeatureInfo::regEnd, "The last register of a span feature, or None.")
        .def_readonly("mask", &FeatureInfo::mask, "The bit mask within the register, or None.")
        .def_readonly("bits", &FeatureInfo::bits, "(highest, lowest) bit, as in REG[24h-b6:0]; None without a mask.")
        .def_readonly("unit", &FeatureInfo::unit, "The unit of the value; '' when it has none.")
        .def_readonly("min", &FeatureInfo::min, "Smallest value SET accepts (NUMB, ADDR); else None.")
        .def_readonly("max", &FeatureInfo::max, "Largest value SET accepts (NUMB, ADDR); else None.")
        .def_readonly("step", &FeatureInfo::step, "Values must be min + a multiple of step (NUMB, ADDR); else None.")
        .def_readonly("radix", &FeatureInfo::radix, "Radix a text value is read in (NUMB, ADDR); else None.")
        .def_readonly("read_only", &FeatureInfo::readOnly, "True when the feature should not be set.")
        .def_readonly("write_only", &FeatureInfo::writeOnly, "True when the feature cannot be read.")
        .def_readonly("values", &FeatureInfo::values, "The possible values of a LIST or BOOL feature (FeatureChoice).")
        .def_readonly("page", &FeatureInfo::page, "The information page as '? name' shows it for an exact match.")
        .def("__repr__", [](const FeatureInfo& i) { return "FeatureInfo(" + i.key + ": " + i.type + " " + i.source + ")"; });
}

// The result of a command line or script.
void DefineCommandResult(py::module_& m) {
    py::class_<CommandResult>(m, "CommandResult", docs::kCommandResult)
        .def_readonly("ok", &CommandResult::ok, "True when every statement succeeded.")
        .def_readonly("status", &CommandResult::status, docs::kStatus)
        .def_readonly("text", &CommandResult::text, "Everything the line printed.")
        .def_readonly("value", &CommandResult::value, "The result value of the last statement that ran (int or str).")
        .def_readonly("error", &CommandResult::error, "The error lines printed, '' when ok.")
        .def("__bool__", [](const CommandResult& r) { return r.ok; })
        .def("check",
             [](const CommandResult& r) -> const CommandResult& {
                 // Uses the error and status kept in the result, so check() also works after later
                 // calls have emptied the record.
                 if (!r.ok) RaiseError(r.error.empty() ? "ERROR: The command failed." : r.error, r.status);
                 // Returned by reference, so Python gets the same CommandResult back and can go on
                 // with it, as in b.command("x 02").check().value.
                 return r;
             },
             py::return_value_policy::reference_internal, "Raises vorn.Error unless ok; returns the result.")
        .def("__repr__", [](const CommandResult& r) {
            return std::string("CommandResult(ok=") + (r.ok ? "True" : "False") + ", status=" + std::to_string(r.status) +
                   ", value=" + py::repr(r.value).cast<std::string>() + ")";
        });
}

// The board's indexable views: registers, features, display memory, LUTs.
void DefineAccessors(py::module_& m) {
    // The first parameter of ReadRegister and WriteRegister is the view, so these free functions
    // can be bound as methods; Memory and LookUpTable are bound in the same way.
    py::class_<Registers>(m, "Registers", docs::kRegisters)
        .def_readonly("width", &Registers::width, "Bits per access: 8 or 16.")
        .def("__getitem__", &ReadRegister, "index"_a, "Reads the register at `index`.")
        .def("__setitem__", &WriteRegister, "index"_a, "value"_a, "Writes `value` to the register at `index`.");

    py::class_<Features>(m, "Features", docs::kFeatures)
        .def("__getitem__", [](const Features&, const std::string& name) { return ReadFeature(name); }, "name"_a,
             "Reads the feature as SET shows it (a FeatureValue).")
        .def("__setitem__", [](const Features&, const std::string& name, py::handle v) { WriteFeature(name, v); },
             "name"_a, "value"_a, "Writes the feature as SET does (int, or a str as typed at SET's prompt).")
        .def("__contains__",
             [](const Features&, const std::string& name) {
                 // Makes the same tests as CheckedFeatureName but answers False where that one
                 // raises, as Python expects of the in operator.
                 const std::string key = Lower(name);
                 return key.size() <= kMaxFeatureNameLen && key.find_first_of("[]$") == std::string::npos &&
                        Call([&] { return chipdef::TheChipDef().IsFeatureAvailable(key.c_str()); });
             })
        .def("keys", [](const Features&) { return FeatureNames(); }, "The key names of every feature of the chip.")
        .def("__iter__", [](const Features&) { return py::iter(py::cast(FeatureNames())); })
        .def("__len__", [](const Features&) { return FeatureNames().size(); });

    py::class_<Memory>(m, "Memory", docs::kMemory)
        .def_readonly("width", &Memory::width, "Bits per index: 8, 16 or 32.")
        .def("__len__", [](const Memory& mem) { return kMemorySize / static_cast<uint32_t>(mem.width / 8); })
        .def("__getitem__", &ReadMemory, "index"_a, "A unit at an address (int), or bytes for a slice (mem only).")
        .def("__setitem__", &WriteMemory, "index"_a, "value"_a,
             "Writes a unit (int), or a slice from bytes, bytearray, memoryview or a numpy array (mem only).")
        .def("readinto", [](const Memory&, uint32_t address, py::handle buffer) { ReadMemoryInto(address, buffer); },
             "address"_a, "buffer"_a,
             "Reads len(buffer) bytes from `address` into a writable buffer (bytearray, numpy array) in one block read.");

    py::class_<LookUpTable>(m, "LookUpTable", docs::kLookUpTable)
        .def_readonly("table", &LookUpTable::table, "0 for LUT1 (main layer), 1 for LUT2 (PIP layer).")
        .def("__len__", [](const LookUpTable&) { return kLutEntryCount; })
        .def("__getitem__", &ReadLut, "index"_a, "An entry 00RRGGBBh (int), or an array for a slice.")
        .def("__setitem__", &WriteLut, "index"_a, "value"_a, "Writes an entry, or a slice from a sequence of ints.")
        .def("init", [](const LookUpTable& t) { Call([&] { seLcdInitLut(t.table); }); },
             "Loads the default contents for the layer's colour format.");
}

// The open board and vorn.open.
void DefineBoard(py::module_& m) {
    // The views given out by the properties hold just a width or a table number and no link to
    // this object; an access through one goes to the board that is open at that moment. The
    // getters call CheckOpen so that b.mem on a closed board raises at once and not at its first
    // use. simulated looks at closed first and so answers False instead of raising.
    py::class_<Board>(m, "Board", docs::kBoard)
        .def_readonly("adapter", &Board::adapter, "'sim' or 'usb'.")
        .def_readonly("board", &Board::board, "The board number (KQ9BOARD).")
        .def_property_readonly("closed", [](const Board& b) { return b.closed; }, "True after close().")
        .def_property_readonly("simulated", [](const Board& b) { return !b.closed && Call([] { return hcl::UsingSimulatedBoard(); }); },
                               "True when the board is the simulated one.")
        .def_property("echo", [](const Board&) { return g_echo; }, [](Board&, bool on) { g_echo = on; },
                      "When true, whatever VORN prints is also written to sys.stdout.")
        .def("close", &CloseBoard, docs::kClose)
        .def("__enter__", [](Board& b) -> Board& { CheckOpen(); return b; }, py::return_value_policy::reference,
             "Returns the board itself.")
        .def("__exit__", [](Board& b, py::args) { CloseBoard(b); return false; },
             "Closes the board (see close()); exceptions pass on.")
        .def("__repr__", [](const Board& b) {
            // Uses the object's own fields only, so a closed board can still be printed.
            return "<vorn.Board " + b.adapter + " board " + std::to_string(b.board) + (b.closed ? " (closed)>" : ">");
        })
        .def_property_readonly("reg8", [](Board&) { CheckOpen(); return Registers{8}; }, "8-bit register access: b.reg8[0x11].")
        .def_property_readonly("reg16", [](Board&) { CheckOpen(); return Registers{16}; }, "16-bit register access: b.reg16[0x24] = 0x28 (even index).")
        .def("modify",
             [](Board&, uint32_t index, uint32_t mask, uint32_t value, int width) {
                 if (width != 8 && width != 16) throw py::value_error("width must be 8 or 16");
                 // Tested before the Call, so nothing is sent for an odd index, and the message
                 // carries the name of the HCL function as in ReadRegister.
                 if (width == 16 && (index & 1)) RaiseError("ERROR: seModifyReg16() Index must be even.");
                 // The read and the write are one HCL call within one Call, so no other Python
                 // thread can change the register between them.
                 return Call([&] { return width == 8 ? seModifyReg8(index, mask, value) : seModifyReg16(index, mask, value); });
             },
             "index"_a, "mask"_a, "value"_a, "width"_a = 16, docs::kModify)
        .def("wait_bits",
             [](Board&, uint32_t index, uint32_t mask, bool set, uint32_t timeout_ms, uint32_t interval_ms, int width) {
                 return WaitBits(index, mask, set, timeout_ms, interval_ms, width);
             },
             "index"_a, "mask"_a, "set"_a = true, "timeout_ms"_a = 1000, "interval_ms"_a = 0, "width"_a = 16,
             docs::kWaitBits)
        .def_property_readonly("features", [](Board&) { CheckOpen(); return Features{}; }, "The chip's features by key name (Features).")
        .def("feature_info", [](Board&, const std::string& name) { return GetFeatureInfoData(name); }, "name"_a,
             docs::kFeatureInfoMethod)
        .def_property_readonly("mem", [](Board&) { CheckOpen(); return Memory{8}; }, docs::kMem)
        .def_property_readonly("mem16", [](Board&) { CheckOpen(); return Memory{16}; }, "Display memory in 16-bit units: b.mem16[0x100].")
        .def_property_readonly("mem32", [](Board&) { CheckOpen(); return Memory{32}; }, "Display memory in 32-bit units: b.mem32[0x100].")
        .def("fill", [](Board&, uint32_t address, uint32_t length, uint32_t value, int unit) { FillMemory(address, length, value, unit); },
             "address"_a, "length"_a, "value"_a, "unit"_a = 8, docs::kFill)
        .def_property_readonly("lut1", [](Board&) { CheckOpen(); return LookUpTable{0}; }, "LUT1, the main layer's look-up table.")
        .def_property_readonly("lut2", [](Board&) { CheckOpen(); return LookUpTable{1}; }, "LUT2, the PIP layer's look-up table.")
        .def("init",
             [](Board&, py::args keywords) {
                 // The keywords are turned into strings here, while the GIL is held, because str()
                 // may run Python code; the command itself then works on plain C++ strings.
                 std::vector<std::string> words{"init"};
                 for (py::handle k : keywords) words.push_back(py::str(k));
                 return RunCommandWords(words);
             },
             docs::kInit)
        .def("reset", [](Board&) { return RunCommandWords({"reset"}); }, docs::kReset)
        .def("show", &Show, "pattern"_a = py::none(), py::kw_only(), "layer"_a = py::none(), "mem"_a = py::none(),
             "fdump"_a = false, "ani"_a = false, docs::kShow)
        .def("fload", &Load, "path"_a, "area"_a = "main", "start"_a = py::none(), "length"_a = py::none(), py::kw_only(),
             "unit"_a = 8, docs::kFload)
        .def("fdump", &Dump, "path"_a, "area"_a, "start"_a, "length"_a, py::kw_only(), "unit"_a = 8, docs::kFdump)
        .def("command", [](Board&, const std::string& line) { return RunLine(line); }, "line"_a, docs::kCommand)
        .def("run_script", [](Board&, const std::string& path, py::args args) {
                 std::vector<std::string> words;
                 // As with init(), the conversion happens before the GIL is released, so an
                 // argument may be any object with a text form, such as an int or a path object.
                 for (py::handle a : args) words.push_back(py::str(a));
                 return RunScriptFile(path, words);
             },
             "path"_a, docs::kRunScript)
        .def("panel", [](Board&) { return Panel(); }, docs::kPanel);

    // The names and defaults here are what Python callers see, and they have to agree with the
    // parameter order of OpenBoard. Arguments after kw_only have to be named, so echo cannot be
    // passed by position.
    m.def("open", &OpenBoard, "adapter"_a = "sim", "board"_a = 0, "serial"_a = py::none(), "chipdef"_a = py::none(),
          py::kw_only(), "echo"_a = false, docs::kOpen);
}

// vorn.testing: hooks for tests of code that uses vorn.
void DefineTesting(py::module_& m) {
    py::module_ testing = m.def_submodule("testing", "Hooks for testing code that uses vorn (simulated board only).");
    // Does not go through Call, so it works before a board is open and raises nothing itself; the
    // failures show up in the later calls that send requests.
    testing.def("fail_next_sends", [](int sends) { simdriver::FailSimBoardSends(sends); }, "sends"_a,
                "The next `sends` requests to the simulated board fail as on an adapter that went away; "
                "the call that meets them raises vorn.TransportError. 0 ends it.");
    // The pointer is tested first, since it is null while no driver is installed. A test can use
    // this to see that close() has really let the driver go.
    testing.def("adapter_open", [] { return hcl::GetUsbDriver() && hcl::GetUsbDriver()->IsOpen(); },
                "True while the adapter's driver is installed and open.");
}

}  // namespace

// Runs once, at import. DefineErrors comes before the classes because RaiseError needs g_error.
// The value classes come before the accessors, and the accessors before the board, so that
// pybind11 already knows the types when it writes them into the generated signatures.
PYBIND11_MODULE(vorn, m) {
    m.doc() = docs::kModule;
    platform::SetEmbeddedModuleFolder(ModuleFolder());
    // From here on VORN's output goes to the call record, and its checks for a key press come to
    // PollInterrupt. This has to be in place before the first open(), whose start already prints.
    pyvorn::InstallEmbedding(PollInterrupt);

    DefineErrors(m);
    DefineFeatureTypes(m);
    DefineCommandResult(m);
    DefineAccessors(m);
    DefineBoard(m);
    DefineTesting(m);
}
