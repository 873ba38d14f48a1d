// Peak memory of the window front end: the resident set high-water mark (VmHWM) of the game
// under its own Xvfb after start-up and the keys of a first throw. The goal is under 30 MB.
#include <cstdio>
#include <string>

#include "support/X11Session.h"

using namespace x11session;

namespace {

// A "Vm...:  N kB" field of /proc/PID/status, in kB, or -1.
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

}  // namespace

int main() {
  if (const std::string tool = MissingTool(); !tool.empty()) {
    std::printf("window memory: skipped, %s is not installed\n", tool.c_str());
    return 0;
  }
  const Xvfb x;
  if (!x.Ready()) {
    std::printf("window memory: Xvfb did not start\n");
    return 1;
  }
  TempDir dir;
  Launch launch;
  launch.argv = {PENTORO_BINARY, "--seed", "1"};
  launch.env = {
      {"DISPLAY", x.Display()}, {"SDL_AUDIODRIVER", "dummy"}, {"XDG_CONFIG_HOME", dir / "config"}};
  launch.cwd = dir.Path().string();
  Child game(launch);
  std::string window;
  if (!WaitFor([&] { return !(window = x.FindWindow("PC-Pentoro")).empty(); }, 30, 0.1)) {
    std::printf("window memory: no window\n");
    return 1;
  }
  WaitFor([] { return false; }, 1);
  x.Run("xdotool windowfocus --sync " + window);
  x.Run("xdotool type --delay 100 1Ann");
  x.Run("xdotool key --delay 100 Return n r 1 3 r");
  WaitFor([] { return false; }, 2);
  const long peak_kb = StatusKb(game.Pid(), "VmHWM");
  const long now_kb = StatusKb(game.Pid(), "VmRSS");
  if (peak_kb < 0 || !game.Running()) {
    std::printf("window memory: the game did not run\n");
    return 1;
  }
  std::printf(
      "window peak memory: %.1f MB resident at most (%.1f MB now) after start-up and a throw "
      "(goal < 30 MB)\n",
      peak_kb / 1024.0, now_kb / 1024.0);
  return 0;
}
