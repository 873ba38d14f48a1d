// UTF-8: the one encoder and decoder the platform uses for host text (layouts' characters,
// terminal output, scripts); code page 437 (Framebuffer.h) is converted through them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pentoro {

// Appends the UTF-8 bytes of the code point `cp`.
void AppendUtf8(std::string& out, char32_t cp);

// One character decoded from UTF-8. A broken sequence (a byte that starts none, a lead byte
// whose continuation bytes stop short) is not valid: its code point is U+FFFD and its length
// covers the lead byte and the continuation bytes that did follow, at least one byte.
struct Utf8Char {
  char32_t cp = 0xFFFD;
  std::size_t length = 1;
  bool valid = false;
};

// The character that starts at byte `at` (< text.size()). Lead bytes 0xC0 to 0xF7 are read
// as their length says; overlong forms are not refused.
Utf8Char DecodeUtf8(std::string_view text, std::size_t at);

}  // namespace pentoro
