// Key press to presented frame in the window front end: the game runs under its own Xvfb with
// PENTORO_LATENCY_LOG set, xdotool types keys that each change the screen (the player count,
// a name, Backspaces), and the game logs for each key the time from its event to the end of
// the first present that shows what the key drew. The goal is within one frame (16.7 ms at
// 60 Hz). The time the X server takes to deliver the event is not included.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/X11Session.h"

using namespace x11session;

int main() {
  if (const std::string tool = MissingTool(); !tool.empty()) {
    std::printf("window key to frame: skipped, %s is not installed\n", tool.c_str());
    return 0;
  }
  const Xvfb x;
  if (!x.Ready()) {
    std::printf("window key to frame: Xvfb did not start\n");
    return 1;
  }
  TempDir dir;
  const std::string log = dir / "latency.log";
  Launch launch;
  launch.argv = {PENTORO_BINARY, "--seed", "1"};
  launch.env = {{"DISPLAY", x.Display()},
                {"SDL_AUDIODRIVER", "dummy"},
                {"PENTORO_LATENCY_LOG", log},
                {"XDG_CONFIG_HOME", dir / "config"}};
  launch.cwd = dir.Path().string();
  Child game(launch);
  std::string window;
  if (!WaitFor([&] { return !(window = x.FindWindow("PC-Pentoro")).empty(); }, 30, 0.1)) {
    std::printf("window key to frame: no window\n");
    return 1;
  }
  // Let the start-up and the first frames after the focus pass before the first key.
  WaitFor([] { return false; }, 1.5);
  x.Run("xdotool windowfocus --sync " + window);
  WaitFor([] { return false; }, 0.5);
  x.Run("xdotool type --delay 200 1Abcdef");
  x.Run("xdotool key --delay 200 BackSpace BackSpace BackSpace BackSpace");
  WaitFor([] { return false; }, 0.5);
  game.Stop();

  std::vector<double> ms;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    double value = 0;
    if (std::sscanf(line.c_str(), "key->present %lf ms", &value) == 1) ms.push_back(value);
  }
  if (ms.empty()) {
    std::printf("window key to frame: nothing logged in %s\n", log.c_str());
    return 1;
  }
  std::sort(ms.begin(), ms.end());
  std::printf(
      "window key press to presented frame: %.1f ms median, %.1f ms at most, over %zu keys "
      "(goal: within a frame, 16.7 ms at 60 Hz)\n",
      ms[ms.size() / 2], ms.back(), ms.size());
  return 0;
}
