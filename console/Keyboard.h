// Keys as the editor, pagers and prompts see them.
#pragma once
#include <string>

namespace console {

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
// What ReadExtendedKeyOrEnd gives when VORN was stopped (Ctrl-Z) and continued
// while it waited: the line on the screen is to be drawn again.
inline constexpr int KEY_RESUMED = -3;

// No wait ever spins on ended input. The first wait that finds input ended
// gets its default (ESC from GetKey, KEY_INPUT_ENDED from the editor's read);
// a further one prints why on the error channel and calls the hook, which
// ends the running script and VORN as Q does. The main prompt's own read
// (ReadPromptKey) does not count: input ending there is the normal end.
using InputEndedHook = void (*)();
void SetInputEndedHook(InputEndedHook hook);

// One key code from the console (0 or 224 for the first half of an extended
// key). When input has ended it returns ESC (27).
int GetKey();
// True when `key`, just returned by GetKey, is the prefix of an extended key
// (only a terminal sends those: from a pipe 0 and 224 are characters).
bool IsKeyPrefix(int key);
// GetKey; for an extended key a second GetKey gives the scan code, returned x 256.
int ReadExtendedKey();
// ReadExtendedKey, but the end of input is KEY_INPUT_ENDED instead of ESC,
// and a stop and continue during the wait is KEY_RESUMED (the line editor).
int ReadExtendedKeyOrEnd();
// ReadExtendedKeyOrEnd for the main prompt, where ended input is no fault.
int ReadPromptKey();
// True when a key is waiting.
bool KeyWaiting();
// True once input has ended with no key left: endless loops that stop only on
// a key stop here instead of spinning on for ever.
bool InputEnded();
// One key turned into its INPUT KEY name ("UP", "RETURN", "a", ...).
std::string ReadKeyName();

// What a loop that stops on a key (SHOW, FLOAD, XBS, L CYCLE, the register
// fill and re-read repeats) is to do between two passes. One rule for all:
// - On a terminal a waiting key is the user's: LoopKey::Pressed, and the
//   loop reads it (or leaves it unread) as that command does with a key.
// - From a pipe or a file nobody can press a key: the waiting bytes are the
//   next command lines. A loop with a count of its own runs it in full
//   (always LoopKey::None); an endless loop ends at the next line, or when
//   input has ended, with LoopKey::Stop, and must read nothing, so that the
//   line reaches the prompt whole. Its first pass (`firstPass`) is always
//   made, so that even a command whose input has ended does its work once.
// On a terminal that has hung up an endless loop gets LoopKey::Stop as well.
enum class LoopKey { None, Pressed, Stop };
LoopKey CheckLoopKey(bool endless, bool firstPass = false);
// True when keys come from a person at a terminal, so that a loop that only
// waits for keys (L CYCLE) has someone to wait for.
bool KeysAreTyped();

}  // namespace console
