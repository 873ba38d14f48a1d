// Runs the pentoro binary headless in a fresh temporary directory and reads back its outputs.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace scenario {

struct Result {
  int status = -1;
  std::filesystem::path dir;
  std::string stderr_text;
  std::string text;                // --dump-text
  nlohmann::json state;            // --dump-state (null when not written)
  std::vector<std::string> trace;  // --trace lines

  // Line `row` (1..25) of the text dump, as UTF-8.
  std::string Row(int row) const;
  // The text dump's row `row` from `column` (1-based, counted in characters) for `length`.
  std::string At(int row, int column, std::size_t length) const;
  std::filesystem::path File(const std::string& name) const { return dir / name; }
  // Trace lines whose event is `event` (without their time).
  std::vector<std::string> Events(const std::string& event) const;
};

struct Options {
  std::string keys;
  std::vector<std::string> args;  // extra flags
  // Files to place in the directory before the run: name -> bytes.
  std::vector<std::pair<std::string, std::string>> files;
  bool screenshot = true;
};

Result RunPentoro(const Options& options);
Result RunPentoro(const std::string& keys, std::vector<std::string> args = {});

// Reads a PNG written by the program: width, height and 0xRRGGBB pixels.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};
Picture ReadPng(const std::filesystem::path& path);

std::string ReadFile(const std::filesystem::path& path);

// Compares the PNG `png` with the golden tests/data/`golden`, pixel for pixel. With
// PENTORO_UPDATE_GOLDENS set, rewrites the golden instead (look at it before committing).
void ExpectMatchesGolden(const std::filesystem::path& png, const std::string& golden);

// A pixel whose colour is worked out by hand from the coordinates the game draws with.
struct Probe {
  int x, y;
  std::uint32_t rgb;
  const char* what;
};
void ExpectProbes(const Picture& picture, std::initializer_list<Probe> probes);

}  // namespace scenario
