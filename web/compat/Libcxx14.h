// The libc++ of Debian's emscripten (LLVM 14) lacks two C++20 pieces the code uses: std::bit_cast
// and floating-point std::to_chars. The web build includes this file before every source and
// supplies them (to_chars: the shortest form that reads back to the same value, as the
// standard's overloads without a format give), so that the code uses the standard calls
// unchanged.
#pragma once

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace std {

#ifndef __cpp_lib_bit_cast
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

namespace pentoro_compat {
template <typename T>
inline to_chars_result ShortestToChars(char* first, char* last, T value, int max_digits) {
  char text[64];
  int length = 0;
  for (int digits = 1; digits <= max_digits; ++digits) {
    length = std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    const T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text, nullptr))
                                              : static_cast<T>(std::strtod(text, nullptr));
    if (back == value) break;
  }
  if (length < 0 || length > last - first) return {last, errc::value_too_large};
  std::memcpy(first, text, static_cast<size_t>(length));
  return {first + length, errc()};
}
}  // namespace pentoro_compat

inline to_chars_result to_chars(char* first, char* last, float value) {
  return pentoro_compat::ShortestToChars(first, last, value, 9);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return pentoro_compat::ShortestToChars(first, last, value, 17);
}

}  // namespace std
