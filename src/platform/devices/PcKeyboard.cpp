// The PC/AT keyboard's keys and the BIOS rules for the keys it gives.
#include "platform/devices/PcKeyboard.h"

#include <string>

#include "platform/devices/Framebuffer.h"

namespace pentoro {

namespace {

using G = PcKeyGroup;

// Where two keys share a scan code, the main block's key comes first.
constexpr PcKeyInfo kKeys[] = {
    {1, 41, "Escape", G::kControl, 0, 0},
    {2, 30, "Digit1", G::kTyping, '1', '!'},
    {3, 31, "Digit2", G::kTyping, '2', '@'},
    {4, 32, "Digit3", G::kTyping, '3', '#'},
    {5, 33, "Digit4", G::kTyping, '4', '$'},
    {6, 34, "Digit5", G::kTyping, '5', '%'},
    {7, 35, "Digit6", G::kTyping, '6', '^'},
    {8, 36, "Digit7", G::kTyping, '7', '&'},
    {9, 37, "Digit8", G::kTyping, '8', '*'},
    {10, 38, "Digit9", G::kTyping, '9', '('},
    {11, 39, "Digit0", G::kTyping, '0', ')'},
    {12, 45, "Minus", G::kTyping, '-', '_'},
    {13, 46, "Equal", G::kTyping, '=', '+'},
    {14, 42, "Backspace", G::kControl, 0, 0},
    {15, 43, "Tab", G::kControl, 0, 0},
    {16, 20, "KeyQ", G::kTyping, 'q', 'Q'},
    {17, 26, "KeyW", G::kTyping, 'w', 'W'},
    {18, 8, "KeyE", G::kTyping, 'e', 'E'},
    {19, 21, "KeyR", G::kTyping, 'r', 'R'},
    {20, 23, "KeyT", G::kTyping, 't', 'T'},
    {21, 28, "KeyY", G::kTyping, 'y', 'Y'},
    {22, 24, "KeyU", G::kTyping, 'u', 'U'},
    {23, 12, "KeyI", G::kTyping, 'i', 'I'},
    {24, 18, "KeyO", G::kTyping, 'o', 'O'},
    {25, 19, "KeyP", G::kTyping, 'p', 'P'},
    {26, 47, "BracketLeft", G::kTyping, '[', '{'},
    {27, 48, "BracketRight", G::kTyping, ']', '}'},
    {28, 40, "Enter", G::kControl, 0, 0},
    {30, 4, "KeyA", G::kTyping, 'a', 'A'},
    {31, 22, "KeyS", G::kTyping, 's', 'S'},
    {32, 7, "KeyD", G::kTyping, 'd', 'D'},
    {33, 9, "KeyF", G::kTyping, 'f', 'F'},
    {34, 10, "KeyG", G::kTyping, 'g', 'G'},
    {35, 11, "KeyH", G::kTyping, 'h', 'H'},
    {36, 13, "KeyJ", G::kTyping, 'j', 'J'},
    {37, 14, "KeyK", G::kTyping, 'k', 'K'},
    {38, 15, "KeyL", G::kTyping, 'l', 'L'},
    {39, 51, "Semicolon", G::kTyping, ';', ':'},
    {40, 52, "Quote", G::kTyping, '\'', '"'},
    {41, 53, "Backquote", G::kTyping, '`', '~'},
    {43, 49, "Backslash", G::kTyping, '\\', '|'},
    {44, 29, "KeyZ", G::kTyping, 'z', 'Z'},
    {45, 27, "KeyX", G::kTyping, 'x', 'X'},
    {46, 6, "KeyC", G::kTyping, 'c', 'C'},
    {47, 25, "KeyV", G::kTyping, 'v', 'V'},
    {48, 5, "KeyB", G::kTyping, 'b', 'B'},
    {49, 17, "KeyN", G::kTyping, 'n', 'N'},
    {50, 16, "KeyM", G::kTyping, 'm', 'M'},
    {51, 54, "Comma", G::kTyping, ',', '<'},
    {52, 55, "Period", G::kTyping, '.', '>'},
    {53, 56, "Slash", G::kTyping, '/', '?'},
    {55, 85, "NumpadMultiply", G::kTyping, 0, 0},
    {57, 44, "Space", G::kTyping, ' ', ' '},
    {59, 58, "F1", G::kFunction, 0, 0},
    {60, 59, "F2", G::kFunction, 0, 0},
    {61, 60, "F3", G::kFunction, 0, 0},
    {62, 61, "F4", G::kFunction, 0, 0},
    {63, 62, "F5", G::kFunction, 0, 0},
    {64, 63, "F6", G::kFunction, 0, 0},
    {65, 64, "F7", G::kFunction, 0, 0},
    {66, 65, "F8", G::kFunction, 0, 0},
    {67, 66, "F9", G::kFunction, 0, 0},
    {68, 67, "F10", G::kFunction, 0, 0},
    {71, 74, "Home", G::kCursor, 0, 0},
    {72, 82, "ArrowUp", G::kCursor, 0, 0},
    {73, 75, "PageUp", G::kCursor, 0, 0},
    {75, 80, "ArrowLeft", G::kCursor, 0, 0},
    {77, 79, "ArrowRight", G::kCursor, 0, 0},
    {79, 77, "End", G::kCursor, 0, 0},
    {80, 81, "ArrowDown", G::kCursor, 0, 0},
    {81, 78, "PageDown", G::kCursor, 0, 0},
    {82, 73, "Insert", G::kCursor, 0, 0},
    {83, 76, "Delete", G::kCursor, 0, 0},
    {28, 88, "NumpadEnter", G::kControl, 0, 0},
    {53, 84, "NumpadDivide", G::kTyping, 0, 0},
    {71, 95, "Numpad7", G::kKeypad, 0, 0},
    {72, 96, "Numpad8", G::kKeypad, 0, 0},
    {73, 97, "Numpad9", G::kKeypad, 0, 0},
    {74, 86, "NumpadSubtract", G::kTyping, 0, 0},
    {75, 92, "Numpad4", G::kKeypad, 0, 0},
    {76, 93, "Numpad5", G::kKeypad, 0, 0},
    {77, 94, "Numpad6", G::kKeypad, 0, 0},
    {78, 87, "NumpadAdd", G::kTyping, 0, 0},
    {79, 89, "Numpad1", G::kKeypad, 0, 0},
    {80, 90, "Numpad2", G::kKeypad, 0, 0},
    {81, 91, "Numpad3", G::kKeypad, 0, 0},
    {82, 98, "Numpad0", G::kKeypad, 0, 0},
    {83, 99, "NumpadDecimal", G::kKeypad, 0, 0},
    {86, 100, "IntlBackslash", G::kTyping, 0, 0},
    // The enhanced keyboard's keys, which the BIOS of its day gave as NUL and these codes.
    {scan::kF11, 68, "F11", G::kFunction, 0, 0},
    {scan::kF12, 69, "F12", G::kFunction, 0, 0},
};

// These equal the scan codes in kKeys and serve as switch labels below, so a change in the table
// must be matched here. Codes that two keys share, such as 28 for both Enter keys, cover both.
constexpr int kEscapeScan = 1;
constexpr int kBackspaceScan = 14;
constexpr int kTabScan = 15;
constexpr int kEnterScan = 28;
constexpr int kF4Scan = 62;
constexpr int kKeypad5Scan = 76;  // no cursor key: with Num Lock off it gives nothing
constexpr int kBackTab = 15;      // Shift+Tab: NUL and the Tab key's scan code
constexpr int kAltDigit1 = 120;   // Alt+1 to Alt+9 and Alt+0: NUL and 120 to 129

// The scan code goes in twice: as the second byte of the text, for key reads, and as the number
// the key traps compare.
KeyEvent Extended(int scan_code, int flags) { return {ExtendedKey(scan_code), scan_code, flags}; }

// Lower case is enough because both tests are given a key's plain character, which the table holds
// unshifted.
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The control character Ctrl gives with a key, or -1: letters and [ \ ] by what the layout
// types with them (by the key's US character where the layout's is none of ASCII, as on a
// Cyrillic layout), Escape, Enter and Backspace by the key.
int ControlCode(const HostKeyPress& press) {
  // Decided by the key before its character is looked at, so both Enter keys give 0x0A whatever
  // character came with the press.
  if (press.key) {
    switch (press.key->scan) {
      case kEscapeScan:
        return 0x1B;
      case kEnterScan:
        return 0x0A;
      case kBackspaceScan:
        return 0x7F;
      default:
        break;
    }
  }
  char32_t c = press.character;
  // A Cyrillic letter typed on the KeyA key falls back to 'a' and gives 1. A key with no plain
  // character leaves c at 0, which matches nothing below and ends in -1.
  if ((c == 0 || c >= 0x80) && press.key) c = static_cast<unsigned char>(press.key->plain);
  // Folding the case makes Shift and Caps Lock irrelevant: 'C' and 'c' both give 3.
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a') + 1;
  if (c == '[') return 0x1B;
  if (c == '\\') return 0x1C;
  if (c == ']') return 0x1D;
  return -1;
}

// Alt with a letter key gives NUL and its scan code, with a digit key NUL and 120 to 129; the
// BIOS gives nothing for the other keys.
PcKeyResult AltKey(const PcKeyInfo* key, int flags) {
  // The keypad's operator keys pass this test, but their plain character is 0, so they fail both
  // tests below and give nothing.
  if (!key || key->group != G::kTyping) return {};
  if (IsLetter(key->plain)) return {PcKeyResult::Kind::kKey, Extended(key->scan, flags)};
  if (IsDigit(key->plain)) {
    // Zero counts as ten because it follows 9 in the code sequence: '1' gives 120, '9' gives 128
    // and '0' gives 129. Only the text carries that code; the event's scan stays the key's own, so
    // Alt+1 has text NUL 120 but scan 2.
    const int digit = key->plain == '0' ? 10 : key->plain - '0';
    return {PcKeyResult::Kind::kKey, {ExtendedKey(kAltDigit1 + digit - 1), key->scan, flags}};
  }
  return {};
}

PcKeyResult Key(std::string text, int scan_code, int flags) {
  return {PcKeyResult::Kind::kKey, KeyEvent{std::move(text), scan_code, flags}};
}

}  // namespace

// The three lookups return a pointer into the constant table, valid for the whole run and not to
// be freed, or null when no key matches.
const PcKeyInfo* PcKeyByUsage(int usage) {
  for (const PcKeyInfo& key : kKeys)
    if (key.usb_usage == usage) return &key;
  return nullptr;
}

const PcKeyInfo* PcKeyByCode(std::string_view code) {
  for (const PcKeyInfo& key : kKeys)
    if (key.code == code) return &key;
  return nullptr;
}

// The first match wins, so the table's order decides shared codes: 71 gives Home, not Numpad7, and
// 28 gives Enter, not NumpadEnter.
const PcKeyInfo* PcKeyByScan(int scan_code) {
  for (const PcKeyInfo& key : kKeys)
    if (key.scan == scan_code) return &key;
  return nullptr;
}

// Finds the key for either of its characters, so '1' and '!' both give Digit1; the caller is not
// told whether Shift is needed.
const PcKeyInfo* PcKeyTyping(char32_t c) {
  // Without the upper limit the casts below would cut a larger code point down to its low byte:
  // 0x141 would be taken for 'A'.
  if (c == 0 || c >= 0x80) return nullptr;
  for (const PcKeyInfo& key : kKeys)
    if (key.plain && (key.plain == static_cast<char>(c) || key.shifted == static_cast<char>(c)))
      return &key;
  return nullptr;
}

bool KeypadMoves(int flags) {
  const bool shift = (flags & (keyflag::kLeftShift | keyflag::kRightShift)) != 0;
  const bool num_lock = (flags & keyflag::kNumLock) != 0;
  // Shift reverses Num Lock. With neither or both the keypad moves the cursor (flags 0, or 32 + 2
  // = 34); with just one of them it does not (flags 32 or 2).
  return num_lock == shift;
}

// The order of the tests is the rule of precedence: function and cursor keys ignore every
// modifier, Alt+Space comes before Ctrl, and Ctrl comes before Alt, so Ctrl+Alt+C without AltGr
// gives 3. An empty result means the press gives no key.
PcKeyResult PressPcKey(const HostKeyPress& press) {
  const PcKeyInfo* key = press.key;
  const int flags = press.flags;
  // Zero is no key's scan code, so a press without a known key matches none of the scan code tests
  // and can still end as a character.
  const int scan_code = key ? key->scan : 0;
  // The key traps see F1 to F10 whatever the shift state: each gives its own code alone.
  if (key && key->group == G::kFunction)
    return {PcKeyResult::Kind::kKey, Extended(scan_code, flags)};
  // A keypad key that is not moving the cursor goes on to the tests below like any other key.
  if (key && (key->group == G::kCursor || (key->group == G::kKeypad && press.keypad_moves))) {
    if (scan_code == kKeypad5Scan) return {};
    return {PcKeyResult::Kind::kKey, Extended(scan_code, flags)};
  }
  // Alt+Space is the shell's key under either Alt.
  if (scan_code == scan::kSpace && (flags & keyflag::kAlt))
    return {PcKeyResult::Kind::kKey, Extended(scan::kSpace, flags)};

  // With alt_graph set, both the Ctrl and the Alt rules are skipped, so the character that
  // combination types is not turned into a control code or an Alt code.
  if ((flags & keyflag::kCtrl) && !press.alt_graph) {
    const int code = ControlCode(press);
    // Ctrl with a digit, Space or Tab ends here and gives nothing, not the key's ordinary text.
    if (code < 0) return {};
    return Key(std::string(1, static_cast<char>(code)), scan_code, flags);
  }
  if ((flags & keyflag::kAlt) && !press.alt_graph) return AltKey(key, flags);

  // These keys get fixed texts here because their codes lie below 0x20, where CharacterKey returns
  // nothing.
  switch (scan_code) {
    case kEscapeScan:
      return Key("\x1b", scan_code, flags);
    case kBackspaceScan:
      return Key("\b", scan_code, flags);
    case kEnterScan:
      return Key("\r", scan_code, flags);
    case kTabScan:
      if (flags & (keyflag::kLeftShift | keyflag::kRightShift))
        return {PcKeyResult::Kind::kKey, Extended(kBackTab, flags)};
      return Key("\t", scan_code, flags);
    default:
      break;
  }
  // The text stays empty: the key alone does not settle the character. CharacterKey builds the
  // full event from a code point and the same scan code and flags.
  return {PcKeyResult::Kind::kCharacter, KeyEvent{{}, scan_code, flags}};
}

std::optional<KeyEvent> CharacterKey(char32_t cp, int scan_code, int flags) {
  // Zero, the control characters and DEL are refused; every other code point becomes exactly one
  // byte, with 0xFE for those code page 437 lacks.
  if (cp < 0x20 || cp == 0x7F) return std::nullopt;
  return KeyEvent{std::string(1, static_cast<char>(UnicodeToCp437(cp))), scan_code, flags};
}

// Only Alt is looked at, so Shift and Ctrl make no difference. Enter and F4 need it; F11 and F12
// act with or without it.
FrontEndKey FrontEndKeyOf(const HostKeyPress& press) {
  if (!press.key) return FrontEndKey::kNone;
  const bool alt = (press.flags & keyflag::kAlt) != 0;
  switch (press.key->scan) {
    case scan::kF11:
      return FrontEndKey::kFullScreen;
    case kEnterScan:
      return alt ? FrontEndKey::kFullScreen : FrontEndKey::kNone;
    case scan::kF12:
      return FrontEndKey::kHints;
    case kF4Scan:
      return alt ? FrontEndKey::kClose : FrontEndKey::kNone;
    default:
      return FrontEndKey::kNone;
  }
}

// Works back from a finished event to its key. Only NUL and one more byte can name a function key,
// so other texts are turned away first.
FrontEndKey FrontEndKeyOf(const KeyEvent& key) {
  if (key.text.size() != 2 || key.text[0] != '\0') return FrontEndKey::kNone;
  HostKeyPress press;
  // F11's 133 is negative in a signed char; without the cast the lookup would search for -123 and
  // find nothing.
  press.key = PcKeyByScan(static_cast<unsigned char>(key.text[1]));
  press.flags = key.flags;
  // The group test keeps this form to function keys. Alt+Enter is recognised only from a
  // HostKeyPress, as PressPcKey makes no event for it.
  return press.key && press.key->group == G::kFunction ? FrontEndKeyOf(press) : FrontEndKey::kNone;
}

}  // namespace pentoro
