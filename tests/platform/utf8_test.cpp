// The UTF-8 decoder: characters of one to four bytes, and how far a broken sequence reaches.
#include <gtest/gtest.h>

#include <string>

#include "platform/devices/Utf8.h"

namespace pentoro {
namespace {

TEST(Utf8Test, DecodesCharactersAndMarksBrokenSequences) {
  const struct {
    std::string text;
    char32_t cp;
    std::size_t length;
    bool valid;
  } cases[] = {
      {"a", U'a', 1, true},
      {"\xC3\xA9x", U'\u00E9', 2, true},
      {"\xE2\x82\xA7", U'\u20A7', 3, true},
      {"\xF0\x9F\x8E\xB2", U'\U0001F3B2', 4, true},
      {"\x82", 0xFFFD, 1, false},       // a continuation byte alone
      {"\xFF", 0xFFFD, 1, false},       // never in UTF-8
      {"\xC3", 0xFFFD, 1, false},       // cut short at the end
      {"\xE2\x82x", 0xFFFD, 2, false},  // the lead and the continuation that came
      {"\xF0\x9F\x8E", 0xFFFD, 3, false},
  };
  for (const auto& c : cases) {
    const Utf8Char decoded = DecodeUtf8(c.text, 0);
    EXPECT_EQ(decoded.cp, c.cp) << testing::PrintToString(c.text);
    EXPECT_EQ(decoded.length, c.length) << testing::PrintToString(c.text);
    EXPECT_EQ(decoded.valid, c.valid) << testing::PrintToString(c.text);
  }
  // Encoding and decoding give back the code point at each length.
  for (const char32_t cp : {U'\u007F', U'\u0080', U'\u07FF', U'\u0800', U'\uFFFD', U'\U0010FFFF'}) {
    std::string bytes;
    AppendUtf8(bytes, cp);
    const Utf8Char decoded = DecodeUtf8(bytes, 0);
    EXPECT_TRUE(decoded.valid);
    EXPECT_EQ(decoded.cp, cp);
    EXPECT_EQ(decoded.length, bytes.size());
  }
}

}  // namespace
}  // namespace pentoro
