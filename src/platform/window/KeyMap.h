// SDL keyboard events as the emulated keyboard's keys (Keys.h). Pure functions over SDL's
// event types, so that they can be tested without a window.
//
// A key that types a character is delivered from its SDL_TEXTINPUT event, so that the layout,
// Shift, Caps Lock and dead keys are respected; every other key is delivered from its
// SDL_KEYDOWN, and the text event such a key may also produce is then ignored.
#pragma once

#include <SDL.h>

#include <string_view>
#include <vector>

#include "platform/devices/Keys.h"

namespace pentoro {

enum class KeyAction {
  kNone,              // a modifier or lock key on its own: nothing to deliver
  kText,              // the character arrives as text: deliver the next SDL_TEXTINPUT
  kDeliver,           // deliver `key` now and ignore any text this key produces
  kSwallow,           // a combination the keyboard gives no key for; ignore its text too
  kToggleFullScreen,  // Alt+Enter and F11 belong to the window
  kToggleHints,       // so does F12: the advisor's hints in the title, on and off
  kClose,             // Alt+F4 closes the window, as its close button does
};

struct MappedKey {
  KeyAction action = KeyAction::kNone;
  KeyEvent key;  // kDeliver: the key; kText: scan code and flags for the text to come
};

// The BIOS keyboard flag byte for SDL's modifier state.
int KeyFlagByte(Uint16 sdl_mod);
// The PC (set 1) scan code of a physical key; 0 for keys the PC keyboard did not have.
int PcScanCode(SDL_Scancode scancode);

MappedKey MapKeyDown(const SDL_Keysym& keysym);
// One key per character of an SDL_TEXTINPUT text, in code page 437.
std::vector<KeyEvent> MapTextInput(std::string_view utf8, int scan, int flags);

}  // namespace pentoro
