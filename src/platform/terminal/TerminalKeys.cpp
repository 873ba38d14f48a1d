// Terminal keys from libtermkey mapped to the emulated keyboard's texts and scan codes.
#include "platform/terminal/TerminalKeys.h"

#include <string_view>

#include "platform/devices/Framebuffer.h"

namespace pentoro {

namespace {

// Scan codes of the printable keys of a US keyboard, by the character typed without and with
// Shift: row by row, each key's two characters.
struct KeyRow {
  int first_scan;
  std::string_view plain;
  std::string_view shifted;
};
constexpr KeyRow kRows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

bool IsShifted(char32_t c) {
  for (const KeyRow& row : kRows)
    if (c < 0x80 && row.shifted.find(static_cast<char>(c)) != std::string_view::npos) return true;
  return false;
}

KeyEvent Extended(int scan_code, int flags) { return {ExtendedKey(scan_code), scan_code, flags}; }

int FlagsOf(int modifiers) {
  int flags = 0;
  if (modifiers & TERMKEY_KEYMOD_SHIFT) flags |= keyflag::kLeftShift;
  if (modifiers & TERMKEY_KEYMOD_CTRL) flags |= keyflag::kCtrl;
  if (modifiers & TERMKEY_KEYMOD_ALT) flags |= keyflag::kAlt;
  return flags;
}

std::optional<KeyEvent> MapSymbol(TermKeySym sym, int modifiers) {
  const int flags = FlagsOf(modifiers);
  switch (sym) {
    case TERMKEY_SYM_ENTER:
    case TERMKEY_SYM_KPENTER:
      return KeyEvent{"\r", 28, flags};
    case TERMKEY_SYM_ESCAPE:
      return KeyEvent{"\x1b", 1, flags};
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL:  // the byte most terminals send for the Backspace key
      return KeyEvent{"\b", 14, flags};
    case TERMKEY_SYM_TAB:
      if (modifiers & TERMKEY_KEYMOD_SHIFT) return Extended(15, flags);
      return KeyEvent{"\t", 15, flags};
    case TERMKEY_SYM_SPACE:
      if (modifiers & TERMKEY_KEYMOD_ALT) return Extended(scan::kSpace, keyflag::kAlt);
      return KeyEvent{" ", scan::kSpace, flags};
    case TERMKEY_SYM_UP:
      return Extended(scan::kUp, flags);
    case TERMKEY_SYM_DOWN:
      return Extended(scan::kDown, flags);
    case TERMKEY_SYM_LEFT:
      return Extended(scan::kLeft, flags);
    case TERMKEY_SYM_RIGHT:
      return Extended(scan::kRight, flags);
    case TERMKEY_SYM_HOME:
    case TERMKEY_SYM_FIND:
      return Extended(scan::kHome, flags);
    case TERMKEY_SYM_END:
    case TERMKEY_SYM_SELECT:
      return Extended(scan::kEnd, flags);
    case TERMKEY_SYM_PAGEUP:
      return Extended(scan::kPgUp, flags);
    case TERMKEY_SYM_PAGEDOWN:
      return Extended(scan::kPgDn, flags);
    case TERMKEY_SYM_INSERT:
      return Extended(scan::kIns, flags);
    case TERMKEY_SYM_DELETE:
      return Extended(scan::kDel, flags);
    case TERMKEY_SYM_BEGIN:  // the keypad's 5 without Num Lock
      return Extended(76, flags);
    default:
      return std::nullopt;
  }
}

std::optional<KeyEvent> MapCharacter(char32_t c, int modifiers) {
  const bool ctrl = (modifiers & TERMKEY_KEYMOD_CTRL) != 0;
  const bool alt = (modifiers & TERMKEY_KEYMOD_ALT) != 0;
  const int scan_code = ScanCodeOfCharacter(c);
  int flags = FlagsOf(modifiers);
  if (c == ' ' && alt) return Extended(scan::kSpace, keyflag::kAlt);
  if (ctrl) {
    // The control characters the BIOS gives for Ctrl with a letter and [ \ ].
    char32_t lower = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    int code = -1;
    if (lower >= 'a' && lower <= 'z') code = static_cast<int>(lower - 'a') + 1;
    if (c == '[') code = 27;
    if (c == '\\') code = 28;
    if (c == ']') code = 29;
    if (c == ' ') code = 0;
    if (code <= 0) return std::nullopt;
    return KeyEvent{std::string(1, static_cast<char>(code)), scan_code, flags};
  }
  if (alt) {
    // The BIOS gives Alt with a letter or digit as NUL and a code, and nothing for the rest.
    const char32_t lower = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    if (lower >= 'a' && lower <= 'z') return Extended(ScanCodeOfCharacter(lower), flags);
    if (c >= '1' && c <= '9') return Extended(120 + static_cast<int>(c - '1'), flags);
    if (c == '0') return Extended(129, flags);
    return std::nullopt;
  }
  if (c < 0x20 || c == 0x7F) return std::nullopt;
  if (IsShifted(c)) flags |= keyflag::kLeftShift;
  return KeyEvent{std::string(1, static_cast<char>(UnicodeToCp437(c))), scan_code, flags};
}

// Many terminal descriptions name "\x1b[<" or "\x1b[M" as the mouse key, which would make
// the parser take the SGR report's first bytes as an old-style report.
const char* WithoutMouseKey(const char* name, const char* value, void*) {
  return std::string_view(name) == "key_mouse" ? nullptr : value;
}

}  // namespace

TermKey* NewKeyParser(const char* term) {
  TermKey* tk = termkey_new_abstract(term, TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_UTF8 |
                                               TERMKEY_FLAG_CONVERTKP | TERMKEY_FLAG_CTRLC |
                                               TERMKEY_FLAG_NOSTART);
  if (!tk) return nullptr;
  termkey_hook_terminfo_getstr(tk, WithoutMouseKey, nullptr);
  termkey_start(tk);
  // The byte most terminals send for Backspace is DEL.
  termkey_set_canonflags(tk, termkey_get_canonflags(tk) | TERMKEY_CANON_DELBS);
  return tk;
}

int ScanCodeOfCharacter(char32_t c) {
  if (c == ' ') return scan::kSpace;
  if (c >= 0x80) return 0;
  for (const KeyRow& row : kRows) {
    for (std::string_view chars : {row.plain, row.shifted}) {
      const std::size_t at = chars.find(static_cast<char>(c));
      if (at != std::string_view::npos) return row.first_scan + static_cast<int>(at);
    }
  }
  return 0;
}

std::optional<KeyEvent> MapTermKey(const TermKeyKey& key) {
  switch (key.type) {
    case TERMKEY_TYPE_UNICODE:
      return MapCharacter(static_cast<char32_t>(key.code.codepoint), key.modifiers);
    case TERMKEY_TYPE_KEYSYM:
      return MapSymbol(key.code.sym, key.modifiers);
    case TERMKEY_TYPE_FUNCTION: {
      const int n = key.code.number;
      const int flags = FlagsOf(key.modifiers);
      if (n >= 1 && n <= 10) return Extended(scan::kF1 + n - 1, flags);
      if (n == 11) return Extended(scan::kF11, flags);
      if (n == 12) return Extended(scan::kF12, flags);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace pentoro
