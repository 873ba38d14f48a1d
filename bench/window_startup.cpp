// Start-up time of the window front end: from starting the program under Xvfb to the first
// frame of the board in its window (the median of several runs).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/X11Session.h"

using namespace x11session;

namespace {

// Odd, so that the sorted times have a true middle one: index 5 / 2 = 2, the third of five.
constexpr int kRuns = 5;

// The caller makes sure that at + 3 lies inside `data`. The cast through unsigned char stops a
// byte such as 0x80 from being sign-extended over the higher bytes.
std::uint32_t BigEndian32(const std::string& data, std::size_t at) {
  const auto byte = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + k]));
  };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Whether an XWD dump of a window holds anything but black.
bool ShowsSomething(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fixed XWD header is 25 words of 4 bytes, so this keeps both reads below in range; a file
  // that could not be opened reads as empty and ends here too.
  if (data.size() < 100) return false;
  const std::size_t header = BigEndian32(data, 0);
  const std::size_t colours = BigEndian32(data, 19 * 4);
  // The colour table, 12 bytes an entry, is skipped because its non-zero bytes would count as a
  // picture: a header of 120 bytes and 256 colours put the pixels at 120 + 3072 = 3192.
  const std::size_t pixels = header + colours * 12;
  return pixels < data.size() && std::any_of(data.begin() + static_cast<std::ptrdiff_t>(pixels),
                                             data.end(), [](char c) { return c != 0; });
}

double SecondsToFirstFrame(const Xvfb& x) {
  TempDir dir;
  Launch launch;
  launch.argv = {PENTORO_BINARY, "--seed", "1"};
  launch.env = {
      {"DISPLAY", x.Display()}, {"SDL_AUDIODRIVER", "dummy"}, {"XDG_CONFIG_HOME", dir / "config"}};
  launch.cwd = dir.Path().string();
  const auto start = std::chrono::steady_clock::now();
  Child game(launch);
  std::string window;
  const std::string dump = dir / "window.xwd";
  const bool shown = WaitFor(
      [&] {
        // The id is kept once found, so later polls only take a new dump.
        if (window.empty()) window = x.FindWindow("PC-Pentoro");
        return !window.empty() && x.Run("xwd -silent -id " + window + " -out " + dump).first &&
               ShowsSomething(dump);
      },
      30, 0.005);
  // Includes the window lookup and the dump of the last poll, so the figure is slightly above the
  // true time.
  const auto end = std::chrono::steady_clock::now();
  return shown ? std::chrono::duration<double>(end - start).count() : -1;
}

}  // namespace

int main() {
  if (const std::string tool = MissingTool(); !tool.empty()) {
    std::printf("window start-up: skipped, %s is not installed\n", tool.c_str());
    return 0;
  }
  // One server serves all the runs, so its own start is not in the times.
  const Xvfb x;
  if (!x.Ready()) {
    std::printf("window start-up: Xvfb did not start\n");
    return 1;
  }
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const double t = SecondsToFirstFrame(x);
    if (t < 0) {
      std::printf("window start-up: no frame within 30 s\n");
      return 1;
    }
    times.push_back(t);
  }
  std::sort(times.begin(), times.end());
  std::printf("window start-up to first frame: %.0f ms (median of %d, %.0f..%.0f ms)\n",
              times[kRuns / 2] * 1000, kRuns, times.front() * 1000, times.back() * 1000);
  return 0;
}
