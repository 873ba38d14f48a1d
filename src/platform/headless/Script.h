// The headless input script: characters are keys typed as written; tokens in angle brackets
// name other keys, waits, clicks, queued dice faces and output snapshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/devices/Keys.h"

namespace pentoro {

// One token of a script, as the headless back end takes it.
struct ScriptToken {
  enum class Kind : std::uint8_t {
    kKey,
    kCapsLock,
    kNumLock,
    kWait,
    kClick,
    kDice,
    kShot,
    kText,
    kState
  };
  Kind kind = Kind::kKey;
  KeyEvent key;              // kKey (flags hold Alt/Ctrl/Shift; the lock bits are added later)
  double seconds = 0;        // kWait
  int x = 0, y = 0;          // kClick
  std::vector<int> faces;    // kDice
  std::string file;          // kShot, kText, kState
  std::size_t position = 0;  // byte offset in the script, for messages
};

// A parsed script. A script may be megabytes of single keys, so its tokens are kept packed,
// 12 bytes each, with the values that do not fit (waits, dice faces, file names) in tables
// beside them; `operator[]` gives a token back whole.
class Script {
 public:
  std::size_t size() const { return tokens_.size(); }
  bool empty() const { return tokens_.empty(); }
  ScriptToken operator[](std::size_t index) const;
  // Appends `token`: a key of at most 2 bytes with scan code and flags below 256, a click
  // inside 640x350, dice faces 1..6, a position below 4 GiB (std::invalid_argument otherwise).
  void Add(const ScriptToken& token);
  void Reserve(std::size_t tokens) { tokens_.reserve(tokens); }
  void Clear();

 private:
  struct Packed {
    std::uint32_t position;
    // A key's bytes, scan code and flags; a click's x and y; else the index of the token's
    // value in waits_, faces_ or files_.
    std::uint32_t data;
    ScriptToken::Kind kind;
    std::uint8_t key_length;
  };
  std::vector<Packed> tokens_;
  std::vector<double> waits_;
  std::vector<std::uint8_t> faces_;  // each <dice>'s faces, followed by a 0
  std::vector<std::string> files_;
};

struct ScriptError {
  std::size_t position = 0;
  std::string message;  // one line, naming the fault and its position
};

// Which tokens a script may hold: every one, or none of the snapshot tokens (<shot>, <text>,
// <state>), which write files wherever they name: a recording from someone else is data and
// must not write anywhere.
enum class Snapshots { kAllowed, kRefused };

// Parses `text`; on a malformed (or refused) token returns false and fills `error`.
bool ParseScript(const std::string& text, Script& tokens, ScriptError& error,
                 Snapshots snapshots = Snapshots::kAllowed);

// Limits of the script language: the longest `<wait S>`, and how much of an offending token or
// value an error message quotes.
inline constexpr double kMaxWaitSeconds = 86400;
inline constexpr std::size_t kQuotedCharacters = 60;

// `text` as an error message quotes it: at most its first kQuotedCharacters characters (then
// "..."), with control bytes written as escapes, so that the message stays one short line and
// prints nothing invisible.
std::string QuotedExcerpt(const std::string& text);

// A decimal number as scripts and flags write it: digits with at most one point ("2", "0.5",
// ".5", "7."), nothing else (no sign, exponent, hex or words). False when `word` is not one.
bool ParseDecimal(const std::string& word, double& value);

}  // namespace pentoro
