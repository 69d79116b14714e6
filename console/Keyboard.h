// Keys as the editor, pagers and prompts see them.
#pragma once
#include <string>

// Key codes of extended keys as seen after ReadExtendedKey (scan code x 256).
enum : int {
    KEY_F1 = 0x3B00, KEY_F3 = 0x3D00, KEY_F7 = 0x4100, KEY_F8 = 0x4200, KEY_F9 = 0x4300,
    KEY_HOME = 0x4700, KEY_UP = 0x4800, KEY_PGUP = 0x4900, KEY_LEFT = 0x4B00,
    KEY_RIGHT = 0x4D00, KEY_END = 0x4F00, KEY_DOWN = 0x5000, KEY_PGDN = 0x5100,
    KEY_INS = 0x5200, KEY_DEL = 0x5300, KEY_ALT_F7 = 0x6E00,
};
inline constexpr int KEY_ESC = 27;
// What ReadExtendedKeyOrEnd gives once input has ended.
inline constexpr int KEY_INPUT_ENDED = -1;

// One key code from the console (0 or 224 for the first half of an extended
// key). When input has ended it returns ESC (27), so no wait ever spins.
int GetKey();
// GetKey; when the result is 0 or 224 a second GetKey gives the scan code, returned x 256.
int ReadExtendedKey();
// ReadExtendedKey, but the end of input is KEY_INPUT_ENDED instead of ESC (the line editor).
int ReadExtendedKeyOrEnd();
// True when a key is waiting.
bool KeyWaiting();
// True once input has ended with no key left: endless loops that stop only on
// a key stop here instead of spinning on for ever.
bool InputEnded();
// One key turned into its INPUT KEY name ("UP", "RETURN", "a", ...).
std::string ReadKeyName();
