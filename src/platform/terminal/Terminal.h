// The terminal front end (pentoro --terminal): the game in the terminal it was started from.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/machine/Backend.h"
#include "platform/terminal/TerminalPicture.h"

namespace pentoro {

struct TerminalOptions {
  std::optional<PictureMode> mode;  // forced by --terminal=MODE; else detected
};

// Loads the terminal module (TerminalModule.h) on the first call and opens its back end:
// nullptr and a one-line `reason` when the module is missing or cannot be loaded, or when
// standard input or output is not a terminal. The terminal is taken over at the game's first
// platform call, and given back as it was when the back end is destroyed.
std::unique_ptr<Backend> OpenTerminalBackend(const TerminalOptions& options, std::string& reason);

}  // namespace pentoro
