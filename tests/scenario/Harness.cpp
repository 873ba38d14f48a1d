#include "Harness.h"

#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace scenario {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// Splits a UTF-8 line into characters.
std::vector<std::string> Characters(const std::string& line) {
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    chars.push_back(line.substr(i, n));
    i += n;
  }
  return chars;
}

}  // namespace

std::string Result::Row(int row) const {
  std::istringstream in(text);
  std::string line;
  for (int r = 1; std::getline(in, line); ++r)
    if (r == row) return line;
  return {};
}

std::string Result::At(int row, int column, std::size_t length) const {
  const std::vector<std::string> chars = Characters(Row(row));
  std::string out;
  for (std::size_t i = static_cast<std::size_t>(column - 1); i < chars.size() && length > 0;
       ++i, --length)
    out += chars[i];
  return out;
}

std::vector<std::string> Result::Events(const std::string& event) const {
  std::vector<std::string> out;
  for (const std::string& line : trace) {
    const auto space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string rest = line.substr(space + 1);
    if (rest.rfind(event + " ", 0) == 0 || rest == event) out.push_back(rest);
  }
  return out;
}

Result RunPentoro(const Options& options) {
  Result run;
  char templ[] = "/tmp/pentoro-scenario-XXXXXX";
  if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
  run.dir = templ;
  for (const auto& [name, bytes] : options.files) {
    std::ofstream out(run.dir / name, std::ios::binary);
    out << bytes;
  }
  {
    std::ofstream script(run.dir / "script.txt", std::ios::binary);
    script << options.keys;
  }
  // Alt+Space starts the command interpreter: unless a test names one, it is a program that
  // exits at once, so no run ever types into an interactive shell by accident.
  const std::string comspec = std::getenv("COMSPEC") ? "" : "COMSPEC=/bin/true ";
  std::string command = "cd " + Quote(run.dir.string()) + " && " + comspec + Quote(PENTORO_BINARY) +
                        " --headless --script script.txt --dump-text out.txt"
                        " --dump-state out.json --trace out.trace";
  if (options.screenshot) command += " --screenshot out.png";
  // Every run is reproducible: a fixed seed unless the test gives its own.
  if (std::find(options.args.begin(), options.args.end(), "--seed") == options.args.end())
    command += " --seed 1";
  for (const std::string& arg : options.args) command += " " + Quote(arg);
  command += " 2> stderr.txt";
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.stderr_text = ReadFile(run.dir / "stderr.txt");
  run.text = ReadFile(run.dir / "out.txt");
  const std::string state = ReadFile(run.dir / "out.json");
  if (!state.empty()) run.state = nlohmann::json::parse(state);
  std::istringstream trace(ReadFile(run.dir / "out.trace"));
  for (std::string line; std::getline(trace, line);) run.trace.push_back(line);
  return run;
}

Result RunPentoro(const std::string& keys, std::vector<std::string> args) {
  Options options;
  options.keys = keys;
  options.args = std::move(args);
  return RunPentoro(options);
}

Picture ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(bytes.size() / 3);
  for (std::size_t i = 0; i < picture.rgb.size(); ++i)
    picture.rgb[i] = (std::uint32_t{bytes[3 * i]} << 16) | (std::uint32_t{bytes[3 * i + 1]} << 8) |
                     bytes[3 * i + 2];
  return picture;
}

void ExpectMatchesGolden(const fs::path& png, const std::string& golden) {
  const fs::path path = fs::path(PENTORO_TEST_DATA) / golden;
  if (std::getenv("PENTORO_UPDATE_GOLDENS")) {
    fs::copy_file(png, path, fs::copy_options::overwrite_existing);
    return;
  }
  const Picture expected = ReadPng(path), actual = ReadPng(png);
  ASSERT_GT(expected.width, 0) << "no golden " << path;
  ASSERT_EQ(actual.width, expected.width) << golden;
  ASSERT_EQ(actual.height, expected.height) << golden;
  EXPECT_TRUE(actual.rgb == expected.rgb) << png << " differs from " << path;
}

void ExpectProbes(const Picture& picture, std::initializer_list<Probe> probes) {
  for (const Probe& p : probes)
    EXPECT_EQ(picture.At(p.x, p.y), p.rgb) << p.what << " at (" << p.x << ", " << p.y << ")";
}

}  // namespace scenario
