/*
 * Gathers register and memory accesses as records in memory and turns them into text when the log
 * is wanted. An access enters through RecordAccess, which picks the form of the record, and Append
 * then merges it with the last record or adds a new one. WriteAccessLog and FormatAccessLog both
 * go through RecordText, so file and string carry the same lines, closed by the installed notes.
 * Switches, file name and records sit in one process-wide state without locking, and nothing is
 * recorded until ParseDebugSwitch has accepted r or w.
 */
#include "hcl/AccessLog.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <new>

#include "hcl/HclAssert.h"
#include "platform/Files.h"

namespace hcl {

namespace {

struct LogState {
    bool reads = false;
    bool writes = false;
    bool expand = false;
    bool outOfMemory = false;
    std::string fileName = "debug.log";
    std::vector<AccessRecord> records;
    // The head record keeps the list from being empty, so Append can call back() without a check.
    LogState() { records.push_back(AccessRecord{true}); }
};

// Built on the first call, so a caller that runs during static initialisation still finds a
// finished state.
LogState& State() {
    static LogState state;
    return state;
}

// Kept outside LogState, which is why replacing the whole state in ResetAccessLog leaves it
// installed.
AccessLogNotes g_notes = nullptr;

std::string Notes() { return g_notes ? g_notes() : std::string(); }

// For these kinds `repeat` holds data and not a count, so both the merging in Append and the
// repeat note in RecordText must leave them out.
bool IsMemoryBlockWrite(LogKind k) {
    return k == LogKind::MemBurstWrite8 || k == LogKind::MemBurstWrite16 || k == LogKind::MemBurstWrite32;
}

// Step 2 of recording: merge with the last record or append.
void Append(LogKind kind, uint32_t address, uint32_t value, uint32_t repeat) {
    LogState& s = State();
    if (s.outOfMemory) return;
    AccessRecord& last = s.records.back();
    // Three writes of 5 to 100h in a row end as one record with repeat 3. A count that has reached
    // FFFFFFFFh starts a new record instead of wrapping to 0. Since a merge adds exactly one,
    // callers pass a repeat of 1 for every kind that can merge.
    if (!IsMemoryBlockWrite(kind) && !last.head && last.kind == kind && last.address == address &&
        last.value == value && last.repeat < 0xFFFFFFFFu) {
        ++last.repeat;
        return;
    }
    try {
        // Growing the list may move its records, so `last` must not be used after this. If the
        // memory runs out, push_back leaves the existing records as they were.
        s.records.push_back(AccessRecord{false, kind, address, value, repeat});
    } catch (const std::bad_alloc&) {
        s.outOfMemory = true;  // recording stops; what was kept is still written
    }
}

// Logs a block as single accesses. `data` must hold `count` units of type T. Equal neighbours
// merge in Append: a register burst write of 5, 5, 7 gives one record with repeat 2 and one with
// repeat 1. The loop ends early once recording has stopped for lack of memory.
template <typename T>
void Expand(LogKind single, uint32_t address, uint32_t count, const void* data) {
    const T* units = static_cast<const T*>(data);
    for (uint32_t i = 0; i < count && !State().outOfMemory; ++i) Append(single, address, units[i], 1);
}

// The first unit widened to 32 bits, or 0 without data. A pointer that is given must lead to at
// least one unit, because the unit count is not looked at here.
template <typename T>
uint32_t FirstWord(const void* data) {
    return data ? static_cast<uint32_t>(*static_cast<const T*>(data)) : 0;
}

// The attribute makes the compiler check the arguments against the format string, which is
// parameter 2, with the values starting at parameter 3.
void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(std::string& out, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n <= 0) return;
    // vsnprintf returns the length the full text would have had, not what it stored. A text of 300
    // characters therefore adds 255, the buffer less its terminator.
    std::size_t length = static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : sizeof line - 1;
    out.append(line, length);
}

// The line of one record (nothing for the head and the modify kinds).
// Returns false when the record has no line.
bool FormatRecord(std::string& out, const AccessRecord& r) {
    // Widened to unsigned long to match the %lX formats. The widths there are minimums: address
    // 12345h under %04lX prints all five digits.
    unsigned long a = r.address;
    unsigned long v = r.value;
    unsigned long n = r.repeat;
    // Used only by the single write and fill kinds below, where a merged run prints as one fill
    // line with its length. For block writes `repeat` is the first data word, so this value means
    // nothing there.
    bool fill = r.repeat >= 2;
    int count = static_cast<int>(r.value);
    switch (r.kind) {
        case LogKind::RegRead8: AppendFormat(out, "x8  %04lX ' %01lX\n", a, v); break;
        case LogKind::RegRead16: AppendFormat(out, "x16 %04lX ' %02lX\n", a, v); break;
        case LogKind::RegWrite8: AppendFormat(out, "x8  %04lX %01lX\n", a, v); break;
        case LogKind::RegWrite16: AppendFormat(out, "x16 %04lX %02lX\n", a, v); break;
        case LogKind::SetBits8: AppendFormat(out, "setbits8  %04lX %01lX\n", a, v); break;
        case LogKind::SetBits16: AppendFormat(out, "setbits16 %04lX %02lX\n", a, v); break;
        case LogKind::ClearBits8: AppendFormat(out, "clearbits8  %04lX %01lX\n", a, v); break;
        case LogKind::ClearBits16: AppendFormat(out, "clearbits16 %04lX %02lX\n", a, v); break;
        // Modify records print nothing but still take a place in the list, so two equal writes
        // with a modify between them are not merged.
        case LogKind::Modify8:
        case LogKind::Modify16: return false;
        case LogKind::RegBurstRead8: AppendFormat(out, "Burst read 8 reg %04lX, %d times\n", a, count); break;
        case LogKind::RegBurstRead16: AppendFormat(out, "Burst read 16 reg %04lX, %d times\n", a, count); break;
        case LogKind::RegBurstWrite8: AppendFormat(out, "Burst write 8 reg %04lX, %d times\n", a, count); break;
        case LogKind::RegBurstWrite16: AppendFormat(out, "Burst write 16 reg %04lX, %d times\n", a, count); break;
        case LogKind::MemRead8: AppendFormat(out, "r8 %04lX ' %01lX\n", a, v); break;
        case LogKind::MemRead16: AppendFormat(out, "r16 %04lX ' %02lX\n", a, v); break;
        case LogKind::MemRead32: AppendFormat(out, "r32 %04lX ' %04lX\n", a, v); break;
        case LogKind::MemWrite8:
        case LogKind::MemFill8:
            if (fill) AppendFormat(out, "f8 %04lX L%04lXh %01lX\n", a, n, v);
            else AppendFormat(out, "w8 %04lX %01lX\n", a, v);
            break;
        case LogKind::MemWrite16:
        case LogKind::MemFill16:
            if (fill) AppendFormat(out, "f16 %04lX L%04lXh %01lX\n", a, n, v);
            else AppendFormat(out, "w16 %04lX %02lX\n", a, v);
            break;
        case LogKind::MemWrite32:
        case LogKind::MemFill32:
            if (fill) AppendFormat(out, "f32 %04lX L%04lXh %01lX\n", a, n, v);
            else AppendFormat(out, "w32 %04lX %04lX\n", a, v);
            break;
        case LogKind::MemBurstRead8:
            AppendFormat(out, "Read data 8 start addr: %04lX, end addr: %04lX\n", a, a + v);
            break;
        case LogKind::MemBurstRead16:
            AppendFormat(out, "Read data 16 start addr: %04lX, end addr: %04lX, %s\n", a, a + v,
                         (std::to_string(v) + " units").c_str());
            break;
        case LogKind::MemBurstRead32:
            AppendFormat(out, "Read data 32 start addr: %04lX, end addr: %04lX, %s\n", a, a + v,
                         (std::to_string(v) + " units").c_str());
            break;
        case LogKind::MemBurstWrite8:
        case LogKind::MemBurstWrite16:
        case LogKind::MemBurstWrite32: {
            const char* bits = r.kind == LogKind::MemBurstWrite8    ? "8"
                               : r.kind == LogKind::MemBurstWrite16 ? "16"
                                                                    : "32";
            // Large enough for the longest case, ten digits of count and eight of data, which
            // comes to 38 characters.
            char detail[64];
            std::snprintf(detail, sizeof detail, "%lu units, first data %lXh", v, n);
            AppendFormat(out, "Write data %s start addr: %04lX, end addr: %04lX, %s\n", bits, a, a + v, detail);
            break;
        }
    }
    return true;
}

// A record's line and, for a repeated access, the repeat note.
void RecordText(std::string& out, const AccessRecord& r) {
    // The head has to be skipped before formatting: its default kind is RegRead8, so FormatRecord
    // would print a register read of address 0 for it.
    if (r.head) return;
    if (!FormatRecord(out, r)) return;  // a record without a line has nothing to repeat
    if (r.repeat > 1 && !IsMemoryBlockWrite(r.kind)) {
        // The first access is already on the line above, so a repeat of 3 is reported as 2 more
        // times.
        uint32_t more = r.repeat - 1;
        AppendFormat(out, "Last command repeated %d more time%s.\n", static_cast<int>(more), more > 1 ? "s" : "");
    }
}

}  // namespace

// A null text counts as empty, which is accepted and changes nothing.
bool ParseDebugSwitch(const char* text) {
    std::string t = text ? text : "";
    // Only the first colon splits the text, so later ones belong to the file name. Without a
    // colon, find returns npos and substr takes the whole text as letters.
    std::size_t colon = t.find(':');
    std::string letters = t.substr(0, colon);
    bool r = false, w = false, x = false;
    for (char c : letters) {
        switch (c) {
            case 'r': case 'R': r = true; break;
            case 'w': case 'W': w = true; break;
            case 'x': case 'X': x = true; break;
            default: return false;
        }
    }
    // Reached only when every letter was valid; the letters were gathered in locals so that "rwq"
    // leaves the state alone. Switches only add up: "r" followed by "w" has both on.
    LogState& s = State();
    s.reads = s.reads || r;
    s.writes = s.writes || w;
    s.expand = s.expand || x;
    if (colon != std::string::npos && colon + 1 < t.size()) {
        s.fileName = t.substr(colon + 1);
    }
    return true;
}

bool AccessLogRecording() {
    const LogState& s = State();
    return (s.reads || s.writes) && !s.outOfMemory;
}

void RecordAccess(LogKind kind, uint32_t address, uint32_t value, const void* data) {
    if (!AccessLogRecording()) return;
    // Expansion needs the block's data. Without it a block stays one record even when x was given.
    bool expand = State().expand && data;
    switch (kind) {
        case LogKind::MemFill8: Append(LogKind::MemWrite8, address, value, 1); return;
        case LogKind::MemFill16: Append(LogKind::MemWrite16, address, value, 1); return;
        case LogKind::MemFill32: Append(LogKind::MemWrite32, address, value, 1); return;
        case LogKind::RegBurstRead8:
            if (expand) return Expand<uint8_t>(LogKind::RegRead8, address, value, data);
            break;
        case LogKind::RegBurstRead16:
            if (expand) return Expand<uint16_t>(LogKind::RegRead16, address, value, data);
            break;
        case LogKind::RegBurstWrite8:
            if (expand) return Expand<uint8_t>(LogKind::RegWrite8, address, value, data);
            break;
        case LogKind::RegBurstWrite16:
            if (expand) return Expand<uint16_t>(LogKind::RegWrite16, address, value, data);
            break;
        case LogKind::MemBurstRead8:
            if (expand) return Expand<uint8_t>(LogKind::MemRead8, address, value, data);
            break;
        case LogKind::MemBurstRead16:
            if (expand) return Expand<uint16_t>(LogKind::MemRead16, address, value, data);
            break;
        case LogKind::MemBurstRead32:
            if (expand) return Expand<uint32_t>(LogKind::MemRead32, address, value, data);
            break;
        case LogKind::MemBurstWrite8:
            if (expand) return Expand<uint8_t>(LogKind::MemWrite8, address, value, data);
            // The unit count goes into `value` and the first data word into `repeat`, the layout
            // FormatRecord expects for block writes.
            return Append(kind, address, value, FirstWord<uint8_t>(data));
        case LogKind::MemBurstWrite16:
            if (expand) return Expand<uint16_t>(LogKind::MemWrite16, address, value, data);
            return Append(kind, address, value, FirstWord<uint16_t>(data));
        case LogKind::MemBurstWrite32:
            if (expand) return Expand<uint32_t>(LogKind::MemWrite32, address, value, data);
            return Append(kind, address, value, FirstWord<uint32_t>(data));
        default: break;
    }
    // Single accesses, bit changes and modifies arrive here, as do unexpanded register bursts and
    // memory block reads. Two equal bursts in a row merge like single accesses do.
    Append(kind, address, value, 1);
}

// Formats whatever records exist without looking at the switches, and holds the whole text in
// memory.
std::string FormatAccessLog() {
    std::string out;
    for (const AccessRecord& r : State().records) RecordText(out, r);
    return out + Notes();
}

bool WriteAccessLog() {
    const LogState& s = State();
    // Tests the switches and not AccessLogRecording, which turns false when memory runs out; the
    // records kept until then must still reach the file.
    if (!s.reads && !s.writes) return true;
    std::FILE* f = platform::OpenFile(s.fileName, "w");  // regular files only: a FIFO would block
    if (!f) {
        ConsolePrintf("Error opening debug logfile %s\n", platform::FileErrorText(s.fileName, true).c_str());
        return false;
    }
    bool ok = true;
    int error = 0;
    std::string line;
    for (const AccessRecord& r : s.records) {
        line.clear();
        RecordText(line, r);
        // The write comes before the test of `ok`, so later records are still tried after a
        // failure, but only the first error is kept. errno is saved at once because later calls
        // may change it.
        if (std::fwrite(line.data(), 1, line.size(), f) != line.size() && ok) {
            ok = false;
            error = errno;
        }
    }
    line = Notes();
    if (ok && std::fwrite(line.data(), 1, line.size(), f) != line.size()) {
        ok = false;
        error = errno;
    }
    // Buffered text may reach the disk only here, so a full disk can show up first as a failed
    // close. The file is closed after a failed write too.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) ConsolePrintf("Error writing debug logfile '%s': %s\n", s.fileName.c_str(), std::strerror(error));
    return ok;
}

// Refers to the live list: recording another access may move the records, so keep no pointer or
// iterator into it across one.
const std::vector<AccessRecord>& AccessRecords() { return State().records; }
const std::string& AccessLogFileName() { return State().fileName; }

void SetAccessLogNotes(AccessLogNotes notes) { g_notes = notes; }

void ResetAccessLog() {
    LogState& s = State();
    // The new state's constructor adds the head record again, which Append relies on.
    s = LogState{};
}

}  // namespace hcl
