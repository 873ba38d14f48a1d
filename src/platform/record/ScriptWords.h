// Words of the script language that more than one part of the platform writes or reads: the
// names of keys in angle brackets (the headless script reads them, the recorder writes them)
// and the short form of a decimal number (waits in recordings, tone lengths in the trace).
#pragma once

#include <cstdio>
#include <string>

#include "platform/devices/Keys.h"

namespace pentoro {

// A key a script names as <name>: the byte it types (kExtended for NUL + scan code), the scan
// code a trap sees and the keyboard flags of the press.
struct ScriptKeyName {
  static constexpr int kExtended = -1;
  const char* name;
  int character;
  int scan;
  int flags = 0;

  KeyEvent Event() const {
    KeyEvent key;
    key.text =
        character == kExtended ? ExtendedKey(scan) : std::string(1, static_cast<char>(character));
    key.scan = scan;
    key.flags = flags;
    return key;
  }
};

inline constexpr ScriptKeyName kScriptKeyNames[] = {
    {"Enter", '\r', 28},
    {"Esc", 0x1B, 1},
    {"Bksp", '\b', 14},
    {"Tab", '\t', 15},
    {"Space", ' ', scan::kSpace},
    {"lt", '<', 0},
    {"Up", ScriptKeyName::kExtended, scan::kUp},
    {"Down", ScriptKeyName::kExtended, scan::kDown},
    {"Left", ScriptKeyName::kExtended, scan::kLeft},
    {"Right", ScriptKeyName::kExtended, scan::kRight},
    {"Home", ScriptKeyName::kExtended, scan::kHome},
    {"End", ScriptKeyName::kExtended, scan::kEnd},
    {"PgUp", ScriptKeyName::kExtended, scan::kPgUp},
    {"PgDn", ScriptKeyName::kExtended, scan::kPgDn},
    {"Ins", ScriptKeyName::kExtended, scan::kIns},
    {"Del", ScriptKeyName::kExtended, scan::kDel},
    {"F1", ScriptKeyName::kExtended, scan::kF1},
    {"F2", ScriptKeyName::kExtended, scan::kF1 + 1},
    {"F3", ScriptKeyName::kExtended, scan::kF1 + 2},
    {"F4", ScriptKeyName::kExtended, scan::kF1 + 3},
    {"F5", ScriptKeyName::kExtended, scan::kF1 + 4},
    {"F6", ScriptKeyName::kExtended, scan::kF1 + 5},
    {"F7", ScriptKeyName::kExtended, scan::kF1 + 6},
    {"F8", ScriptKeyName::kExtended, scan::kF1 + 7},
    {"F9", ScriptKeyName::kExtended, scan::kF1 + 8},
    {"F10", ScriptKeyName::kExtended, scan::kF10},
    {"F11", ScriptKeyName::kExtended, scan::kF11},
    {"F12", ScriptKeyName::kExtended, scan::kF12},
    // Whatever the flags, NUL + the space's scan code is the Alt+Space trap key.
    {"Alt+Space", ScriptKeyName::kExtended, scan::kSpace, keyflag::kAlt},
};

// The entry whose name is `name`, or nullptr.
inline const ScriptKeyName* FindScriptKey(const std::string& name) {
  for (const ScriptKeyName& key : kScriptKeyNames)
    if (name == key.name) return &key;
  return nullptr;
}

// The entry for the key text `text` (one byte, or NUL + scan code), or nullptr.
inline const ScriptKeyName* FindScriptKeyByText(const std::string& text) {
  for (const ScriptKeyName& key : kScriptKeyNames) {
    if (key.character == ScriptKeyName::kExtended
            ? text.size() == 2 && text[0] == '\0' && static_cast<unsigned char>(text[1]) == key.scan
            : text.size() == 1 && static_cast<unsigned char>(text[0]) == key.character)
      return &key;
  }
  return nullptr;
}

// The shortest text of `value` rounded to three decimals: 2, 0.15, 1.234 (never "-0").
inline std::string ShortDecimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

}  // namespace pentoro
