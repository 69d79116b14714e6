// The access log: every HCL access recorded in memory while the /debug: switch
// asked for it, written to a text file when the program ends normally.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hcl/DebugHooks.h"

namespace hcl {

// One record. `value` is the data, or for blocks the unit count; `repeat`
// counts identical accesses in a row, or for memory block writes holds the
// block's first data word.
struct AccessRecord {
    bool head = false;  // the empty record the list starts with
    LogKind kind = LogKind::RegRead8;
    uint32_t address = 0;
    uint32_t value = 0;
    uint32_t repeat = 0;
};

// Parses the text after "/debug:" ("rw", "rwx:trace.log"). Letters up to ':'
// switch reading (r), writing (w) and block expansion (x) on; any other letter
// rejects the switch and changes nothing. After ':' comes the file name
// (an empty one keeps "debug.log").
bool ParseDebugSwitch(const char* text);

// True while accesses are recorded (r or w given and memory left).
bool AccessLogRecording();
// The log hook: `value` is the value or unit count, `data` the block data or,
// for fills, the fill count.
void RecordAccess(LogKind kind, uint32_t address, uint32_t value, const void* data);

// Writes the records to the log file, replacing it. Does nothing unless r or
// w was given; prints "Error opening debug logfile %s\n" when the file cannot
// be created. Returns false only on a file error.
bool WriteAccessLog();

// The records (head first) and the file name, for tests and display.
const std::vector<AccessRecord>& AccessRecords();
const std::string& AccessLogFileName();
// The text of the log as the writer prints it.
std::string FormatAccessLog();

// Lines the log ends with, from whoever knows more than the HCL sees (the
// simulated board: the registers it was asked for but does not model); ""
// for none. Installed once at start; ResetAccessLog keeps it.
using AccessLogNotes = std::string (*)();
void SetAccessLogNotes(AccessLogNotes notes);

// Back to the state at program start: no switches, "debug.log", only the head record.
void ResetAccessLog();

}  // namespace hcl
