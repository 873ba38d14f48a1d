// What kind of PC the program emulates: its display adapter, whether it has a mouse and a
// command interpreter, and the random source's and the date's settings for a run that must
// repeat.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pentoro {

enum class Adapter { kEga, kCga, kMda };

struct MachineConfig {
  Adapter adapter = Adapter::kEga;
  bool mouse = true;
  // Without one, the shell-out finds no interpreter to start and the game says so, as it did
  // when the PC's was missing: a replay of someone else's recording runs no commands.
  bool command_interpreter = true;
  std::optional<std::uint64_t> seed;  // initial state of the random source
  std::optional<std::string> date;    // MM-DD-YYYY the game sees instead of today's
};

}  // namespace pentoro
