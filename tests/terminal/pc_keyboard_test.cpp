// The same PC key pressed in the window, on the page and in a terminal gives the game the same
// text and scan code.
#include <gtest/gtest.h>
#include <termkey.h>

#include <optional>
#include <string>

#include <vector>
#include "platform/terminal/TerminalKeys.h"
#include "platform/web/WebKeyMap.h"
#include "platform/window/KeyMap.h"

namespace pentoro {
namespace {

// What the window gives for a key press and the text the layout then types with it.
std::optional<KeyEvent> WindowKey(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod,
                                  const char* typed) {
  SDL_Keysym keysym{};
  keysym.sym = sym;
  keysym.scancode = scancode;
  keysym.mod = mod;
  const MappedKey mapped = MapKeyDown(keysym);
  if (mapped.action == KeyAction::kDeliver) return mapped.key;
  if (mapped.action != KeyAction::kText) return std::nullopt;
  const std::vector<KeyEvent> keys = MapTextInput(typed, mapped.key.scan, mapped.key.flags);
  if (keys.size() != 1) return std::nullopt;
  return keys[0];
}

// What the terminal gives for the bytes it is sent, parsed as the back end parses them.
std::optional<KeyEvent> TerminalKey(const std::string& bytes) {
  TermKey* tk = NewKeyParser("xterm-256color");
  termkey_push_bytes(tk, bytes.data(), bytes.size());
  std::optional<KeyEvent> mapped;
  TermKeyKey key;
  int keys = 0;
  while (termkey_getkey_force(tk, &key) == TERMKEY_RES_KEY) {
    ++keys;
    mapped = MapTermKey(key);
  }
  termkey_destroy(tk);
  if (keys != 1) return KeyEvent{"(" + std::to_string(keys) + " keys)", -1, 0};
  return mapped;
}

std::string Shown(const std::optional<KeyEvent>& key) {
  if (!key) return "no key";
  return ::testing::PrintToString(key->text) + " scan " + std::to_string(key->scan);
}

constexpr int kShift = keyflag::kLeftShift;
constexpr int kCtrl = keyflag::kCtrl;
constexpr int kAlt = keyflag::kAlt;

TEST(PcKeyboard, EveryFrontEndGivesTheKeysThePcGave) {
  const struct {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Uint16 mod;
    const char* typed;  // the window's text, the page's key
    const char* code;
    int flags;
    std::string bytes;     // what a terminal sends
    std::string expected;  // text and scan code, or "no key"
  } cases[] = {
      {"a", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, "a", "KeyA", 0, "a", "\"a\" scan 30"},
      {"?", SDLK_SLASH, SDL_SCANCODE_SLASH, KMOD_LSHIFT, "?", "Slash", kShift, "?",
       "\"?\" scan 53"},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, "Enter", "Enter", 0, "\r",
       "\"\\r\" scan 28"},
      {"Ctrl+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, "Enter", "Enter", kCtrl,
       "\x1b[13;5u", "\"\\n\" scan 28"},
      {"Ctrl+J", SDLK_j, SDL_SCANCODE_J, KMOD_LCTRL, "j", "KeyJ", kCtrl, "\n", "\"\\n\" scan 36"},
      {"Ctrl+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, "c", "KeyC", kCtrl, "\x03",
       "\"\\x3\" scan 46"},
      // On a Cyrillic layout the C key types U+0441; Ctrl with it is still Ctrl+C.
      {"Ctrl+C, Cyrillic", 0x441, SDL_SCANCODE_C, KMOD_LCTRL, "\xD1\x81", "KeyC", kCtrl, "\x03",
       "\"\\x3\" scan 46"},
      {"Ctrl+]", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, KMOD_LCTRL, "]", "BracketRight",
       kCtrl, "\x1d", "\"\\x1D\" scan 27"},
      {"Ctrl+Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, "Backspace",
       "Backspace", kCtrl, "\x1b[127;5u", "\"\\x7F\" scan 14"},
      {"Ctrl+Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_LCTRL, "Escape", "Escape", kCtrl,
       "\x1b[27;5u", "\"\\x1B\" scan 1"},
      {"Ctrl+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LCTRL, "Tab", "Tab", kCtrl, "\x1b[9;5u",
       "no key"},
      {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, "Tab", "Tab", kShift, "\x1b[Z",
       "\"\\0\\xF\" scan 15"},
      {"Alt+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LALT, "Tab", "Tab", kAlt, "\x1b\t", "no key"},
      {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, "Enter", "Enter", kAlt, "\x1b\r",
       "no key"},
      {"Alt+X", SDLK_x, SDL_SCANCODE_X, KMOD_LALT, "x", "KeyX", kAlt, "\x1bx", "\"\\0-\" scan 45"},
      {"Alt+Space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LALT, " ", "Space", kAlt, "\x1b ",
       "\"\\09\" scan 57"},
      {"Alt+,", SDLK_COMMA, SDL_SCANCODE_COMMA, KMOD_LALT, ",", "Comma", kAlt, "\x1b,", "no key"},
      {"F5", SDLK_F5, SDL_SCANCODE_F5, KMOD_NONE, "F5", "F5", 0, "\x1b[15~", "\"\\0?\" scan 63"},
      {"Ctrl+Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_LCTRL, "ArrowUp", "ArrowUp", kCtrl, "\x1b[1;5A",
       "\"\\0H\" scan 72"},
      {"keypad 5, Num Lock off", SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NONE, "Clear", "Numpad5", 0,
       "\x1b[E", "no key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Shown(WindowKey(c.sym, c.scancode, c.mod, c.typed)), c.expected) << "window";
    EXPECT_EQ(Shown(MapBrowserKey(c.code, c.typed, c.flags)), c.expected) << "page";
    EXPECT_EQ(Shown(TerminalKey(c.bytes)), c.expected) << "terminal";
  }
}

}  // namespace
}  // namespace pentoro
