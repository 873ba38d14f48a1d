// Browser keyboard events as the emulated keyboard's keys (Keys.h), with the same texts and
// scan codes as the window's. Pure functions over the event's `code` (the physical key),
// `key` (what the layout makes of it, Shift and Caps Lock applied) and the BIOS keyboard flag
// byte the page keeps, so that they can be tested without a browser.
//
// The page handles F11 and Alt+Enter (full screen) itself and passes no key pressed with the
// system key (Meta), which belongs to the desktop.
#pragma once

#include <optional>
#include <string_view>

#include "platform/devices/Keys.h"

namespace pentoro {

// Set beside the flag byte while AltGr is down: its characters are text, not Alt keys.
inline constexpr int kAltGraphBit = 0x100;

// The PC (set 1) scan code of the key with KeyboardEvent.code `code`; 0 for keys the PC
// keyboard did not have.
int BrowserScanCode(std::string_view code);

// The key a keydown gives the game, or nothing (a modifier on its own, a dead key, a
// combination the PC keyboard gives no key for). `flags`: the flag byte, maybe with
// kAltGraphBit.
std::optional<KeyEvent> MapBrowserKey(std::string_view code, std::string_view key, int flags);

}  // namespace pentoro
