// What real terminals send for VORN's keys, decoded into prefix and scan code.
#include <gtest/gtest.h>

#include <string>

#include "platform/KeyDecoder.h"

using platform::DecodeKeySequence;
using platform::KeyDecodeStatus;

namespace {

struct Sequence {
    const char* bytes;
    int prefix;  // -1: a plain code (or, with code 0, a swallowed sequence)
    int code;
    const char* what;
};

const Sequence kSequences[] = {
    // Cursor keys: normal (CSI) and application (SS3) mode.
    {"\x1b[A", 224, 0x48, "UP"},
    {"\x1b[B", 224, 0x50, "DOWN"},
    {"\x1b[C", 224, 0x4D, "RIGHT"},
    {"\x1b[D", 224, 0x4B, "LEFT"},
    {"\x1bOA", 224, 0x48, "UP (application)"},
    {"\x1bOB", 224, 0x50, "DOWN (application)"},
    {"\x1bOC", 224, 0x4D, "RIGHT (application)"},
    {"\x1bOD", 224, 0x4B, "LEFT (application)"},
    // Home and End in every usual form.
    {"\x1b[H", 224, 0x47, "HOME xterm"},
    {"\x1b[F", 224, 0x4F, "END xterm"},
    {"\x1bOH", 224, 0x47, "HOME application"},
    {"\x1bOF", 224, 0x4F, "END application"},
    {"\x1b[1~", 224, 0x47, "HOME vt220"},
    {"\x1b[4~", 224, 0x4F, "END vt220"},
    {"\x1b[7~", 224, 0x47, "HOME rxvt"},
    {"\x1b[8~", 224, 0x4F, "END rxvt"},
    // Editing keys.
    {"\x1b[2~", 224, 0x52, "INS"},
    {"\x1b[3~", 224, 0x53, "DEL"},
    {"\x1b[5~", 224, 0x49, "PGUP"},
    {"\x1b[6~", 224, 0x51, "PGDN"},
    // F1..F12: xterm, vt220 numbers, the Linux console.
    {"\x1bOP", 0, 0x3B, "F1 xterm"},
    {"\x1bOQ", 0, 0x3C, "F2 xterm"},
    {"\x1bOR", 0, 0x3D, "F3 xterm"},
    {"\x1bOS", 0, 0x3E, "F4 xterm"},
    {"\x1b[11~", 0, 0x3B, "F1 vt220"},
    {"\x1b[12~", 0, 0x3C, "F2 vt220"},
    {"\x1b[13~", 0, 0x3D, "F3 vt220"},
    {"\x1b[14~", 0, 0x3E, "F4 vt220"},
    {"\x1b[15~", 0, 0x3F, "F5"},
    {"\x1b[17~", 0, 0x40, "F6"},
    {"\x1b[18~", 0, 0x41, "F7"},
    {"\x1b[19~", 0, 0x42, "F8"},
    {"\x1b[20~", 0, 0x43, "F9"},
    {"\x1b[21~", 0, 0x44, "F10"},
    {"\x1b[23~", 224, 0x85, "F11"},
    {"\x1b[24~", 224, 0x86, "F12"},
    {"\x1b[[A", 0, 0x3B, "F1 linux console"},
    {"\x1b[[C", 0, 0x3D, "F3 linux console"},
    {"\x1b[[E", 0, 0x3F, "F5 linux console"},
    // Modifiers in the parameters.
    {"\x1b[18;3~", 0, 0x6E, "Alt-F7"},
    {"\x1b[18;5~", 0, 0x6E, "Ctrl-F7 stands in for Alt-F7"},
    {"\x1b[18;2~", 0, 0x5A, "Shift-F7"},
    {"\x1b[1;5A", 224, 0x8D, "Ctrl-UP"},
    {"\x1b[1;5D", 224, 0x73, "Ctrl-LEFT"},
    {"\x1b[1;3C", 224, 0x9D, "Alt-RIGHT"},
    {"\x1b[1;2H", 224, 0x47, "Shift-HOME"},
    {"\x1b[1;5F", 224, 0x75, "Ctrl-END"},
    {"\x1b[3;5~", 224, 0x93, "Ctrl-DEL"},
    {"\x1b[1;3P", 0, 0x68, "Alt-F1"},
    {"\x1b[1;2R", 0, 0x56, "Shift-F3"},
    {"\x1bO5P", 0, 0x5E, "Ctrl-F1 (old xterm)"},
    {"\x1b[24;3~", 224, 0x8C, "Alt-F12"},
    {"\x1b[5^", 224, 0x84, "Ctrl-PGUP rxvt"},
    {"\x1b[7$", 224, 0x47, "Shift-HOME rxvt"},
    {"\x1b[a", 224, 0x48, "Shift-UP rxvt"},
    {"\x1bOd", 224, 0x73, "Ctrl-LEFT rxvt"},
    {"\x1b[Z", 0, 0x0F, "Shift-TAB"},
    // Plain keys behind an escape.
    {"\x1bOM", -1, 13, "keypad Enter"},
    {"\x1bOq", -1, '1', "keypad 1"},
    {"\x1b\x7f", -1, 127, "Alt-Backspace deletes a word"},
    // Well-formed sequences that are no key: swallowed.
    {"\x1b[200~", -1, 0, "bracketed paste start"},
    {"\x1b[I", -1, 0, "focus in"},
    {"\x1b[?1;2c", -1, 0, "device attributes"},
    {"\x1b[2A", -1, 0, "cursor movement is not a key"},
    {"\x1bOz", -1, 0, "unknown SS3"},
    {"\x1b[[Z", -1, 0, "unknown linux console key"},
};

TEST(KeyDecoder, DecodesWhatTerminalsSend) {
    for (const Sequence& s : kSequences) {
        platform::KeyDecode d = DecodeKeySequence(s.bytes);
        EXPECT_EQ(d.status, KeyDecodeStatus::Complete) << s.what;
        EXPECT_EQ(d.prefix, s.prefix) << s.what;
        EXPECT_EQ(d.code, s.code) << s.what;
    }
}

TEST(KeyDecoder, EveryProperStartOfASequenceAsksForMore) {
    for (const Sequence& s : kSequences) {
        std::string bytes = s.bytes;
        for (std::size_t n = 1; n < bytes.size(); ++n)
            EXPECT_EQ(DecodeKeySequence(bytes.substr(0, n)).status, KeyDecodeStatus::Incomplete)
                << s.what << " cut after " << n;
    }
}

TEST(KeyDecoder, EscapeFollowedByOtherBytesIsAnEscapeKey) {
    // ESC then a letter, a second ESC, or a control character inside a sequence:
    // the ESC is a key of its own and the bytes after it are keys too.
    for (const char* bytes : {"\x1b" "a", "\x1b\x1b", "\x1b[\r", "\x1b[1\x1b", "\x1bO\t", "\x1b[[AB"}) {
        EXPECT_EQ(DecodeKeySequence(bytes).status, KeyDecodeStatus::Invalid) << bytes + 1;
    }
}

TEST(KeyDecoder, OverlongSequenceIsSwallowed) {
    std::string bytes = "\x1b[" + std::string(platform::kMaxKeySequence, '1');
    platform::KeyDecode d = DecodeKeySequence(bytes);
    EXPECT_EQ(d.status, KeyDecodeStatus::Complete);
    EXPECT_EQ(d.code, 0);
}

TEST(KeyDecoder, BackspaceSwap) {
    EXPECT_EQ(platform::SwapBackspace(127), 8);
    EXPECT_EQ(platform::SwapBackspace(8), 127);
    EXPECT_EQ(platform::SwapBackspace('a'), 'a');
}

}  // namespace
