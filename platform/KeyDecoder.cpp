#include "platform/KeyDecoder.h"

#include <array>
#include <string>

namespace platform {
namespace {

constexpr int kEsc = 27;
constexpr int kFn = 0;     // prefix of the function keys
constexpr int kGrey = 224; // prefix of the cursor and editing keys

// One physical key and the scan codes it gives with a modifier held.
struct KeyCodes {
    int prefix;
    int plain, shift, ctrl, alt;
};

constexpr KeyCodes kHome{kGrey, 0x47, 0x47, 0x77, 0x97};
constexpr KeyCodes kUp{kGrey, 0x48, 0x48, 0x8D, 0x98};
constexpr KeyCodes kPgUp{kGrey, 0x49, 0x49, 0x84, 0x99};
constexpr KeyCodes kLeft{kGrey, 0x4B, 0x4B, 0x73, 0x9B};
constexpr KeyCodes kRight{kGrey, 0x4D, 0x4D, 0x74, 0x9D};
constexpr KeyCodes kEnd{kGrey, 0x4F, 0x4F, 0x75, 0x9F};
constexpr KeyCodes kDown{kGrey, 0x50, 0x50, 0x91, 0xA0};
constexpr KeyCodes kPgDn{kGrey, 0x51, 0x51, 0x76, 0xA1};
constexpr KeyCodes kIns{kGrey, 0x52, 0x52, 0x92, 0xA2};
constexpr KeyCodes kDel{kGrey, 0x53, 0x53, 0x93, 0xA3};
constexpr KeyCodes kF1{kFn, 0x3B, 0x54, 0x5E, 0x68};
constexpr KeyCodes kF2{kFn, 0x3C, 0x55, 0x5F, 0x69};
constexpr KeyCodes kF3{kFn, 0x3D, 0x56, 0x60, 0x6A};
constexpr KeyCodes kF4{kFn, 0x3E, 0x57, 0x61, 0x6B};
constexpr KeyCodes kF5{kFn, 0x3F, 0x58, 0x62, 0x6C};
constexpr KeyCodes kF6{kFn, 0x40, 0x59, 0x63, 0x6D};
// Ctrl-F7 gives the code of Alt-F7 (clear the history): desktops and the
// Linux console take Alt-F7 for themselves, so no terminal ever sends it there.
constexpr KeyCodes kF7{kFn, 0x41, 0x5A, 0x6E, 0x6E};
constexpr KeyCodes kF8{kFn, 0x42, 0x5B, 0x65, 0x6F};
constexpr KeyCodes kF9{kFn, 0x43, 0x5C, 0x66, 0x70};
constexpr KeyCodes kF10{kFn, 0x44, 0x5D, 0x67, 0x71};
constexpr KeyCodes kF11{kGrey, 0x85, 0x87, 0x89, 0x8B};
constexpr KeyCodes kF12{kGrey, 0x86, 0x88, 0x8A, 0x8C};
constexpr KeyCodes kBackTab{kFn, 0x0F, 0x0F, 0x0F, 0x0F};

// Modifier bits of the xterm parameter (value - 1).
constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4;

struct LetterKey {
    char final;
    const KeyCodes* key;
};
struct NumberKey {
    int number;
    const KeyCodes* key;
};
struct PlainKey {
    char final;
    int code;
};

// ESC [ <mods> <letter>: xterm cursor keys, Home/End, F1-F4 with modifiers, Shift-Tab.
constexpr std::array kCsiLetters{
    LetterKey{'A', &kUp},   LetterKey{'B', &kDown}, LetterKey{'C', &kRight}, LetterKey{'D', &kLeft},
    LetterKey{'H', &kHome}, LetterKey{'F', &kEnd},  LetterKey{'P', &kF1},    LetterKey{'Q', &kF2},
    LetterKey{'R', &kF3},   LetterKey{'S', &kF4},   LetterKey{'Z', &kBackTab},
};
// ESC [ a..d: rxvt's Shift-arrows.
constexpr std::array kCsiShiftLetters{
    LetterKey{'a', &kUp}, LetterKey{'b', &kDown}, LetterKey{'c', &kRight}, LetterKey{'d', &kLeft},
};
// ESC O <letter>: application cursor mode, F1-F4, xterm's Home/End.
constexpr std::array kSs3Letters{
    LetterKey{'A', &kUp},   LetterKey{'B', &kDown}, LetterKey{'C', &kRight}, LetterKey{'D', &kLeft},
    LetterKey{'H', &kHome}, LetterKey{'F', &kEnd},  LetterKey{'P', &kF1},    LetterKey{'Q', &kF2},
    LetterKey{'R', &kF3},   LetterKey{'S', &kF4},
};
// ESC O a..d: rxvt's Ctrl-arrows.
constexpr std::array kSs3CtrlLetters{
    LetterKey{'a', &kUp}, LetterKey{'b', &kDown}, LetterKey{'c', &kRight}, LetterKey{'d', &kLeft},
};
// ESC O <letter> from the keypad in application mode: plain characters.
constexpr std::array kSs3Keypad{
    PlainKey{'M', 13},  PlainKey{'j', '*'}, PlainKey{'k', '+'}, PlainKey{'l', ','},
    PlainKey{'m', '-'}, PlainKey{'n', '.'}, PlainKey{'o', '/'}, PlainKey{'p', '0'},
    PlainKey{'q', '1'}, PlainKey{'r', '2'}, PlainKey{'s', '3'}, PlainKey{'t', '4'},
    PlainKey{'u', '5'}, PlainKey{'v', '6'}, PlainKey{'w', '7'}, PlainKey{'x', '8'},
    PlainKey{'y', '9'},
};
// ESC [ <number> ~ (with ;<mods>), rxvt's $ ^ @ finals: vt220 editing and function keys.
constexpr std::array kCsiNumbers{
    NumberKey{1, &kHome},  NumberKey{2, &kIns},  NumberKey{3, &kDel},  NumberKey{4, &kEnd},
    NumberKey{5, &kPgUp},  NumberKey{6, &kPgDn}, NumberKey{7, &kHome}, NumberKey{8, &kEnd},
    NumberKey{11, &kF1},   NumberKey{12, &kF2},  NumberKey{13, &kF3},  NumberKey{14, &kF4},
    NumberKey{15, &kF5},   NumberKey{17, &kF6},  NumberKey{18, &kF7},  NumberKey{19, &kF8},
    NumberKey{20, &kF9},   NumberKey{21, &kF10}, NumberKey{23, &kF11}, NumberKey{24, &kF12},
};
// ESC [ [ <letter>: the Linux console's F1-F5.
constexpr std::array kLinuxConsole{
    LetterKey{'A', &kF1}, LetterKey{'B', &kF2}, LetterKey{'C', &kF3}, LetterKey{'D', &kF4},
    LetterKey{'E', &kF5},
};

template <typename Table>
const KeyCodes* FindLetter(const Table& table, char final) {
    for (const LetterKey& entry : table)
        if (entry.final == final) return entry.key;
    return nullptr;
}

const KeyCodes* FindNumber(int number) {
    for (const NumberKey& entry : kCsiNumbers)
        if (entry.number == number) return entry.key;
    return nullptr;
}

KeyDecode Extended(const KeyCodes& key, int mods) {
    int scan = key.plain;
    if (mods & kModAlt)
        scan = key.alt;
    else if (mods & kModCtrl)
        scan = key.ctrl;
    else if (mods & kModShift)
        scan = key.shift;
    return {KeyDecodeStatus::Complete, key.prefix, scan};
}

KeyDecode Plain(int code) { return {KeyDecodeStatus::Complete, -1, code}; }
KeyDecode Unknown() { return {KeyDecodeStatus::Complete, -1, 0}; }
KeyDecode Incomplete() { return {KeyDecodeStatus::Incomplete, -1, 0}; }
KeyDecode Invalid() { return {KeyDecodeStatus::Invalid, -1, 0}; }

// Parameters of a control sequence: "1;5" gives {1, 5}. Missing ones are -1.
struct Params {
    int first = -1;
    int second = -1;
    bool plainDigits = true;  // only digits and ';' (no private markers)
};

Params ParseParams(std::string_view text) {
    Params params;
    int index = 0;
    int value = -1;
    auto store = [&] {
        if (index == 0) params.first = value;
        if (index == 1) params.second = value;
    };
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            if (value > 9999) value = 9999;
        } else if (c == ';') {
            store();
            ++index;
            value = -1;
        } else {
            params.plainDigits = false;
        }
    }
    store();
    return params;
}

int ModifierBits(int param) { return param >= 2 && param <= 16 ? (param - 1) & 7 : 0; }

// ESC [ ...
KeyDecode DecodeCsi(std::string_view body) {
    if (body.empty()) return Incomplete();
    // The Linux console: ESC [ [ A .. ESC [ [ E.
    if (body[0] == '[') {
        if (body.size() < 2) return Incomplete();
        if (body.size() > 2) return Invalid();
        const KeyCodes* key = FindLetter(kLinuxConsole, body[1]);
        return key ? Extended(*key, 0) : Unknown();
    }
    // Parameter bytes 0x30-0x3F, intermediates 0x20-0x2F, then a final byte.
    // rxvt ends modified keys with '$', which is an intermediate by the book.
    std::size_t i = 0;
    while (i < body.size() && body[i] >= 0x30 && body[i] <= 0x3F) ++i;
    std::size_t paramEnd = i;
    while (i < body.size() && body[i] >= 0x20 && body[i] <= 0x2F && body[i] != '$') ++i;
    if (i == body.size()) return Incomplete();
    char final = body[i];
    if (i + 1 != body.size()) return Invalid();
    if (!(final >= 0x40 && final <= 0x7E) && final != '$') return Invalid();
    if (paramEnd != i) return Unknown();  // intermediates: not a key

    Params params = ParseParams(body.substr(0, paramEnd));
    if (!params.plainDigits) return Unknown();

    if (final == '~' || final == '$' || final == '^' || final == '@') {
        const KeyCodes* key = FindNumber(params.first);
        if (!key) return Unknown();
        int mods = ModifierBits(params.second);
        if (final == '$') mods |= kModShift;
        if (final == '^') mods |= kModCtrl;
        if (final == '@') mods |= kModCtrl | kModShift;
        return Extended(*key, mods);
    }
    if (const KeyCodes* key = FindLetter(kCsiLetters, final)) {
        // ESC [ A, ESC [ 1 ; 5 A; a lone number is not a key (ESC [ 2 A is not sent).
        if (params.first > 1 && params.second < 0) return Unknown();
        return Extended(*key, ModifierBits(params.second));
    }
    if (const KeyCodes* key = FindLetter(kCsiShiftLetters, final)) {
        if (params.first >= 0) return Unknown();
        return Extended(*key, kModShift);
    }
    return Unknown();
}

// ESC O ...
KeyDecode DecodeSs3(std::string_view body) {
    if (body.empty()) return Incomplete();
    // Old xterms put a modifier between O and the letter: ESC O 5 P, ESC O 1 ; 5 P.
    std::size_t i = 0;
    while (i < body.size() && ((body[i] >= '0' && body[i] <= '9') || body[i] == ';')) ++i;
    if (i == body.size()) return i > 8 ? Unknown() : Incomplete();
    char final = body[i];
    if (i + 1 != body.size()) return Invalid();
    if (final < 0x40 || final > 0x7E) return Invalid();
    Params params = ParseParams(body.substr(0, i));
    int mods = ModifierBits(params.second >= 0 ? params.second : params.first);
    if (const KeyCodes* key = FindLetter(kSs3Letters, final)) return Extended(*key, mods);
    if (i == 0) {
        if (const KeyCodes* key = FindLetter(kSs3CtrlLetters, final)) return Extended(*key, kModCtrl);
        for (const PlainKey& entry : kSs3Keypad)
            if (entry.final == final) return Plain(entry.code);
    }
    return Unknown();
}

}  // namespace

KeyDecode DecodeKeySequence(std::string_view bytes) {
    if (bytes.empty() || static_cast<unsigned char>(bytes[0]) != kEsc) return Invalid();
    if (bytes.size() == 1) return Incomplete();
    if (bytes.size() > kMaxKeySequence) return Unknown();
    // Control characters never belong to a key sequence (ESC ESC is two ESC keys).
    unsigned char second = static_cast<unsigned char>(bytes[1]);
    // Alt-Backspace deletes the word before the cursor as Ctrl-Backspace does:
    // many terminals cannot send Ctrl-Backspace apart from Backspace.
    if (bytes.size() == 2 && (second == 127 || second == 8)) return Plain(127);
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || c >= 0x7F) return Invalid();
    }
    if (second == '[') return DecodeCsi(bytes.substr(2));
    if (second == 'O') return DecodeSs3(bytes.substr(2));
    return Invalid();
}

}  // namespace platform
