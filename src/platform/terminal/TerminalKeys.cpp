// Terminal keys from libtermkey as a PC keyboard's presses. A terminal sends characters and
// named keys, not physical keys: a character's key is the one that types it on a US layout.
#include "platform/terminal/TerminalKeys.h"

#include <string>
#include <string_view>

#include "platform/devices/PcKeyboard.h"

namespace pentoro {

namespace {

int FlagsOf(int modifiers) {
  int flags = 0;
  if (modifiers & TERMKEY_KEYMOD_SHIFT) flags |= keyflag::kLeftShift;
  if (modifiers & TERMKEY_KEYMOD_CTRL) flags |= keyflag::kCtrl;
  if (modifiers & TERMKEY_KEYMOD_ALT) flags |= keyflag::kAlt;
  return flags;
}

// The scan code of the PC key a named key is, or 0.
int ScanOfSymbol(TermKeySym sym) {
  switch (sym) {
    case TERMKEY_SYM_ENTER:
    case TERMKEY_SYM_KPENTER:
      return 28;
    case TERMKEY_SYM_ESCAPE:
      return 1;
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL:  // the byte most terminals send for the Backspace key
      return 14;
    case TERMKEY_SYM_TAB:
      return 15;
    case TERMKEY_SYM_SPACE:
      return scan::kSpace;
    case TERMKEY_SYM_UP:
      return scan::kUp;
    case TERMKEY_SYM_DOWN:
      return scan::kDown;
    case TERMKEY_SYM_LEFT:
      return scan::kLeft;
    case TERMKEY_SYM_RIGHT:
      return scan::kRight;
    case TERMKEY_SYM_HOME:
    case TERMKEY_SYM_FIND:
      return scan::kHome;
    case TERMKEY_SYM_END:
    case TERMKEY_SYM_SELECT:
      return scan::kEnd;
    case TERMKEY_SYM_PAGEUP:
      return scan::kPgUp;
    case TERMKEY_SYM_PAGEDOWN:
      return scan::kPgDn;
    case TERMKEY_SYM_INSERT:
      return scan::kIns;
    case TERMKEY_SYM_DELETE:
      return scan::kDel;
    case TERMKEY_SYM_BEGIN:  // the keypad's 5 without Num Lock
      return 76;
    default:
      return 0;
  }
}

bool IsAsciiLetterOrDigit(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The terminal has always given Alt with a digit its BIOS code (120 to 129) as the scan code
// as well, where the window and the page give the digit key's; no trap looks at either.
KeyEvent WithAltDigitCode(KeyEvent key) {
  if (key.text.size() == 2 && key.text[0] == '\0') {
    const int code = static_cast<unsigned char>(key.text[1]);
    if (code >= 120 && code <= 129) key.scan = code;
  }
  return key;
}

std::optional<KeyEvent> Press(const HostKeyPress& press) {
  const PcKeyResult result = PressPcKey(press);
  switch (result.kind) {
    case PcKeyResult::Kind::kNothing:
      return std::nullopt;
    case PcKeyResult::Kind::kKey:
      return WithAltDigitCode(result.key);
    case PcKeyResult::Kind::kCharacter:
      break;
  }
  // A character typed with Shift on a US layout tells the flag byte of Shift.
  int flags = result.key.flags;
  if (press.key && press.key->plain != static_cast<char>(press.character) &&
      press.key->shifted == static_cast<char>(press.character))
    flags |= keyflag::kLeftShift;
  return CharacterKey(press.character, result.key.scan, flags);
}

std::optional<KeyEvent> MapSymbol(TermKeySym sym, int modifiers) {
  const int scan_code = ScanOfSymbol(sym);
  if (scan_code == 0) return std::nullopt;
  // Two Escapes typed quickly arrive as Alt+Escape: each is an Escape.
  if (sym == TERMKEY_SYM_ESCAPE) modifiers &= ~TERMKEY_KEYMOD_ALT;
  HostKeyPress press;
  // The cursor block's key, and the keypad's 5 as the cursor key it is not.
  press.key = scan_code == 76 ? PcKeyByCode("Numpad5") : PcKeyByScan(scan_code);
  press.flags = FlagsOf(modifiers);
  press.keypad_moves = true;
  if (sym == TERMKEY_SYM_SPACE) press.character = ' ';
  return Press(press);
}

std::optional<KeyEvent> MapCharacter(char32_t c, int modifiers) {
  HostKeyPress press;
  press.key = PcKeyTyping(c);
  press.flags = FlagsOf(modifiers);
  press.character = c;
  // With Alt the terminal sends the sign a key types with Shift, not the key: no Alt key.
  if ((modifiers & TERMKEY_KEYMOD_ALT) && !IsAsciiLetterOrDigit(c) && c != ' ') press.key = nullptr;
  return Press(press);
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
  const PcKeyInfo* key = PcKeyTyping(c);
  return key ? key->scan : 0;
}

std::optional<KeyEvent> MapTermKey(const TermKeyKey& key) {
  switch (key.type) {
    case TERMKEY_TYPE_UNICODE:
      return MapCharacter(static_cast<char32_t>(key.code.codepoint), key.modifiers);
    case TERMKEY_TYPE_KEYSYM:
      return MapSymbol(key.code.sym, key.modifiers);
    case TERMKEY_TYPE_FUNCTION: {
      const int n = key.code.number;
      if (n < 1 || n > 12) return std::nullopt;
      HostKeyPress press;
      press.key = PcKeyByCode("F" + std::to_string(n));
      press.flags = FlagsOf(key.modifiers);
      return Press(press);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace pentoro
