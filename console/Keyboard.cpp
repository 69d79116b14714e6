#include "console/Keyboard.h"

#include "console/Log.h"
#include "platform/Console.h"

namespace console {

namespace {

InputEndedHook g_endedHook = nullptr;
int g_endedWaits = 0;  // waits that found input ended

// A wait that found input ended. The first gets its default answer (ESC, or
// the end of the line); a further one can only be a loop waiting for a key
// nobody can press any more, so the running script ends and VORN with it.
void EndedWait(bool counts) {
    if (!counts || ++g_endedWaits != 2) return;
    LogPrint(MSG_ERR, "ERROR: Input has ended while a key was awaited again; VORN ends.\n");
    if (g_endedHook) g_endedHook();
}

int ReadExtended(bool counts, bool tellResume) {
    int key = tellResume ? platform::ConsoleReadKeyOrResume() : platform::ConsoleReadKey();
    if (key == platform::kKeyResumed) return KEY_RESUMED;
    if (key == platform::kKeyEnd) {
        EndedWait(counts);
        return KEY_INPUT_ENDED;
    }
    if (IsKeyPrefix(key)) {
        int scan = platform::ConsoleReadKey();
        if (scan == platform::kKeyEnd) {
            EndedWait(counts);
            return KEY_INPUT_ENDED;
        }
        return scan * 256;
    }
    return key;
}

}  // namespace

void SetInputEndedHook(InputEndedHook hook) { g_endedHook = hook; }

bool IsKeyPrefix(int key) { return (key == 0 || key == 224) && platform::ConsoleScanPending(); }

int GetKey() {
    int key = platform::ConsoleReadKey();
    if (key != platform::kKeyEnd) return key;
    EndedWait(true);
    return KEY_ESC;
}

int ReadExtendedKey() {
    int key = GetKey();
    if (IsKeyPrefix(key)) return GetKey() * 256;
    return key;
}

int ReadExtendedKeyOrEnd() { return ReadExtended(true, true); }
int ReadPromptKey() { return ReadExtended(false, true); }

bool KeyWaiting() { return platform::ConsoleKeyWaiting(); }
bool InputEnded() { return platform::ConsoleInputEnded(); }

bool KeysAreTyped() { return platform::ConsoleIsTerminal(); }

LoopKey CheckLoopKey(bool endless, bool firstPass) {
    if (!KeysAreTyped()) return endless && !firstPass && KeyWaiting() ? LoopKey::Stop : LoopKey::None;
    if (!KeyWaiting()) return LoopKey::None;
    return endless && InputEnded() ? LoopKey::Stop : LoopKey::Pressed;
}

std::string ReadKeyName() {
    int key = GetKey();
    if (IsKeyPrefix(key) && key == 224) {
        switch (GetKey()) {
            case 71: return "HOME";
            case 72: return "UP";
            case 73: return "PGUP";
            case 75: return "LEFT";
            case 77: return "RIGHT";
            case 79: return "END";
            case 80: return "DOWN";
            case 81: return "PGDN";
            case 82: return "INS";
            case 83: return "DEL";
            default: return "UNKNOWN";
        }
    }
    switch (key) {
        case 8: return "BS";
        case 9: return "TAB";
        case 13: return "RETURN";
        case 27: return "ESC";
        case 32: return "SPACE";
        default:
            // Any other code is its own one-character text; the prefix 0 of a
            // function key gives the empty text and leaves the scan code
            // unread, and a NUL byte read from a pipe is no text either.
            if (key == 0) return std::string();
            return std::string(1, static_cast<char>(key));
    }
}

}  // namespace console
