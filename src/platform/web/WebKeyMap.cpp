// Browser keyboard events mapped to the emulated keyboard's texts and scan codes.
#include "platform/web/WebKeyMap.h"

#include <utility>

#include "platform/devices/Framebuffer.h"

namespace pentoro {

namespace {

constexpr std::pair<std::string_view, int> kScanCodes[] = {
    {"Escape", 1},
    {"Digit1", 2},
    {"Digit2", 3},
    {"Digit3", 4},
    {"Digit4", 5},
    {"Digit5", 6},
    {"Digit6", 7},
    {"Digit7", 8},
    {"Digit8", 9},
    {"Digit9", 10},
    {"Digit0", 11},
    {"Minus", 12},
    {"Equal", 13},
    {"Backspace", 14},
    {"Tab", 15},
    {"KeyQ", 16},
    {"KeyW", 17},
    {"KeyE", 18},
    {"KeyR", 19},
    {"KeyT", 20},
    {"KeyY", 21},
    {"KeyU", 22},
    {"KeyI", 23},
    {"KeyO", 24},
    {"KeyP", 25},
    {"BracketLeft", 26},
    {"BracketRight", 27},
    {"Enter", 28},
    {"NumpadEnter", 28},
    {"KeyA", 30},
    {"KeyS", 31},
    {"KeyD", 32},
    {"KeyF", 33},
    {"KeyG", 34},
    {"KeyH", 35},
    {"KeyJ", 36},
    {"KeyK", 37},
    {"KeyL", 38},
    {"Semicolon", 39},
    {"Quote", 40},
    {"Backquote", 41},
    {"Backslash", 43},
    {"IntlBackslash", 86},
    {"KeyZ", 44},
    {"KeyX", 45},
    {"KeyC", 46},
    {"KeyV", 47},
    {"KeyB", 48},
    {"KeyN", 49},
    {"KeyM", 50},
    {"Comma", 51},
    {"Period", 52},
    {"Slash", 53},
    {"NumpadDivide", 53},
    {"NumpadMultiply", 55},
    {"Space", scan::kSpace},
    {"F1", 59},
    {"F2", 60},
    {"F3", 61},
    {"F4", 62},
    {"F5", 63},
    {"F6", 64},
    {"F7", 65},
    {"F8", 66},
    {"F9", 67},
    {"F10", 68},
    {"F11", scan::kF11},
    {"F12", scan::kF12},
    {"Home", 71},
    {"Numpad7", 71},
    {"ArrowUp", 72},
    {"Numpad8", 72},
    {"PageUp", 73},
    {"Numpad9", 73},
    {"NumpadSubtract", 74},
    {"ArrowLeft", 75},
    {"Numpad4", 75},
    {"Numpad5", 76},
    {"ArrowRight", 77},
    {"Numpad6", 77},
    {"NumpadAdd", 78},
    {"End", 79},
    {"Numpad1", 79},
    {"ArrowDown", 80},
    {"Numpad2", 80},
    {"PageDown", 81},
    {"Numpad3", 81},
    {"Insert", 82},
    {"Numpad0", 82},
    {"Delete", 83},
    {"NumpadDecimal", 83},
};

// Keys that are extended keys whatever the modifiers. The keypad's keys arrive here with Num
// Lock off too: the browser then names them by what they do.
constexpr std::pair<std::string_view, int> kNavigationKeys[] = {
    {"Home", scan::kHome},      {"ArrowUp", scan::kUp},       {"PageUp", scan::kPgUp},
    {"ArrowLeft", scan::kLeft}, {"ArrowRight", scan::kRight}, {"End", scan::kEnd},
    {"ArrowDown", scan::kDown}, {"PageDown", scan::kPgDn},    {"Insert", scan::kIns},
    {"Delete", scan::kDel},
};

// The control character Ctrl gives with the key at `code`, or -1.
int ControlCode(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return code[3] - 'A' + 1;
  if (code == "BracketLeft") return 27;
  if (code == "Backslash") return 28;
  if (code == "BracketRight") return 29;
  if (code == "Enter" || code == "NumpadEnter") return '\n';
  if (code == "Backspace") return 127;
  return -1;
}

// The one code point of `key`, or nothing when it names a key ("Shift", "Dead", "F1").
std::optional<char32_t> SingleCodePoint(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(key[k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 1;
  char32_t cp = lead;
  if (lead >= 0x80) {
    if ((lead & 0xE0) == 0xC0)
      length = 2, cp = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
      length = 3, cp = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
      length = 4, cp = lead & 0x07;
    else
      return std::nullopt;
  }
  if (key.size() != length) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(k) & 0x3F);
  }
  return cp;
}

bool IsDigitKey(std::string_view code) {
  return code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9';
}

}  // namespace

int BrowserScanCode(std::string_view code) {
  for (const auto& [name, pc] : kScanCodes)
    if (name == code) return pc;
  return 0;
}

std::optional<KeyEvent> MapBrowserKey(std::string_view code, std::string_view key, int flags) {
  const bool alt_graph = (flags & kAltGraphBit) != 0;
  flags &= 0xFF;
  const int scan = BrowserScanCode(code);
  const auto deliver = [&](std::string text, int scan_code) {
    return KeyEvent{std::move(text), scan_code, flags};
  };
  const bool ctrl = (flags & keyflag::kCtrl) && !alt_graph;
  const bool alt = (flags & keyflag::kAlt) && !alt_graph;

  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    const int n = code.size() == 2 ? code[1] - '0' : (code[1] - '0') * 10 + (code[2] - '0');
    if (n >= 1 && n <= 10) return deliver(ExtendedKey(scan::kF1 + n - 1), scan);
    if (n == 12) return deliver(ExtendedKey(scan::kF12), scan);
    return std::nullopt;  // F11 is the page's, the rest the PC keyboard did not have
  }
  for (const auto& [name, nav] : kNavigationKeys)
    if (key == name) return deliver(ExtendedKey(nav), scan);
  if (code == "Space" && alt) return deliver(ExtendedKey(scan::kSpace), scan::kSpace);

  if (ctrl) {
    const int control = ControlCode(code);
    if (control < 0) return std::nullopt;
    return deliver(std::string(1, static_cast<char>(control)), scan);
  }
  if (alt) {
    // The BIOS gives Alt with a letter or digit as NUL and a code, and nothing for the rest.
    if (ControlCode(code) >= 1 && ControlCode(code) <= 26) return deliver(ExtendedKey(scan), scan);
    if (IsDigitKey(code)) {
      const int digit = code[5] - '0';
      return deliver(ExtendedKey(digit == 0 ? 129 : 119 + digit), scan);
    }
    return std::nullopt;
  }

  if (key == "Enter") return deliver("\r", scan);
  if (key == "Escape") return deliver("\x1b", scan);
  if (key == "Backspace") return deliver("\b", scan);
  if (key == "Tab") {
    if (flags & (keyflag::kLeftShift | keyflag::kRightShift)) return deliver(ExtendedKey(15), scan);
    return deliver("\t", scan);
  }
  const std::optional<char32_t> cp = SingleCodePoint(key);
  if (!cp || *cp < 0x20 || *cp == 0x7F) return std::nullopt;
  return deliver(std::string(1, static_cast<char>(UnicodeToCp437(*cp))), scan);
}

}  // namespace pentoro
