// The window's size and full-screen state kept between runs, as desktop programs keep theirs:
// a small key=value file, `${XDG_CONFIG_HOME:-~/.config}/pentoro/window`, read when the window
// opens and written (atomically: a temporary file beside it, then renamed over it) when the
// window closes with a state other than the one it opened with. A missing or damaged file
// gives the defaults, never an error. The game's own settings are not kept here: they start
// as the game starts them. Plain code with no SDL in it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pentoro {

struct WindowPlacement {
  int width = 0;  // window units, of the window when not in full screen
  int height = 0;
  bool full_screen = false;
  bool operator==(const WindowPlacement&) const = default;
};

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// The file's contents: "width=W", "height=H" and "fullscreen=0|1" lines, in any order, with
// blank lines, '#' comments and keys of other versions ignored. nullopt when a size is missing
// or any value is malformed or out of range.
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text);
std::string FormatWindowPlacement(const WindowPlacement& placement);

// The file's path from XDG_CONFIG_HOME (an absolute path) or HOME; empty if neither is usable.
std::filesystem::path WindowPlacementPath(const char* xdg_config_home, const char* home);
std::filesystem::path WindowPlacementPath();  // from the environment

// nullopt when the file is missing, unreadable, too large or damaged.
std::optional<WindowPlacement> LoadWindowPlacement(const std::filesystem::path& path);
// Creates the directory if needed. False, with a one-line `error`, when it cannot be written.
bool SaveWindowPlacement(const std::filesystem::path& path, const WindowPlacement& placement,
                         std::string& error);

// `size` made to fit `available` (keeping what fits), and no smaller than `smallest`.
WindowSize FitWindowSize(WindowSize size, WindowSize available, WindowSize smallest);

}  // namespace pentoro
