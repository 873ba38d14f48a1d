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

}  // namespace pentoro
