/*
 * Checks how SDL key presses and typed text turn into the game's keys. MapKeyDown sorts each
 * press: some are delivered at once, some wait for the layout's text event, some are commands to
 * the window, and some give nothing. MapTextInput takes up the waiting ones, turning UTF-8 text
 * into code page 437 keys that carry the scan code and flags handed to it. The two must divide the
 * work cleanly, or a key would arrive twice or not at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/window/KeyMap.h"

namespace pentoro {
namespace {

// Builds the part of an SDL key event that the mapping is given; the fields not set here stay
// zero.
SDL_Keysym Key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
  SDL_Keysym keysym{};
  keysym.sym = sym;
  keysym.scancode = scancode;
  keysym.mod = mod;
  return keysym;
}

// Ctrl with a letter gives the letter's place in the alphabet, whatever Shift or Caps Lock say: z
// is the 26th, so 0x1A. Left Alt with a letter gives the extended key of its scan code, 30 for A.
// A keypad key without Num Lock counts as the arrow or editing key printed on it.
TEST(WindowKeyMapTest, KeysThatAreNoCharactersAreDeliveredFromTheKeyPress) {
  const struct {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Uint16 mod;
    std::string text;
  } cases[] = {
      {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, "\r"},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, "\r"},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, "\x1b"},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, "\b"},
      {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, "\t"},
      {SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, ExtendedKey(59)},
      {SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, ExtendedKey(59)},
      {SDLK_F5, SDL_SCANCODE_F5, KMOD_NONE, ExtendedKey(63)},
      {SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, ExtendedKey(68)},
      {SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, ExtendedKey(71)},
      {SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, ExtendedKey(72)},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, ExtendedKey(73)},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, ExtendedKey(75)},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, ExtendedKey(77)},
      {SDLK_END, SDL_SCANCODE_END, KMOD_NONE, ExtendedKey(79)},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NUM, ExtendedKey(80)},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, ExtendedKey(81)},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, ExtendedKey(82)},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, ExtendedKey(83)},
      {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, ExtendedKey(72)},  // Num Lock off
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, ExtendedKey(83)},
      {SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, "\x01"},
      {SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL | KMOD_CAPS, "\x1a"},
      {SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT, "\x03"},
      {SDLK_a, SDL_SCANCODE_A, KMOD_LALT, ExtendedKey(30)},
  };
  for (const auto& c : cases) {
    const MappedKey m = MapKeyDown(Key(c.sym, c.scancode, c.mod));
    SCOPED_TRACE(testing::Message() << "SDL key " << c.sym << " mod " << c.mod);
    EXPECT_EQ(m.action, KeyAction::kDeliver);
    EXPECT_EQ(m.key.text, c.text);
    // The flags follow the modifiers even where these leave the text alone, as with Shift and F1.
    EXPECT_EQ(m.key.flags, KeyFlagByte(c.mod));
  }
}

// The flag byte is a sum of bits: 8 for either Alt, 32 for Num Lock and 64 for Caps Lock. All
// three together give 8 + 32 + 64 = 104. The checks after the loop pin the lower bits, where the
// right and left Shift differ.
TEST(WindowKeyMapTest, AltSpaceCarriesTheFlagBytesItsTrapsCompare) {
  const struct {
    Uint16 mod;
    int flags;
  } cases[] = {
      {KMOD_LALT, 8},
      {KMOD_RALT | KMOD_NUM, 40},
      {KMOD_LALT | KMOD_CAPS, 72},
      {KMOD_LALT | KMOD_CAPS | KMOD_NUM, 104},
  };
  for (const auto& c : cases) {
    const MappedKey m = MapKeyDown(Key(SDLK_SPACE, SDL_SCANCODE_SPACE, c.mod));
    EXPECT_EQ(m.action, KeyAction::kDeliver);
    EXPECT_EQ(m.key.text, ExtendedKey(57));
    EXPECT_EQ(m.key.scan, 57);
    EXPECT_EQ(m.key.flags, c.flags);
  }
  EXPECT_EQ(KeyFlagByte(KMOD_RSHIFT), 1);
  EXPECT_EQ(KeyFlagByte(KMOD_LSHIFT), 2);
  EXPECT_EQ(KeyFlagByte(KMOD_LCTRL), 4);
}

// The right Alt is treated by key. With Q it waits for text, since it may be AltGr making a
// character, but with F4 it closes the window and with the space bar it is delivered like the left
// one.
TEST(WindowKeyMapTest, CharactersWaitForTheirTextAndWindowKeysStayInTheWindow) {
  // Typing keys: the layout's text event delivers them (with the press's scan code and flags).
  for (const SDL_Keysym& k : {Key(SDLK_a, SDL_SCANCODE_A), Key(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT),
                              Key(SDLK_2, SDL_SCANCODE_2), Key(SDLK_SPACE, SDL_SCANCODE_SPACE),
                              Key(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM),
                              Key(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT)}) {  // AltGr+Q is '@'
    const MappedKey m = MapKeyDown(k);
    EXPECT_EQ(m.action, KeyAction::kText) << k.sym;
    // The press must supply the scan code and flags already, because a text event carries only
    // characters.
    EXPECT_EQ(m.key.scan, PcScanCode(k.scancode));
    EXPECT_EQ(m.key.flags, KeyFlagByte(k.mod));
  }
  EXPECT_EQ(MapKeyDown(Key(SDLK_a, SDL_SCANCODE_A)).key.scan, 30);
  EXPECT_EQ(MapKeyDown(Key(SDLK_F11, SDL_SCANCODE_F11)).action, KeyAction::kToggleFullScreen);
  EXPECT_EQ(MapKeyDown(Key(SDLK_F12, SDL_SCANCODE_F12)).action, KeyAction::kToggleHints);
  // Alt takes Enter away from the game; without Alt the same key is delivered as a carriage
  // return.
  EXPECT_EQ(MapKeyDown(Key(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)).action,
            KeyAction::kToggleFullScreen);
  // Alt+F4 closes the window (either Alt); F4 alone is the game's key.
  EXPECT_EQ(MapKeyDown(Key(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT)).action, KeyAction::kClose);
  EXPECT_EQ(MapKeyDown(Key(SDLK_F4, SDL_SCANCODE_F4, KMOD_RALT)).action, KeyAction::kClose);
  // Function keys are numbered in a row from F1, so F4 is three further on: 59 + 3 = 62.
  EXPECT_EQ(MapKeyDown(Key(SDLK_F4, SDL_SCANCODE_F4)).key.text, ExtendedKey(scan::kF1 + 3));
  // Shift and Caps Lock give no key when pressed themselves; they show up only in the flags of
  // other keys.
  EXPECT_EQ(MapKeyDown(Key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT)).action,
            KeyAction::kNone);
  EXPECT_EQ(MapKeyDown(Key(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK)).action, KeyAction::kNone);
  // Ctrl with a digit has no control character, so the press is dropped instead of waiting for
  // text.
  EXPECT_EQ(MapKeyDown(Key(SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL)).action, KeyAction::kSwallow);
}

// One text event may hold several characters, and each becomes a key of its own with a single code
// page 437 byte: two bytes of UTF-8 for é become 0x82, three for ₧ become 0x9E.
TEST(WindowKeyMapTest, TextBecomesCodePage437Keys) {
  const auto keys = MapTextInput("a\xC3\xA9\xC3\x9C\xE2\x82\xA7\xE2\x82\xAC", 30, 64);  // aéÜ₧€
  // Stops here on a wrong count, since the lines below index up to keys[4].
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].text, "a");
  EXPECT_EQ(keys[1].text, "\x82");
  EXPECT_EQ(keys[2].text, "\x9A");
  EXPECT_EQ(keys[3].text, "\x9E");
  EXPECT_EQ(keys[4].text, "\xFE");  // no glyph: the small square
  EXPECT_EQ(keys[0].scan, 30);
  EXPECT_EQ(keys[0].flags, 64);
  // Enter and Tab were already delivered from their key presses, so letting their characters
  // through here would give them twice.
  EXPECT_TRUE(MapTextInput("\r\t\x7f", 0, 0).empty());
  EXPECT_EQ(MapTextInput("\xC3", 0, 0).size(), 1u);  // a broken sequence is one unknown key
}

}  // namespace
}  // namespace pentoro
