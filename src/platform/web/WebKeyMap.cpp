// Browser keyboard events as a PC keyboard's presses: KeyboardEvent.code names the PC key,
// KeyboardEvent.key what the layout types; the BIOS rules (PcKeyboard.h) make the key.
#include "platform/web/WebKeyMap.h"

#include "platform/devices/PcKeyboard.h"
#include "platform/devices/Utf8.h"

namespace pentoro {

namespace {

// The names the browser gives the keypad's keys when they act as cursor keys.
constexpr std::string_view kCursorKeyNames[] = {
    "Home", "ArrowUp",   "PageUp",   "ArrowLeft", "ArrowRight",
    "End",  "ArrowDown", "PageDown", "Insert",    "Delete",
};

bool NamesCursorKey(std::string_view key) {
  for (std::string_view name : kCursorKeyNames)
    if (key == name) return true;
  return false;
}

// The one code point of `key`, or 0 when it names a key ("Shift", "Dead", "F1").
char32_t SingleCodePoint(std::string_view key) {
  if (key.empty()) return 0;
  const Utf8Char c = DecodeUtf8(key, 0);
  return c.valid && c.length == key.size() ? c.cp : 0;
}

}  // namespace

int BrowserScanCode(std::string_view code) {
  const PcKeyInfo* key = PcKeyByCode(code);
  return key ? key->scan : 0;
}

std::optional<KeyEvent> MapBrowserKey(std::string_view code, std::string_view key, int flags) {
  HostKeyPress press;
  press.key = PcKeyByCode(code);
  press.flags = flags & 0xFF;
  press.alt_graph = (flags & kAltGraphBit) != 0;
  // The browser knows better than the flag byte whether Num Lock is on: it names the key.
  press.keypad_moves = NamesCursorKey(key);
  press.character = SingleCodePoint(key);
  // F11 and Alt+Enter are the page's (its script acts on them); F12 goes on to the back end,
  // which keeps it.
  if (FrontEndKeyOf(press) == FrontEndKey::kFullScreen) return std::nullopt;
  const PcKeyResult result = PressPcKey(press);
  switch (result.kind) {
    case PcKeyResult::Kind::kNothing:
      return std::nullopt;
    case PcKeyResult::Kind::kKey:
      return result.key;
    case PcKeyResult::Kind::kCharacter:
      break;
  }
  if (press.character == 0) return std::nullopt;
  return CharacterKey(press.character, result.key.scan, result.key.flags);
}

}  // namespace pentoro
