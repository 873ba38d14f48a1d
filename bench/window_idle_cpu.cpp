// Processor time and wake-ups of the window front end while the game waits for a key: the
// game runs under its own Xvfb, reaches the player-count prompt, and its CPU time over ten
// seconds of waiting is compared with what a process that busy-waits for the same ten seconds
// uses (goal under 0.5% of the busy-wait); the context switches of all its threads over the
// same time, from /proc, count its wake-ups (goal at most one a second). Without a sound
// device, with SDL's dummy driver and with its disk driver.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/X11Session.h"

using namespace x11session;

namespace {

constexpr double kSettleSeconds = 7;  // start-up and the reminder 5 s into the prompt
constexpr double kMeasureSeconds = 10;

// A child process that spins on the clock for `seconds`; its processor seconds once it ends.
class BusyWait {
 public:
  explicit BusyWait(double seconds) {
    pid_ = fork();
    if (pid_ != 0) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
    }
    _exit(0);
  }
  double CpuSeconds() {
    rusage usage{};
    int status = 0;
    if (pid_ <= 0 || wait4(pid_, &status, 0, &usage) != pid_) return -1;
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
  }

 private:
  pid_t pid_ = -1;
};

struct IdleCpu {
  double game_seconds = -1;  // negative when the game could not be run
  double busy_seconds = -1;
  long context_switches = 0;
};

IdleCpu MeasureIdleCpu(const Xvfb& x, const std::string& audio_driver) {
  TempDir dir;
  Launch launch;
  launch.argv = {PENTORO_BINARY, "--seed", "1"};
  launch.env = {{"DISPLAY", x.Display()},
                {"SDL_AUDIODRIVER", audio_driver},
                {"SDL_DISKAUDIOFILE", dir / "audio.raw"},
                {"XDG_CONFIG_HOME", dir / "config"}};
  launch.cwd = dir.Path().string();
  Child game(launch);
  IdleCpu result;
  if (!WaitFor([&] { return !x.FindWindow("PC-Pentoro").empty(); }, 30, 0.1)) return result;
  WaitFor([] { return false; }, kSettleSeconds);
  const double before = game.CpuSeconds();
  const long switches_before = game.ContextSwitches();
  BusyWait busy(kMeasureSeconds);
  WaitFor([] { return false; }, kMeasureSeconds);
  const double used = game.CpuSeconds() - before;
  result.context_switches = game.ContextSwitches() - switches_before;
  result.busy_seconds = busy.CpuSeconds();
  if (game.Running()) result.game_seconds = used;
  return result;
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
  for (const char* driver : {"none", "dummy", "disk"}) {
    const IdleCpu cpu = MeasureIdleCpu(x, driver);
    if (cpu.game_seconds < 0 || cpu.busy_seconds <= 0) {
      std::printf("window idle CPU (audio %s): the game did not run\n", driver);
      status = 1;
      continue;
    }
    std::printf(
        "window idle (audio %s): CPU %.3f%% of a busy-wait's (%.1f ms against %.2f s over "
        "%.0f s; goal < 0.5%%), %.1f context switches a second (goal <= 1)\n",
        driver, 100.0 * cpu.game_seconds / cpu.busy_seconds, cpu.game_seconds * 1000,
        cpu.busy_seconds, kMeasureSeconds, cpu.context_switches / kMeasureSeconds);
  }
  return status;
}
