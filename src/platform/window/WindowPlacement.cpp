// Reading and writing the window's size and full-screen state between runs.
#include "platform/window/WindowPlacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace pentoro {

namespace {

constexpr int kLargestSide = 32767;                 // what X11 and SDL can make a window
constexpr std::uintmax_t kLargestFileBytes = 4096;  // anything longer is not this file

// Newlines are not trimmed because the parser has already split on them; dropping '\r' lets files
// with CRLF endings parse.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<int> ParseInt(std::string_view s, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars stops at the first character it cannot use, so the end check turns away "640px"; an
  // empty string or an overflow sets error instead.
  if (error != std::errc() || end != s.data() + s.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

}  // namespace

// Works line by line. A repeated key takes its last value, though each one must be valid, and a
// missing fullscreen line means a window.
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text) {
  std::optional<int> width, height;
  bool full_screen = false;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = Trim(text.substr(0, newline));
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key == "width") {
      if (!(width = ParseInt(value, 1, kLargestSide))) return std::nullopt;
    } else if (key == "height") {
      if (!(height = ParseInt(value, 1, kLargestSide))) return std::nullopt;
    } else if (key == "fullscreen") {
      const std::optional<int> flag = ParseInt(value, 0, 1);
      if (!flag) return std::nullopt;
      full_screen = *flag == 1;
    }
  }
  if (!width || !height) return std::nullopt;
  return WindowPlacement{*width, *height, full_screen};
}

std::string FormatWindowPlacement(const WindowPlacement& placement) {
  return "# PC-Pentoro's window, written when it closes\n"
         "width=" +
         std::to_string(placement.width) + "\nheight=" + std::to_string(placement.height) +
         "\nfullscreen=" + (placement.full_screen ? "1" : "0") + "\n";
}

std::filesystem::path WindowPlacementPath(const char* xdg_config_home, const char* home) {
  std::filesystem::path base;
  // An unset, empty or relative value falls through to the next choice, so the result never
  // depends on the working directory.
  if (xdg_config_home && *xdg_config_home == '/')
    base = xdg_config_home;
  else if (home && *home == '/')
    base = std::filesystem::path(home) / ".config";
  else
    return {};
  return base / "pentoro" / "window";
}

std::filesystem::path WindowPlacementPath() {
  return WindowPlacementPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::optional<WindowPlacement> LoadWindowPlacement(const std::filesystem::path& path) {
  std::error_code error;
  // error needs no check here, since a failed query also returns false. Testing the type first
  // keeps a FIFO from blocking the open.
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kLargestFileBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  // A file that shrank since its size was taken gives a short read, which fails here; an empty one
  // passes and is rejected by the parser for lacking sizes.
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return std::nullopt;
  return ParseWindowPlacement(text);
}

bool SaveWindowPlacement(const std::filesystem::path& path, const WindowPlacement& placement,
                         std::string& error) {
  std::error_code ec;
  // ec goes unread: if the directory could not be made, creating the temporary file fails too and
  // that is reported.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::string temporary = path.string() + ".new";
  const std::string text = FormatWindowPlacement(placement);
  // A stale temporary file (left by a kill) is replaced, never opened: a link planted under its
  // name is not followed. What no unlink removes (a directory) is stepped around with a name of
  // this write's own.
  unlink(temporary.c_str());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    temporary += ".XXXXXX";
    // mkostemp writes the chosen name into temporary, so the rename and the clean-up below use the
    // real one.
    fd = mkostemp(temporary.data(), O_CLOEXEC);
  }
  bool written = fd >= 0;
  if (written) {
    written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // fsync and close stand left of && so that they run even after a failed write; syncing before
    // the rename keeps a crash from leaving the final name on unwritten data.
    written = fsync(fd) == 0 && written;
    written = close(fd) == 0 && written;
  }
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  error = "cannot write " + path.string() + " (" + std::strerror(errno) + ")";
  // fd is closed by now and only tells whether a temporary file was created.
  if (fd >= 0) unlink(temporary.c_str());
  return false;
}

// Each side is fitted on its own, and a zero in available leaves that side unlimited. The minimum
// is applied last and so wins: 1280x960 into 100x800 with a smallest of 160x120 gives 160x800.
WindowSize FitWindowSize(WindowSize size, WindowSize available, WindowSize smallest) {
  if (available.width > 0) size.width = std::min(size.width, available.width);
  if (available.height > 0) size.height = std::min(size.height, available.height);
  size.width = std::max(size.width, smallest.width);
  size.height = std::max(size.height, smallest.height);
  return size;
}

}  // namespace pentoro
