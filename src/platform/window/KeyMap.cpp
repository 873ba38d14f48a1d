// SDL keyboard events as a PC keyboard's presses: SDL's scan codes are USB keyboard usages,
// which name the PC key; the BIOS rules (PcKeyboard.h) make the key.
#include "platform/window/KeyMap.h"

#include "platform/devices/PcKeyboard.h"
#include "platform/devices/Utf8.h"

namespace pentoro {

namespace {

static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_F1 == 58 &&
                  SDL_SCANCODE_KP_0 == 98 && SDL_SCANCODE_NONUSBACKSLASH == 100,
              "SDL's scan codes are the USB keyboard usages");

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

// The character SDL's key code names for a key that types one on the layout, else 0.
char32_t LayoutCharacter(SDL_Keycode sym) {
  return sym >= 0x20 && sym < 0x7F ? static_cast<char32_t>(sym) : 0;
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
  const PcKeyInfo* key = PcKeyByUsage(static_cast<int>(scancode));
  return key ? key->scan : 0;
}

MappedKey MapKeyDown(const SDL_Keysym& keysym) {
  if (IsModifierKey(keysym.sym)) return {};
  const Uint16 mod = keysym.mod;
  HostKeyPress press;
  press.key = PcKeyByUsage(static_cast<int>(keysym.scancode));
  press.flags = KeyFlagByte(mod);
  // Right Alt is AltGr on many layouts (with Ctrl on some systems): its characters are text.
  press.alt_graph = (mod & KMOD_RALT) || (mod & KMOD_MODE);
  press.keypad_moves = KeypadMoves(press.flags);
  press.character = LayoutCharacter(keysym.sym);
  switch (FrontEndKeyOf(press)) {
    case FrontEndKey::kFullScreen:
      return {KeyAction::kToggleFullScreen, {}};
    case FrontEndKey::kHints:
      return {KeyAction::kToggleHints, {}};
    case FrontEndKey::kClose:
      // The desktop's own key for closing a window, also where the window has the keyboard
      // to itself (in full screen) or the desktop does not take it.
      return {KeyAction::kClose, {}};
    case FrontEndKey::kNone:
      break;
  }
  const PcKeyResult result = PressPcKey(press);
  switch (result.kind) {
    case PcKeyResult::Kind::kNothing:
      return {KeyAction::kSwallow, {}};
    case PcKeyResult::Kind::kKey:
      return {KeyAction::kDeliver, result.key};
    case PcKeyResult::Kind::kCharacter:
      // The layout decides which character, if any: SDL_TEXTINPUT delivers it.
      break;
  }
  return {KeyAction::kText, result.key};
}

std::vector<KeyEvent> MapTextInput(std::string_view utf8, int scan, int flags) {
  std::vector<KeyEvent> keys;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char c = DecodeUtf8(utf8, i);
    i += c.length;
    // Control characters come from key presses.
    if (const std::optional<KeyEvent> key = CharacterKey(c.cp, scan, flags)) keys.push_back(*key);
  }
  return keys;
}

}  // namespace pentoro
