// Headless games per processor second, run in-process with the board drawn as in play (dice,
// banners, the list screen): a scripted 13-round game of one human player, and a game of the
// computer alone at its fastest speed. Processor time rather than wall time, so that the disk's
// flush of the high-score file at the end of each game does not decide the figure; the wall
// figure is printed beside it (it depends on the file system the temporary folder is on).
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/Game.h"
#include "platform/devices/Fonts.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/machine/Platform.h"
#include "support/ScratchDir.h"

using namespace pentoro;

namespace {

std::string GameScript() {
  const char* turns[][2] = {{"6 6 6 6 6", "P"}, {"6 6 6 6 6", "6"}, {"5 5 5 4 4", "5"},
                            {"4 4 4 1 2", "4"}, {"3 3 3 1 2", "3"}, {"2 2 2 1 3", "2"},
                            {"1 1 1 2 3", "1"}, {"2 2 2 5 6", "T"}, {"3 3 3 3 1", "F"},
                            {"2 2 3 3 3", "H"}, {"1 2 3 4 6", "S"}, {"2 3 4 5 6", "L"},
                            {"6 5 4 3 1", "C"}};
  std::string keys = "1Ann<Enter>n";
  for (const auto& t : turns) keys += std::string("<dice ") + t[0] + ">R12R34RS" + t[1] + "N";
  return keys;
}

double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Rate {
  double per_cpu_second;
  double per_wall_second;
};

// Runs `games` games of `script`: games per processor second and per wall second.
Rate GamesPerSecond(const Fonts& fonts, const Script& script, int games) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = ProcessSeconds();
  for (int i = 0; i < games; ++i) {
    HeadlessOptions options;
    options.idle_seconds = 0;
    HeadlessBackend backend(script, options);
    MachineConfig config;
    config.seed = static_cast<std::uint64_t>(i);
    Platform pc(backend, fonts, config);
    Game game(pc);
    try {
      game.ProgramEntry();
    } catch (const RunEnd&) {
    }
  }
  const double cpu = ProcessSeconds() - cpu_start;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {games / cpu, games / wall};
}

void Report(const char* what, const Rate& rate) {
  std::printf("%s: %.1f games per CPU second (%.1f per wall second)\n", what, rate.per_cpu_second,
              rate.per_wall_second);
}

Script Parse(const std::string& text) {
  Script script;
  ScriptError error;
  ParseScript(text, script, error);
  return script;
}

}  // namespace

int main() {
  std::string error;
  const auto fonts = Fonts::Load(Fonts::RomPath(), error);
  if (!fonts) {
    std::printf("headless games: %s\n", error.c_str());
    return 1;
  }
  // Every game ends on the list screen and writes its high-score file: keep it out of the way.
  const testing_support::ScratchDir dir("pentoro-bench-games");
  std::filesystem::current_path(dir.Path());
  Report("headless 13-round one-player games", GamesPerSecond(*fonts, Parse(GameScript()), 200));
  // Four steps of the speed key from Normal reach Fastest (no pauses).
  Report("headless games of the computer alone, fastest speed",
         GamesPerSecond(*fonts, Parse("1PC<Enter><F3><F3><F3><F3>"), 200));
  return 0;
}
