// The headless script language: what each token types or does.
#include <gtest/gtest.h>

#include "platform/headless/Script.h"

namespace pentoro {
namespace {

std::vector<ScriptToken> Parse(const std::string& text) {
  std::vector<ScriptToken> tokens;
  ScriptError error;
  EXPECT_TRUE(ParseScript(text, tokens, error)) << error.message;
  return tokens;
}

TEST(Script, KeysAndTokens) {
  const auto t = Parse("a B\n<Enter><Esc><Bksp><Tab><Space><lt><Up><F1><F12><Alt+Space><Ctrl+c>é");
  const std::vector<std::string> texts = {"a",
                                          "B",
                                          "\r",
                                          "\x1b",
                                          "\b",
                                          "\t",
                                          " ",
                                          "<",
                                          ExtendedKey(72),
                                          ExtendedKey(59),
                                          ExtendedKey(134),
                                          ExtendedKey(57),
                                          "\x03",
                                          "\x82"};
  ASSERT_EQ(t.size(), texts.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].kind, ScriptToken::Kind::kKey);
    EXPECT_EQ(t[i].key.text, texts[i]) << i;
  }
  EXPECT_EQ(t[11].key.scan, 57);
  EXPECT_EQ(t[11].key.flags & 8, 8) << "Alt";
}

TEST(Script, Actions) {
  const auto t = Parse(
      "<wait 0.5><click 639 349><dice 1 6 3><shot a.png><text b.txt>"
      "<state c.json><CapsLock><NumLock>");
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[0].kind, ScriptToken::Kind::kWait);
  EXPECT_DOUBLE_EQ(t[0].seconds, 0.5);
  EXPECT_EQ(t[1].x, 639);
  EXPECT_EQ(t[1].y, 349);
  EXPECT_EQ(t[2].faces, (std::vector<int>{1, 6, 3}));
  EXPECT_EQ(t[3].file, "a.png");
  EXPECT_EQ(t[5].kind, ScriptToken::Kind::kState);
  EXPECT_EQ(t[6].kind, ScriptToken::Kind::kCapsLock);
  EXPECT_EQ(t[7].position, std::string("<wait 0.5><click 639 349><dice 1 6 3><shot a.png>"
                                       "<text b.txt><state c.json><CapsLock>")
                               .size());
}

}  // namespace
}  // namespace pentoro
