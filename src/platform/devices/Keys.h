// Keys as the game sees them: texts of 0 to 2 bytes. Printable characters are themselves,
// extended keys are NUL followed by the scan code.
#pragma once

#include <cstdint>
#include <string>

namespace pentoro {

namespace scan {
inline constexpr int kF1 = 59;  // F1..F10 are 59..68
inline constexpr int kF10 = 68;
inline constexpr int kF11 = 133;
inline constexpr int kF12 = 134;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPgUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPgDn = 81;
inline constexpr int kIns = 82;
inline constexpr int kDel = 83;
inline constexpr int kSpace = 57;
}  // namespace scan

// Bits of the BIOS keyboard flag byte that key traps compare.
namespace keyflag {
inline constexpr int kRightShift = 1;
inline constexpr int kLeftShift = 2;
inline constexpr int kCtrl = 4;
inline constexpr int kAlt = 8;
inline constexpr int kNumLock = 32;
inline constexpr int kCapsLock = 64;
}  // namespace keyflag

// One key press as a back end delivers it.
struct KeyEvent {
  std::string text;  // what a key read returns: "a", "\r", "\x1b", or "\0" + scan code
  int scan = 0;      // scan code of the key (for traps)
  int flags = 0;     // keyboard flag byte at the time of the press
};

inline std::string ExtendedKey(int scan_code) {
  return std::string(1, '\0') + static_cast<char>(scan_code);
}

}  // namespace pentoro
