// Processor time the window front end uses while the game waits for a key: the game runs
// under its own Xvfb, reaches the player-count prompt, and its CPU time is measured over ten
// seconds of waiting. The goal is under 0.5% of one core.
#include <cstdio>
#include <string>

#include "../tests/window/X11Session.h"

using namespace x11session;

namespace {

constexpr double kSettleSeconds = 7;  // start-up and the reminder 5 s into the prompt
constexpr double kMeasureSeconds = 10;

// Percent of one core, or a negative value when the game could not be run.
double IdleCpuPercent(const Xvfb& x, const std::string& audio_driver) {
  TempDir dir;
  Launch launch;
  launch.argv = {PENTORO_BINARY, "--seed", "1"};
  launch.env = {{"DISPLAY", x.Display()}, {"SDL_AUDIODRIVER", audio_driver}};
  launch.cwd = dir.Path().string();
  Child game(launch);
  if (!WaitFor([&] { return !x.FindWindow("PC-Pentoro").empty(); }, 30, 0.1)) return -1;
  WaitFor([] { return false; }, kSettleSeconds);
  const double before = game.CpuSeconds();
  WaitFor([] { return false; }, kMeasureSeconds);
  const double used = game.CpuSeconds() - before;
  if (!game.Running()) return -1;
  return 100.0 * used / kMeasureSeconds;
}

}  // namespace

int main() {
  if (const std::string tool = MissingTool(); !tool.empty()) {
    std::printf("window idle CPU: skipped, %s is not installed\n", tool.c_str());
    return 0;
  }
  const Xvfb x;
  if (!x.Ready()) {
    std::printf("window idle CPU: Xvfb did not start\n");
    return 1;
  }
  int status = 0;
  // Without a sound device, and with SDL's dummy device (its thread pulls silence all along).
  for (const char* driver : {"none", "dummy"}) {
    const double percent = IdleCpuPercent(x, driver);
    if (percent < 0) {
      std::printf("window idle CPU (audio %s): the game did not run\n", driver);
      status = 1;
      continue;
    }
    std::printf("window idle CPU (audio %s): %.3f%% of one core over %.0f s (goal < 0.5%%)\n",
                driver, percent, kMeasureSeconds);
  }
  return status;
}
