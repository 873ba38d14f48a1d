// The headless script language: what each token types or does.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "platform/headless/Script.h"

namespace pentoro {
namespace {

// A failed parse is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The test therefore goes on with whatever tokens were left, so callers assert the size
// before they index.
Script Parse(const std::string& text) {
  Script tokens;
  ScriptError error;
  EXPECT_TRUE(ParseScript(text, tokens, error)) << error.message;
  return tokens;
}

TEST(Script, KeysAndTokens) {
  // The bare space and the newline type nothing, which is why a space key needs `<Space>`. The two
  // UTF-8 bytes of é become one key, the single code page 437 byte 0x82.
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
  // Token 11 is `<Alt+Space>`: besides its text, the key carries a scan code and the Alt bit.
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
  // A token's position is the byte offset of its opening bracket in the script. The seven tokens
  // before `<NumLock>` take 10+15+12+12+12+14+10 bytes, so it stands at 85.
  EXPECT_EQ(t[7].position, std::string("<wait 0.5><click 639 349><dice 1 6 3><shot a.png>"
                                       "<text b.txt><state c.json><CapsLock>")
                               .size());
}

// A recording is parsed with the snapshot tokens refused: each is an error at its position, and
// everything else parses as it does otherwise.
TEST(Script, SnapshotTokensCanBeRefused) {
  const std::string others =
      "a<Enter><Alt+Space><wait 0.5><click 1 2><dice 1 6><CapsLock><NumLock><Ctrl+c>";
  Script allowed, refused;
  ScriptError error;
  ASSERT_TRUE(ParseScript(others, allowed, error)) << error.message;
  ASSERT_TRUE(ParseScript(others, refused, error, Snapshots::kRefused)) << error.message;
  ASSERT_EQ(refused.size(), allowed.size());
  for (std::size_t i = 0; i < allowed.size(); ++i) {
    EXPECT_EQ(refused[i].kind, allowed[i].kind) << i;
    EXPECT_EQ(refused[i].key.text, allowed[i].key.text) << i;
  }
  for (const std::string token : {"<shot a.png>", "<text /tmp/b.txt>", "<state  c.json >"}) {
    // Parsing first with the token allowed proves it well formed, extra spaces included, so the
    // failure that follows can only come from the refusal.
    ASSERT_TRUE(ParseScript(others + token, allowed, error)) << token << error.message;
    EXPECT_FALSE(ParseScript(others + token, refused, error, Snapshots::kRefused)) << token;
    EXPECT_EQ(error.position, others.size()) << token;
    EXPECT_NE(error.message.find("writes a file"), std::string::npos) << error.message;
    // On the first pass `refused` still holds the tokens parsed above, so this also checks that a
    // failed parse leaves none behind, neither old ones nor those before the error.
    EXPECT_EQ(refused.size(), 0u) << token;
  }
}

// The memory a script takes follows its size, a few bytes a key: megabytes of single keys
// once took over a hundred bytes each.
TEST(Script, ASingleKeyTakesAFewBytes) {
  const std::string text(4u << 20, 'x');
  auto peak_bytes = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in units of 1024 bytes.
    return static_cast<double>(usage.ru_maxrss) * 1024;
  };
  // Taken once `text` exists, so the script's own 4 MiB are not counted. The peak never falls, so
  // the difference also takes in temporary memory used while parsing.
  const double before = peak_bytes();
  Script script;
  ScriptError error;
  ASSERT_TRUE(ParseScript(text, script, error)) << error.message;
  const double grown = peak_bytes() - before;
  ASSERT_EQ(script.size(), text.size());
  EXPECT_EQ(script[text.size() - 1].key.text, "x");
  // At 4 MiB of keys, 32 bytes each allows 128 MiB of growth.
  EXPECT_LT(grown / static_cast<double>(text.size()), 32) << "bytes a key";
}

}  // namespace
}  // namespace pentoro
