// Reads a PNG the program wrote: its size and its pixels as 0xRRGGBB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace testing_support {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

// An empty picture (width 0) when the file is missing or no PNG.
Picture ReadPng(const std::filesystem::path& path);
// The same for a PNG file held in memory.
Picture DecodePng(std::string_view bytes);

}  // namespace testing_support
