// Key events for the platform's tests: a typed key's text, or an extended key by its scan code.
#pragma once

#include <string>

#include "platform/devices/Keys.h"

namespace pentoro::testing {

inline KeyEvent Key(const std::string& text, int flags = 0) { return {text, 0, flags}; }
inline KeyEvent Extended(int scan_code, int flags = 0) {
  return {ExtendedKey(scan_code), scan_code, flags};
}

}  // namespace pentoro::testing
