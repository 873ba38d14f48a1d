// SDL keyboard events mapped to the emulated keyboard's texts and scan codes.
#include "platform/window/KeyMap.h"

#include <utility>

#include "platform/devices/Framebuffer.h"

namespace pentoro {

namespace {

constexpr std::pair<SDL_Scancode, int> kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_KP_ENTER, 28},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_KP_DIVIDE, 53},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_SPACE, scan::kSpace},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_F11, scan::kF11},
    {SDL_SCANCODE_F12, scan::kF12},
    {SDL_SCANCODE_HOME, 71},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_UP, 72},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_PAGEUP, 73},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_LEFT, 75},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_RIGHT, 77},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_END, 79},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_DOWN, 80},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_PAGEDOWN, 81},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_INSERT, 82},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_DELETE, 83},
    {SDL_SCANCODE_KP_PERIOD, 83},
};

// Keys that are extended keys whatever the modifiers, and the keypad's keys when Num Lock is
// off.
int NavigationScan(SDL_Keycode sym, bool num_lock) {
  switch (sym) {
    case SDLK_HOME:
      return scan::kHome;
    case SDLK_UP:
      return scan::kUp;
    case SDLK_PAGEUP:
      return scan::kPgUp;
    case SDLK_LEFT:
      return scan::kLeft;
    case SDLK_RIGHT:
      return scan::kRight;
    case SDLK_END:
      return scan::kEnd;
    case SDLK_DOWN:
      return scan::kDown;
    case SDLK_PAGEDOWN:
      return scan::kPgDn;
    case SDLK_INSERT:
      return scan::kIns;
    case SDLK_DELETE:
      return scan::kDel;
    default:
      break;
  }
  if (num_lock) return 0;
  switch (sym) {
    case SDLK_KP_7:
      return scan::kHome;
    case SDLK_KP_8:
      return scan::kUp;
    case SDLK_KP_9:
      return scan::kPgUp;
    case SDLK_KP_4:
      return scan::kLeft;
    case SDLK_KP_6:
      return scan::kRight;
    case SDLK_KP_1:
      return scan::kEnd;
    case SDLK_KP_2:
      return scan::kDown;
    case SDLK_KP_3:
      return scan::kPgDn;
    case SDLK_KP_0:
      return scan::kIns;
    case SDLK_KP_PERIOD:
      return scan::kDel;
    default:
      return 0;
  }
}

bool IsModifierKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
      return true;
    default:
      return false;
  }
}

// The control character Ctrl gives with `sym`, or -1.
int ControlCode(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<int>(sym - SDLK_a) + 1;
  switch (sym) {
    case SDLK_LEFTBRACKET:
      return 27;
    case SDLK_BACKSLASH:
      return 28;
    case SDLK_RIGHTBRACKET:
      return 29;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return '\n';
    case SDLK_BACKSPACE:
      return 127;
    default:
      return -1;
  }
}

// Decodes one UTF-8 sequence; an invalid byte is taken as U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i++);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0)
    extra = 1, cp = lead & 0x1F;
  else if ((lead & 0xF0) == 0xE0)
    extra = 2, cp = lead & 0x0F;
  else if ((lead & 0xF8) == 0xF0)
    extra = 3, cp = lead & 0x07;
  else
    return 0xFFFD;
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

}  // namespace

int KeyFlagByte(Uint16 sdl_mod) {
  int flags = 0;
  if (sdl_mod & KMOD_RSHIFT) flags |= keyflag::kRightShift;
  if (sdl_mod & KMOD_LSHIFT) flags |= keyflag::kLeftShift;
  if (sdl_mod & KMOD_CTRL) flags |= keyflag::kCtrl;
  if (sdl_mod & KMOD_ALT) flags |= keyflag::kAlt;
  if (sdl_mod & KMOD_NUM) flags |= keyflag::kNumLock;
  if (sdl_mod & KMOD_CAPS) flags |= keyflag::kCapsLock;
  return flags;
}

int PcScanCode(SDL_Scancode scancode) {
  for (const auto& [sdl, pc] : kScanCodes)
    if (sdl == scancode) return pc;
  return 0;
}

MappedKey MapKeyDown(const SDL_Keysym& keysym) {
  const SDL_Keycode sym = keysym.sym;
  const Uint16 mod = keysym.mod;
  const int scan = PcScanCode(keysym.scancode);
  const int flags = KeyFlagByte(mod);
  const auto deliver = [&](std::string text, int scan_code) {
    return MappedKey{KeyAction::kDeliver, KeyEvent{std::move(text), scan_code, flags}};
  };
  // Right Alt is AltGr on many layouts (with Ctrl on some systems): its characters are text.
  const bool alt_gr = (mod & KMOD_RALT) || (mod & KMOD_MODE);
  const bool left_alt = (mod & KMOD_LALT) && !alt_gr;
  const bool ctrl = (mod & KMOD_CTRL) && !alt_gr;

  if (IsModifierKey(sym)) return {};
  if (sym == SDLK_F11) return {KeyAction::kToggleFullScreen, {}};
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT))
    return {KeyAction::kToggleFullScreen, {}};
  // The desktop's own key for closing a window, also where the window has the keyboard to
  // itself (in full screen) or the desktop does not take it.
  if (sym == SDLK_F4 && (mod & KMOD_ALT)) return {KeyAction::kClose, {}};
  if (sym >= SDLK_F1 && sym <= SDLK_F10)
    return deliver(ExtendedKey(scan::kF1 + static_cast<int>(sym - SDLK_F1)), scan);
  if (sym == SDLK_F12) return {KeyAction::kToggleHints, {}};
  if (const int nav = NavigationScan(sym, (mod & KMOD_NUM) != 0))
    return deliver(ExtendedKey(nav), scan);
  if (sym == SDLK_SPACE && (mod & KMOD_ALT))
    return deliver(ExtendedKey(scan::kSpace), scan::kSpace);

  if (ctrl) {
    const int code = ControlCode(sym);
    if (code < 0) return {KeyAction::kSwallow, {}};
    return deliver(std::string(1, static_cast<char>(code)), scan);
  }
  if (left_alt) {
    // The BIOS gives Alt with a letter or digit as NUL and a code, and nothing for the rest.
    if (sym >= SDLK_a && sym <= SDLK_z && scan != 0) return deliver(ExtendedKey(scan), scan);
    if (sym >= SDLK_1 && sym <= SDLK_9)
      return deliver(ExtendedKey(120 + static_cast<int>(sym - SDLK_1)), scan);
    if (sym == SDLK_0) return deliver(ExtendedKey(129), scan);
    return {KeyAction::kSwallow, {}};
  }

  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return deliver("\r", scan);
    case SDLK_ESCAPE:
      return deliver("\x1b", scan);
    case SDLK_BACKSPACE:
      return deliver("\b", scan);
    case SDLK_TAB:
      if (mod & KMOD_SHIFT) return deliver(ExtendedKey(15), scan);
      return deliver("\t", scan);
    default:
      break;
  }
  // Everything else may type a character (the layout decides which, if any).
  return {KeyAction::kText, KeyEvent{{}, scan, flags}};
}

std::vector<KeyEvent> MapTextInput(std::string_view utf8, int scan, int flags) {
  std::vector<KeyEvent> keys;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, i);
    if (cp < 0x20 || cp == 0x7F) continue;  // control characters come from key presses
    keys.push_back({std::string(1, static_cast<char>(UnicodeToCp437(cp))), scan, flags});
  }
  return keys;
}

}  // namespace pentoro
