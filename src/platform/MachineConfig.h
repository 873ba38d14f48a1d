// What kind of PC the program emulates: its display adapter, whether it has a mouse, and the
// random source's and the date's settings for a run that must repeat.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pentoro {

enum class Adapter { kEga, kCga, kMda };

struct MachineConfig {
  Adapter adapter = Adapter::kEga;
  bool mouse = true;
  std::optional<std::uint64_t> seed;  // initial state of the random source
  std::optional<std::string> date;    // MM-DD-YYYY the game sees instead of today's
};

}  // namespace pentoro
