// Browser key events as the emulated keyboard's keys: the same texts and scan codes as the
// window gives for the same physical keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/WebKeyMap.h"

namespace pentoro {
namespace {

constexpr int kLShift = keyflag::kLeftShift;
constexpr int kCtrl = keyflag::kCtrl;
constexpr int kAlt = keyflag::kAlt;
constexpr int kCaps = keyflag::kCapsLock;
constexpr int kNum = keyflag::kNumLock;

// Text and scan code are separate results, and an extended key's number is not always its scan
// code. Alt with a digit gives 120 plus the digit key's distance from the 1 key: Digit1 has scan 2
// and gives 120, Digit0 has scan 11 and gives 120 + 9 = 129. Ctrl keeps the low five bits of the
// character, so c (0x63) becomes 0x03 and [ (0x5B) becomes 0x1B.
TEST(WebKeyMapTest, KeysGiveTheWindowsTextsAndScanCodes) {
  const struct {
    const char* code;
    const char* key;
    int flags;
    std::string text;
    int scan;
  } cases[] = {
      {"Enter", "Enter", 0, "\r", 28},
      {"NumpadEnter", "Enter", 0, "\r", 28},
      {"Escape", "Escape", 0, "\x1b", 1},
      {"Backspace", "Backspace", 0, "\b", 14},
      {"Tab", "Tab", 0, "\t", 15},
      {"Tab", "Tab", kLShift, ExtendedKey(15), 15},
      {"F1", "F1", 0, ExtendedKey(59), 59},
      {"F1", "F1", kLShift | kCaps | kNum, ExtendedKey(59), 59},
      {"F5", "F5", 0, ExtendedKey(63), 63},
      {"F10", "F10", 0, ExtendedKey(68), 68},
      {"F12", "F12", 0, ExtendedKey(134), 134},
      {"Home", "Home", 0, ExtendedKey(71), 71},
      {"ArrowUp", "ArrowUp", 0, ExtendedKey(72), 72},
      {"PageDown", "PageDown", 0, ExtendedKey(81), 81},
      {"Delete", "Delete", 0, ExtendedKey(83), 83},
      {"Numpad8", "ArrowUp", 0, ExtendedKey(72), 72},  // Num Lock off
      {"Numpad8", "8", kNum, "8", 72},
      {"Space", " ", 0, " ", 57},
      {"Space", " ", kAlt, ExtendedKey(57), 57},
      {"Space", " ", kAlt | kCaps | kNum, ExtendedKey(57), 57},
      {"KeyR", "r", 0, "r", 19},
      {"KeyR", "R", kLShift, "R", 19},
      {"KeyR", "R", kCaps, "R", 19},
      {"Digit2", "2", 0, "2", 3},
      {"Digit3", "#", kLShift, "#", 4},
      {"KeyC", "c", kCtrl, "\x03", 46},
      {"BracketLeft", "[", kCtrl, "\x1b", 26},
      {"KeyQ", "q", kAlt, ExtendedKey(16), 16},
      {"Digit1", "1", kAlt, ExtendedKey(120), 2},
      {"Digit0", "0", kAlt, ExtendedKey(129), 11},
      {"Semicolon", "ü", 0, "\x81", 39},                    // a German layout's ü
      {"KeyQ", "@", kCtrl | kAlt | kAltGraphBit, "@", 16},  // AltGr on a German layout
  };
  for (const auto& c : cases) {
    const auto key = MapBrowserKey(c.code, c.key, c.flags);
    // Stops the test on an empty result, which the lines below would otherwise dereference.
    ASSERT_TRUE(key.has_value()) << c.code << " " << c.key;
    EXPECT_EQ(key->text, c.text) << c.code << " " << c.key;
    EXPECT_EQ(key->scan, c.scan) << c.code << " " << c.key;
    // The key carries just the low byte of the flags passed in, so the expected value is masked
    // the same way.
    EXPECT_EQ(key->flags, c.flags & 0xFF) << c.code << " " << c.key;
  }
}

// An empty optional means no key at all, not a key with empty text. The modifiers matter as much
// as the key: Digit1 is refused with Ctrl here but gives an extended key with Alt above, and Comma
// is refused with Alt. A dead key has no character of its own yet.
TEST(WebKeyMapTest, KeysThatGiveTheGameNothing) {
  const struct {
    const char* code;
    const char* key;
    int flags;
  } cases[] = {
      {"ShiftLeft", "Shift", kLShift},
      {"CapsLock", "CapsLock", kCaps},
      {"AltLeft", "Alt", kAlt},
      {"Quote", "Dead", 0},
      {"F11", "F11", 0},
      {"F13", "F13", 0},
      {"Numpad5", "Clear", 0},
      {"Comma", ",", kAlt},
      {"Digit1", "1", kCtrl},
      {"AudioVolumeUp", "AudioVolumeUp", 0},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(MapBrowserKey(c.code, c.key, c.flags).has_value()) << c.code << " " << c.key;
}

// The scan code comes from the physical key's name alone, so a layout that puts another character
// on the key does not change it. A key without a code here, such as MetaLeft, gives 0.
TEST(WebKeyMapTest, ScanCodesOfThePhysicalKeys) {
  EXPECT_EQ(BrowserScanCode("KeyA"), 30);
  EXPECT_EQ(BrowserScanCode("Slash"), 53);
  EXPECT_EQ(BrowserScanCode("IntlBackslash"), 86);
  EXPECT_EQ(BrowserScanCode("MetaLeft"), 0);
}

}  // namespace
}  // namespace pentoro
