// Runs the pentoro binary headless in a fresh temporary directory and reads back its outputs.
// The directory goes when the test passes and stays when it fails.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/Png.h"
#include "support/Process.h"
#include "support/ScratchDir.h"

namespace scenario {

struct Result {
  int status = -1;
  std::filesystem::path dir;
  // Owns `dir`: the last copy of the result removes it (unless the test has failed).
  std::shared_ptr<testing_support::ScratchDir> scratch;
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

// The binary run through the shell with `args` (quoted for it), in directory `dir`, with the
// variables `env` ("NAME=value ...") set: its status and what it wrote on its two outputs.
struct Command {
  int status = -1;
  std::string out, err;
};
Command RunBinary(const std::string& dir, const std::string& args, const std::string& env = "");

// `text` split at its newlines.
std::vector<std::string> Lines(const std::string& text);

// Reads a PNG written by the program: width, height and 0xRRGGBB pixels.
using testing_support::Picture;
using testing_support::ReadPng;

using testing_support::ReadFile;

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
