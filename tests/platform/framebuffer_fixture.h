// Shared set-up of the adapter tests: the installed character tables and small probes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/devices/Fonts.h"
#include "platform/devices/Framebuffer.h"

namespace pentoro::testing {

inline const Fonts& InstalledFonts() {
  static const Fonts fonts = [] {
    std::string error;
    auto loaded = Fonts::Load(kDefaultFontRom, error);
    if (!loaded) {
      std::cerr << error << '\n';
      std::abort();
    }
    return *loaded;
  }();
  return fonts;
}

// The two-colour mode's y scale exactly as the game computes it: 4/7 as a single, multiplied
// in double and handed over as a single.
inline float ScaledY(double board_y) { return static_cast<float>(board_y * 0.5714285969734192); }

// Line `row` (1-based) of a text dump, without its newline.
inline std::string DumpLine(const std::string& dump, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) start = dump.find('\n', start) + 1;
  return dump.substr(start, dump.find('\n', start) - start);
}

}  // namespace pentoro::testing
