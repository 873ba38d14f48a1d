// Fuzzes the headless script parser with any bytes: it must return tokens that each stand at
// a position inside the text and hold what their kind promises, or an error whose position
// lies inside the text and whose message names that position.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/headless/Script.h"

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  pentoro::Script tokens;
  pentoro::ScriptError error;
  if (!pentoro::ParseScript(text, tokens, error)) {
    FUZZ_CHECK(error.position < text.size());
    FUZZ_CHECK(!error.message.empty());
    FUZZ_CHECK(error.message.find('\n') == std::string::npos);
    FUZZ_CHECK(error.message.find("position " + std::to_string(error.position)) !=
               std::string::npos);
    return 0;
  }

  using Kind = pentoro::ScriptToken::Kind;
  std::size_t last = 0;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const pentoro::ScriptToken& t = tokens[k];
    FUZZ_CHECK(t.position < text.size());
    FUZZ_CHECK(k == 0 || t.position > last);  // in order, one token per place
    last = t.position;
    switch (t.kind) {
      case Kind::kKey:
        FUZZ_CHECK(!t.key.text.empty());
        break;
      case Kind::kWait:
        FUZZ_CHECK(std::isfinite(t.seconds) && t.seconds >= 0);
        break;
      case Kind::kClick:
        FUZZ_CHECK(t.x >= 0 && t.x <= 639 && t.y >= 0 && t.y <= 349);
        break;
      case Kind::kDice:
        FUZZ_CHECK(!t.faces.empty());
        for (const int face : t.faces) FUZZ_CHECK(face >= 1 && face <= 6);
        break;
      case Kind::kShot:
      case Kind::kText:
      case Kind::kState:
        FUZZ_CHECK(!t.file.empty());
        break;
      case Kind::kCapsLock:
      case Kind::kNumLock:
        break;
    }
  }
  // Every byte that is not blank space starts a token or lies inside one, so a text with
  // something besides blanks has at least one token.
  if (text.find_first_not_of(" \t\n\r") != std::string::npos) FUZZ_CHECK(!tokens.empty());
  return 0;
}
