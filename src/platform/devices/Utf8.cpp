// UTF-8 encoding and decoding.
#include "platform/devices/Utf8.h"

namespace pentoro {

// The range of `cp` picks one to four bytes; each continuation byte carries six bits, high bits
// first. U+00E9 becomes 0xC3 (0xC0 | 3), then 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((cp >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

Utf8Char DecodeUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t extra = 0;
  char32_t cp = 0;
  // The lead's high bits give the number of continuation bytes; its low bits start `cp`. Any other
  // byte returns Utf8Char's defaults: U+FFFD, length 1, not valid.
  if ((lead & 0xE0) == 0xC0)
    extra = 1, cp = lead & 0x1Fu;
  else if ((lead & 0xF0) == 0xE0)
    extra = 2, cp = lead & 0x0Fu;
  else if ((lead & 0xF8) == 0xF0)
    extra = 3, cp = lead & 0x07u;
  else
    return {};
  std::size_t length = 1;
  for (; length <= extra; ++length) {
    // The size test comes first, so `byte` is not called past the end. For E2 82 41 the length is
    // 2, and decoding can resume at 41.
    if (at + length >= text.size() || (byte(at + length) & 0xC0) != 0x80)
      return {0xFFFD, length, false};
    cp = (cp << 6) | (byte(at + length) & 0x3Fu);
  }
  return {cp, length, true};
}

}  // namespace pentoro
