/*
 * Checks the conversion between code page 437 bytes and Unicode in both directions. Cp437ToUtf8
 * gives UTF-8 text, DecodeOne turns that back into a code point, and UnicodeToCp437 must then
 * return the starting code. The flag passed to Cp437ToUtf8 decides whether codes such as 0x01
 * become symbols or stay control characters.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/devices/Framebuffer.h"

namespace pentoro {
namespace {

// The one code point of a UTF-8 text, or -1 when it is not exactly one well-formed one.
long DecodeOne(const std::string& s) {
  // Going through unsigned char keeps bytes from 0x80 up positive where char is signed, so the
  // masks and shifts below work on 0 to 255.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.size() == 1 && b(0) < 0x80) return b(0);
  if (s.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80) {
    const long cp = (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    // A smaller value would be an overlong form, which UTF-8 forbids. "ü" is C3 BC: 3 << 6 | 0x3C
    // gives 0xFC, which passes.
    return cp >= 0x80 ? cp : -1;
  }
  if (s.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
    const long cp = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    return cp >= 0x800 ? cp : -1;
  }
  return -1;
}

TEST(Cp437Test, KnownCharacters) {
  const struct {
    int code;
    const char* utf8;
  } cases[] = {
      {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"}, {0x06, "♠"}, {0x07, "•"},      {0x0A, "◙"},
      {0x0F, "☼"}, {0x10, "►"}, {0x13, "‼"}, {0x14, "¶"}, {0x15, "§"},      {0x1C, "∟"},
      {0x1F, "▼"}, {'A', "A"},  {0x7F, "⌂"}, {0x80, "Ç"}, {0x81, "ü"},      {0x9E, "₧"},
      {0x9F, "ƒ"}, {0xA9, "⌐"}, {0xB0, "░"}, {0xB3, "│"}, {0xC9, "╔"},      {0xCE, "╬"},
      {0xDB, "█"}, {0xDF, "▀"}, {0xE0, "α"}, {0xE1, "ß"}, {0xEC, "∞"},      {0xF0, "≡"},
      {0xF9, "∙"}, {0xFA, "·"}, {0xFC, "ⁿ"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUtf8(static_cast<std::uint8_t>(c.code), true), c.utf8) << c.code;
    EXPECT_EQ(UnicodeToCp437(static_cast<char32_t>(DecodeOne(c.utf8))), c.code) << c.code;
  }
}

TEST(Cp437Test, ControlCodesStayControlCharactersWithoutSymbols) {
  // The literal is split because "\x7Fa" would be read as one hex escape.
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\x01\x1B\x7F"
                                         "a\x81",
                                         5),
                        false),
            "\x01\x1B\x7F"
            "aü");
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\x00", 1), false), std::string(1, '\0'));
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\x00\x01", 2), true), " ☺");
}

TEST(Cp437Test, EveryCodeHasItsOwnCharacterAndMapsBack) {
  std::set<long> seen;
  // Starts at 1 because code 0 becomes a space, which would repeat code 32.
  for (int code = 1; code < 256; ++code) {
    const long cp = DecodeOne(Cp437ToUtf8(static_cast<std::uint8_t>(code), true));
    ASSERT_GE(cp, 0) << code;
    EXPECT_TRUE(seen.insert(cp).second) << "code " << code << " repeats U+" << std::hex << cp;
    EXPECT_EQ(UnicodeToCp437(static_cast<char32_t>(cp)), code) << code;
  }
}

TEST(Cp437Test, UnknownCharactersBecomeTheSmallSquare) {
  EXPECT_EQ(UnicodeToCp437(U'\u4E2D'), 0xFE);
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), 0xFE);
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1);  // beta has the sharp s's glyph
}

}  // namespace
}  // namespace pentoro
