// The PC/AT keyboard and its BIOS: which physical keys it has, their scan codes, and the key
// (Keys.h) the BIOS makes of a press with Shift, Ctrl, Alt and the lock keys. Each front end
// only says which PC key its host's key is and what the host's layout types with it; the rules
// here are the same for all of them.
#pragma once

#include <optional>
#include <string_view>

#include "platform/devices/Keys.h"

namespace pentoro {

// What a physical key is to the BIOS rules.
enum class PcKeyGroup {
  kTyping,    // types a character: letters, digits, signs, Space, the keypad's * - + /
  kControl,   // Escape, Backspace, Tab, Enter
  kFunction,  // F1 to F12
  kCursor,    // the cursor block: arrows, Home, End, Page Up and Down, Insert, Delete
  kKeypad,    // the keypad's digits and point: cursor keys or digits by Num Lock and Shift
};

// One physical key: its set-1 scan code, how the host names it (the USB usage that SDL's
// scan codes are, the browser's KeyboardEvent.code), and what it types on a US layout.
struct PcKeyInfo {
  int scan;
  int usb_usage;
  std::string_view code;
  PcKeyGroup group;
  char plain;    // 0: no character
  char shifted;  // 0: no character
};

// The key with USB keyboard usage `usage`, KeyboardEvent.code `code` or set-1 scan code
// `scan` (the cursor block's key where the keypad shares the code); nullptr for keys the PC
// keyboard did not have.
const PcKeyInfo* PcKeyByUsage(int usage);
const PcKeyInfo* PcKeyByCode(std::string_view code);
const PcKeyInfo* PcKeyByScan(int scan);
// The key that types the ASCII character `c` on a US layout, with or without Shift.
const PcKeyInfo* PcKeyTyping(char32_t c);

// One key press as a front end makes it out.
struct HostKeyPress {
  const PcKeyInfo* key = nullptr;  // the PC key; nullptr when the host's key has none
  int flags = 0;                   // the BIOS keyboard flag byte
  bool alt_graph = false;          // AltGr is down: what it types is text, not Ctrl or Alt keys
  bool keypad_moves = false;       // a keypad digit or point acts as a cursor key
  char32_t character = 0;          // what the layout types with the key, if known; else 0
};

// Whether the keypad's digits act as cursor keys: Num Lock off, or on with Shift held.
bool KeypadMoves(int flags);

// What the BIOS gives for a press.
struct PcKeyResult {
  enum class Kind {
    kNothing,    // a combination the BIOS gives no key for
    kKey,        // `key`
    kCharacter,  // the character the layout types, with `key`'s scan code and flags
  };
  Kind kind = Kind::kNothing;
  KeyEvent key;
};
PcKeyResult PressPcKey(const HostKeyPress& press);

// The key of a typed character in code page 437; nothing for a control character, which
// comes from its key press instead.
std::optional<KeyEvent> CharacterKey(char32_t cp, int scan, int flags);

// Keys the front ends keep for themselves and never give the game: F11 and Alt+Enter switch
// full screen, F12 the advisor's hints, Alt+F4 closes a window. A front end without the
// feature passes the key on as the PC key it is.
enum class FrontEndKey { kNone, kFullScreen, kHints, kClose };
FrontEndKey FrontEndKeyOf(const HostKeyPress& press);
// The same for a key already made (front ends that see F12 only as the game's key).
FrontEndKey FrontEndKeyOf(const KeyEvent& key);

}  // namespace pentoro
