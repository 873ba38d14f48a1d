// Parsing the headless input script into tokens, with its errors.
#include "platform/headless/Script.h"

#include "platform/Framebuffer.h"
#include "platform/ScriptWords.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace pentoro {

namespace {

KeyEvent CharKey(unsigned char c) {
  KeyEvent key;
  key.text = std::string(1, static_cast<char>(c));
  if (c == '\r') key.scan = 28;
  if (c == ' ') key.scan = scan::kSpace;
  if (std::isupper(c)) key.flags = keyflag::kLeftShift;
  return key;
}

std::vector<std::string> Words(const std::string& body) {
  std::istringstream in(body);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool ParseInt(const std::string& word, int& value) {
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && ptr == word.data() + word.size();
}

bool DecodeUtf8(const std::string& text, std::size_t at, char32_t& cp, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (at + length > text.size()) return false;
  cp = lead & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (next & 0x3F);
  }
  return true;
}

// A file name of a snapshot token must name a file: no NUL or other control bytes.
bool PlainFileName(const std::string& name) {
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

std::string QuotedExcerpt(const std::string& text) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) {  // a continuation byte belongs to the character before
      out += text[i];
      continue;
    }
    if (characters++ == kQuotedCharacters) return out + "...";
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ParseDecimal(const std::string& word, double& value) {
  std::size_t digits = 0, points = 0;
  for (const char c : word) {
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else
      return false;
  }
  if (digits == 0 || points > 1) return false;
  value = std::strtod(word.c_str(), nullptr);
  return std::isfinite(value);
}

bool ParseScript(const std::string& text, std::vector<ScriptToken>& tokens, ScriptError& error) {
  tokens.clear();
  auto fail = [&](std::size_t pos, const std::string& what) {
    error.position = pos;
    error.message = "script error at position " + std::to_string(pos) + ": " + what;
    return false;
  };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    ScriptToken token;
    token.position = i;
    if (c != '<') {
      // A character beyond ASCII is typed as its code page 437 byte.
      std::size_t length = 1;
      token.key = CharKey(c);
      if (char32_t cp = 0; c >= 0xC0 && DecodeUtf8(text, i, cp, length))
        token.key = CharKey(UnicodeToCp437(cp));
      tokens.push_back(token);
      i += length;
      continue;
    }
    const std::size_t close = text.find('>', i + 1);
    const std::size_t next_open = text.find('<', i + 1);
    if (close == std::string::npos || (next_open != std::string::npos && next_open < close))
      return fail(i, "unclosed '<' (write <lt> for the character <)");
    const std::string body = text.substr(i + 1, close - i - 1);
    const std::vector<std::string> words = Words(body);
    i = close + 1;
    if (words.empty()) return fail(token.position, "empty token <>");
    const std::string& head = words[0];
    if (const ScriptKeyName* named = FindScriptKey(body)) {
      token.key = named->Event();
    } else if (body.size() == 6 && body.compare(0, 5, "Ctrl+") == 0 &&
               std::isalpha(static_cast<unsigned char>(body[5]))) {
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(body[5])));
      token.key.text = std::string(1, static_cast<char>(letter - 'A' + 1));
      token.key.flags = keyflag::kCtrl;
    } else if (body == "CapsLock") {
      token.kind = ScriptToken::Kind::kCapsLock;
    } else if (body == "NumLock") {
      token.kind = ScriptToken::Kind::kNumLock;
    } else if (head == "wait") {
      token.kind = ScriptToken::Kind::kWait;
      if (words.size() != 2 || !ParseDecimal(words[1], token.seconds) ||
          token.seconds > kMaxWaitSeconds)
        return fail(token.position, "<wait S> needs one decimal number of seconds, 0 to 86400");
    } else if (head == "click") {
      token.kind = ScriptToken::Kind::kClick;
      if (words.size() != 3 || !ParseInt(words[1], token.x) || !ParseInt(words[2], token.y) ||
          token.x < 0 || token.y < 0 || token.x > 639 || token.y > 349)
        return fail(token.position, "<click X Y> needs two whole pixel coordinates");
    } else if (head == "dice") {
      token.kind = ScriptToken::Kind::kDice;
      if (words.size() < 2) return fail(token.position, "<dice ...> needs faces 1..6");
      for (std::size_t w = 1; w < words.size(); ++w) {
        int face = 0;
        if (!ParseInt(words[w], face) || face < 1 || face > 6)
          return fail(token.position,
                      "<dice ...> faces must be 1..6, not '" + QuotedExcerpt(words[w]) + "'");
        token.faces.push_back(face);
      }
    } else if (head == "shot" || head == "text" || head == "state") {
      token.kind = head == "shot"   ? ScriptToken::Kind::kShot
                   : head == "text" ? ScriptToken::Kind::kText
                                    : ScriptToken::Kind::kState;
      if (words.size() != 2) return fail(token.position, "<" + head + " FILE> needs one file name");
      if (!PlainFileName(words[1]))
        return fail(token.position, "<" + head + " FILE>: control characters in the file name '" +
                                        QuotedExcerpt(words[1]) + "'");
      token.file = words[1];
    } else {
      return fail(token.position, "unknown token <" + QuotedExcerpt(body) + ">");
    }
    tokens.push_back(token);
  }
  return true;
}

}  // namespace pentoro
