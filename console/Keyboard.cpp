#include "console/Keyboard.h"

#include "platform/Console.h"

int GetKey() {
    int key = platform::ConsoleReadKey();
    return key == platform::kKeyEnd ? KEY_ESC : key;
}

int ReadExtendedKey() {
    int key = GetKey();
    if (key == 0 || key == 224) return GetKey() * 256;
    return key;
}

int ReadExtendedKeyOrEnd() {
    int key = platform::ConsoleReadKey();
    if (key == platform::kKeyEnd) return KEY_INPUT_ENDED;
    if (key == 0 || key == 224) {
        int scan = platform::ConsoleReadKey();
        if (scan == platform::kKeyEnd) return KEY_INPUT_ENDED;
        return scan * 256;
    }
    return key;
}

bool KeyWaiting() { return platform::ConsoleKeyWaiting(); }
bool InputEnded() { return platform::ConsoleInputEnded(); }

std::string ReadKeyName() {
    int key = GetKey();
    switch (key) {
        case 8: return "BS";
        case 9: return "TAB";
        case 13: return "RETURN";
        case 27: return "ESC";
        case 32: return "SPACE";
        case 224:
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
        default:
            // Any other code is its own one-character text; the prefix 0 of a
            // function key gives the empty text and leaves the scan code unread.
            if (key == 0) return std::string();
            return std::string(1, static_cast<char>(key));
    }
}
