// Parsing the headless input script into tokens, with its errors.
#include "platform/headless/Script.h"

#include "platform/devices/Framebuffer.h"
#include "platform/devices/Utf8.h"
#include "platform/record/ScriptWords.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace pentoro {

namespace {

// Only Enter and Space get a scan code here, and only capitals a Shift flag. Taking an unsigned
// char matters: std::isupper is undefined for the negative values a plain char may have.
KeyEvent CharKey(unsigned char c) {
  KeyEvent key;
  key.text = std::string(1, static_cast<char>(c));
  if (c == '\r') key.scan = 28;
  if (c == ' ') key.scan = scan::kSpace;
  if (std::isupper(c)) key.flags = keyflag::kLeftShift;
  return key;
}

// What separates the words inside a token (the characters of isspace).
bool Blank(char c) {
  // Wider than Separator by \v and \f, which outside angle brackets are typed as keys.
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
// What separates tokens: any other character is a key.
bool Separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Calls `each` with every word of a token's body (words are separated by blanks), as views of
// the body: a <dice> token of a million faces costs no string per face.
template <typename Each>
void ForEachWord(std::string_view body, Each each) {
  // Blanks are skipped before each word, so leading, trailing and repeated blanks never produce an
  // empty word.
  for (std::size_t at = 0;;) {
    while (at < body.size() && Blank(body[at])) ++at;
    if (at == body.size()) return;
    const std::size_t start = at;
    while (at < body.size() && !Blank(body[at])) ++at;
    each(body.substr(start, at - start));
  }
}

// The first words of a token's body (one more than any token but <dice> takes) and how many
// words it has.
struct Words {
  explicit Words(std::string_view body) {
    ForEachWord(body, [this](std::string_view w) {
      // Words past the array are still counted, so that size() shows when a token has too many:
      // <click 1 2 3> has four words and fails the test for three.
      if (count < first.size()) first[count] = w;
      ++count;
    });
  }
  // `k` must be below 4; a word the body does not have reads as an empty view. The views point
  // into the body, which must outlive them.
  std::string_view operator[](std::size_t k) const { return first[k]; }
  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  std::array<std::string_view, 4> first{};
  std::size_t count = 0;
};

// The whole word must be the number: "12x" fails because `ptr` stops early, and a value beyond int
// fails through `ec`. A leading minus is accepted, so callers check the range themselves.
bool ParseInt(std::string_view word, int& value) {
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && ptr == word.data() + word.size();
}

// A file name of a snapshot token must name a file: no NUL or other control bytes.
bool PlainFileName(const std::string& name) {
  for (const char ch : name) {
    // Without the cast, bytes of a UTF-8 name would be negative where char is signed, and would
    // pass for control characters.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// An upper bound of the tokens in `text`, so that the parse allocates its tokens once: one
// per byte outside blanks and angle brackets, one per bracketed token.
std::size_t TokensAtMost(const std::string& text) {
  // "ab <wait 1>" counts 3. A two-byte character counts twice though it makes one token, which is
  // why this is a bound and not the exact number.
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Separator(text[i])) continue;
    ++count;
    if (text[i] == '<') {
      const std::size_t close = text.find('>', i + 1);
      // The parse fails at an unclosed '<', so nothing after it can become a token.
      if (close == std::string::npos) break;
      i = close;
    }
  }
  return count;
}

}  // namespace

// Builds the token anew from its packed form on each call; an index past the end throws
// std::out_of_range.
ScriptToken Script::operator[](std::size_t index) const {
  const Packed& p = tokens_.at(index);
  ScriptToken token;
  token.kind = p.kind;
  token.position = p.position;
  using Kind = ScriptToken::Kind;
  switch (p.kind) {
    case Kind::kKey:
      // The text is in the low two bytes, first character lowest, then the scan code, then the
      // flags: "\r" with scan 28 and no flags is 0x001C000D. The length is stored apart because a
      // text byte may itself be 0.
      for (std::uint8_t k = 0; k < p.key_length; ++k)
        token.key.text += static_cast<char>((p.data >> (8 * k)) & 0xFF);
      token.key.scan = static_cast<int>((p.data >> 16) & 0xFF);
      token.key.flags = static_cast<int>(p.data >> 24);
      break;
    case Kind::kWait:
      token.seconds = waits_[p.data];
      break;
    case Kind::kClick:
      token.x = static_cast<int>(p.data & 0xFFFF);
      token.y = static_cast<int>(p.data >> 16);
      break;
    case Kind::kDice:
      // The faces run up to the 0 that Add puts after them, which no face can equal.
      for (std::size_t at = p.data; faces_[at] != 0; ++at) token.faces.push_back(faces_[at]);
      break;
    case Kind::kShot:
    case Kind::kText:
    case Kind::kState:
      token.file = files_[p.data];
      break;
    case Kind::kCapsLock:
    case Kind::kNumLock:
      break;
  }
  return token;
}

// Packs a token into 32 bits of data, or an index into a side table where the value does not fit.
// The checks come before the first append, so a token refused with std::invalid_argument leaves
// the script as it was.
void Script::Add(const ScriptToken& token) {
  auto bad = [](const char* what) { throw std::invalid_argument(std::string("script: ") + what); };
  // Called with a table's size before the append, which is the index the new entry will get.
  auto index = [&](std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) bad("too many values");
    return static_cast<std::uint32_t>(size);
  };
  if (token.position > std::numeric_limits<std::uint32_t>::max()) bad("position beyond 4 GiB");
  Packed p{static_cast<std::uint32_t>(token.position), 0, token.kind, 0};
  using Kind = ScriptToken::Kind;
  switch (token.kind) {
    case Kind::kKey: {
      const KeyEvent& key = token.key;
      if (key.text.size() > 2 || key.scan < 0 || key.scan > 0xFF || key.flags < 0 ||
          key.flags > 0xFF)
        bad("a key beyond 2 bytes, or its scan code or flags beyond a byte");
      // The step through unsigned char keeps a byte above 127 from being sign-extended over the
      // scan code and flags.
      for (std::size_t k = 0; k < key.text.size(); ++k)
        p.data |= static_cast<std::uint32_t>(static_cast<unsigned char>(key.text[k])) << (8 * k);
      p.data |= static_cast<std::uint32_t>(key.scan) << 16 | static_cast<std::uint32_t>(key.flags)
                                                                 << 24;
      p.key_length = static_cast<std::uint8_t>(key.text.size());
      break;
    }
    case Kind::kWait:
      p.data = index(waits_.size());
      waits_.push_back(token.seconds);
      break;
    case Kind::kClick:
      if (token.x < 0 || token.x > 639 || token.y < 0 || token.y > 349)
        bad("a click off the screen");
      // Both coordinates fit 16 bits after the check: (639, 349) packs to 0x015D027F.
      p.data = static_cast<std::uint32_t>(token.x) | static_cast<std::uint32_t>(token.y) << 16;
      break;
    case Kind::kDice:
      for (const int face : token.faces)
        if (face < 1 || face > 6) bad("a face beyond 1..6");
      p.data = index(faces_.size());
      for (const int face : token.faces) faces_.push_back(static_cast<std::uint8_t>(face));
      // The terminator goes in even after an empty list, which then reads back as empty.
      faces_.push_back(0);
      break;
    case Kind::kShot:
    case Kind::kText:
    case Kind::kState:
      p.data = index(files_.size());
      files_.push_back(token.file);
      break;
    case Kind::kCapsLock:
    case Kind::kNumLock:
      break;
  }
  tokens_.push_back(p);
}

// The tables are emptied together, because the packed tokens hold indexes into the other three.
void Script::Clear() {
  tokens_.clear();
  waits_.clear();
  faces_.clear();
  files_.clear();
}

// Counts characters, not bytes, so that the cut never falls inside a UTF-8 character.
std::string QuotedExcerpt(const std::string& text) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) {  // a continuation byte belongs to the character before
      out += text[i];
      continue;
    }
    // Tested before the character is added: a text of exactly kQuotedCharacters is quoted whole,
    // and the dots appear only when another one follows.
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
      // Two hex digits, high half first: byte 0x1B is shown as \x1b.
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
  // Letting only digits and points through keeps out what strtod would also take: signs,
  // exponents, hex, "inf" and leading blanks. "5." and ".5" pass, "." does not.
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
  // A long enough run of digits overflows to infinity and is refused here.
  return std::isfinite(value);
}

bool ParseScript(const std::string& text, Script& tokens, ScriptError& error, Snapshots snapshots) {
  tokens.Clear();
  // Returns false so that a caller can return it directly, and empties `tokens` so that no
  // half-parsed script is left behind. Positions are byte offsets into `text`.
  auto fail = [&](std::size_t pos, const std::string& what) {
    error.position = pos;
    error.message = "script error at position " + std::to_string(pos) + ": " + what;
    tokens.Clear();
    return false;
  };
  // Each side table gets fewer entries than the text has bytes, so this one test keeps positions
  // and indexes within the 32 bits that Add allows.
  if (text.size() > std::numeric_limits<std::uint32_t>::max())
    return fail(0, "the script is longer than 4 GiB");
  tokens.Reserve(TokensAtMost(text));
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (Separator(text[i])) {
      ++i;
      continue;
    }
    ScriptToken token;
    token.position = i;
    if (c != '<') {
      // A character beyond ASCII is typed as its code page 437 byte.
      std::size_t length = 1;
      token.key = CharKey(c);
      // A stray continuation byte or a broken sequence keeps the key made from the raw byte and
      // advances by one. A valid "é" (C3 A9) is one key and advances by two.
      if (c >= 0xC0) {
        if (const Utf8Char decoded = DecodeUtf8(text, i); decoded.valid) {
          token.key = CharKey(UnicodeToCp437(decoded.cp));
          length = decoded.length;
        }
      }
      tokens.Add(token);
      i += length;
      continue;
    }
    const std::size_t close = text.find('>', i + 1);
    const std::size_t next_open = text.find('<', i + 1);
    // A second '<' before the '>' means the first was never closed: "<wait 1 <Enter>" is reported
    // at its first '<'. A '>' outside a token is typed as a key.
    if (close == std::string::npos || (next_open != std::string::npos && next_open < close))
      return fail(i, "unclosed '<' (write <lt> for the character <)");
    const std::string_view body = std::string_view(text).substr(i + 1, close - i - 1);
    const Words words(body);
    // From here `i` is past the token, so the errors below use token.position.
    i = close + 1;
    if (words.empty()) return fail(token.position, "empty token <>");
    const std::string_view head = words[0];
    // The whole body is looked up, before the other forms, so a key name wins over any of them.
    if (const ScriptKeyName* named = FindScriptKey(std::string(body))) {
      token.key = named->Event();
    } else if (body.size() == 6 && body.substr(0, 5) == "Ctrl+" &&
               std::isalpha(static_cast<unsigned char>(body[5]))) {
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(body[5])));
      // The letter's place in the alphabet is its control code: Ctrl+C gives 'C' - 'A' + 1 = 3, in
      // either case.
      token.key.text = std::string(1, static_cast<char>(letter - 'A' + 1));
      token.key.flags = keyflag::kCtrl;
    } else if (body == "CapsLock") {
      token.kind = ScriptToken::Kind::kCapsLock;
    } else if (body == "NumLock") {
      token.kind = ScriptToken::Kind::kNumLock;
    } else if (head == "wait") {
      token.kind = ScriptToken::Kind::kWait;
      // No test for a negative wait is needed, as ParseDecimal refuses a sign.
      if (words.size() != 2 || !ParseDecimal(std::string(words[1]), token.seconds) ||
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
      token.faces.reserve(words.size() - 1);
      std::string_view bad_face;
      // `words` keeps only the first four, so the faces are read from the body again. `head` is a
      // view into `body`, so the pointer difference is its offset, including any blanks before it.
      ForEachWord(body.substr(static_cast<std::size_t>(head.data() - body.data()) + head.size()),
                  [&](std::string_view w) {
                    int face = 0;
                    if (!ParseInt(w, face) || face < 1 || face > 6) {
                      // The walk cannot stop early, so only the first bad face is kept for the
                      // message. A word is never empty, so an empty view means none was found.
                      if (bad_face.empty()) bad_face = w;
                    } else {
                      token.faces.push_back(face);
                    }
                  });
      if (!bad_face.empty())
        return fail(token.position, "<dice ...> faces must be 1..6, not '" +
                                        QuotedExcerpt(std::string(bad_face)) + "'");
    } else if (head == "shot" || head == "text" || head == "state") {
      const std::string name(head);
      token.kind = head == "shot"   ? ScriptToken::Kind::kShot
                   : head == "text" ? ScriptToken::Kind::kText
                                    : ScriptToken::Kind::kState;
      // Tested before the word count, so a recording gets this message even for a snapshot token
      // without a file name.
      if (snapshots == Snapshots::kRefused)
        return fail(token.position,
                    "<" + name + " FILE> writes a file, which a recording may not do");
      if (words.size() != 2) return fail(token.position, "<" + name + " FILE> needs one file name");
      // The name is a single word inside the brackets, so it can contain neither blanks nor '>'.
      token.file = std::string(words[1]);
      if (!PlainFileName(token.file))
        return fail(token.position, "<" + name + " FILE>: control characters in the file name '" +
                                        QuotedExcerpt(token.file) + "'");
    } else {
      return fail(token.position, "unknown token <" + QuotedExcerpt(std::string(body)) + ">");
    }
    tokens.Add(token);
  }
  return true;
}

}  // namespace pentoro
