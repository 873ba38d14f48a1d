// Run time of a headless start-up: the program starts, draws the board, reaches the
// player-count prompt and ends there (--idle 0); the mean of many runs.
#include <chrono>
#include <cstdio>
#include <string>

#include "support/X11Session.h"

using namespace x11session;

int main() {
  constexpr int kRuns = 20;
  TempDir dir;
  const std::string command = "cd '" + dir.Path().string() +
                              "' && '" PENTORO_BINARY
                              "' --headless --seed 1 --idle 0 --screenshot start.png";
  if (!Shell(command).first) {  // also warms the caches
    std::printf("headless start-up: the run failed: %s\n", command.c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRuns; ++i) Shell(command);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "headless start-up run (to the first prompt, screenshot written): %.1f ms "
      "(mean of %d)\n",
      seconds * 1000 / kRuns, kRuns);
  return 0;
}
