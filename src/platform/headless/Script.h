// The headless input script: characters are keys typed as written; tokens in angle brackets
// name other keys, waits, clicks, queued dice faces and output snapshots.
#pragma once

#include <string>
#include <vector>

#include "platform/Keys.h"

namespace pentoro {

struct ScriptToken {
  enum class Kind { kKey, kCapsLock, kNumLock, kWait, kClick, kDice, kShot, kText, kState };
  Kind kind = Kind::kKey;
  KeyEvent key;              // kKey (flags hold Alt/Ctrl/Shift; the lock bits are added later)
  double seconds = 0;        // kWait
  int x = 0, y = 0;          // kClick
  std::vector<int> faces;    // kDice
  std::string file;          // kShot, kText, kState
  std::size_t position = 0;  // byte offset in the script, for messages
};

struct ScriptError {
  std::size_t position = 0;
  std::string message;  // one line, naming the fault and its position
};

// Parses `text`; on a malformed token returns false and fills `error`.
bool ParseScript(const std::string& text, std::vector<ScriptToken>& tokens, ScriptError& error);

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
