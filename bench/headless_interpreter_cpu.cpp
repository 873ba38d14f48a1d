// Processor time of a headless run while the command interpreter runs: once with an
// interpreter that waits quietly for input (the run waits on its terminal), once with one
// that prints without end (the run takes in all it prints). The game's own CPU time over a
// few seconds of real time, the interpreter's not counted, as a share of one core.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/X11Session.h"

using namespace x11session;

namespace {

constexpr double kSettleSeconds = 1;
constexpr double kMeasureSeconds = 5;

// The game's CPU seconds over kMeasureSeconds, inside the interpreter `comspec`; negative
// when the run did not last.
double Measure(const std::string& comspec, const TempDir& dir) {
  Launch launch;
  launch.argv = {PENTORO_BINARY, "--headless", "--keys",     "<Alt+Space>",
                 "--idle",       "1000",       "--max-time", "1000"};
  launch.env = {{"COMSPEC", comspec}};
  launch.cwd = dir.Path().string();
  Child game(launch);
  WaitFor([] { return false; }, kSettleSeconds);
  const double before = game.CpuSeconds();
  WaitFor([] { return false; }, kMeasureSeconds);
  const double used = game.CpuSeconds() - before;
  return game.Running() ? used : -1;
}

}  // namespace

int main() {
  const TempDir dir;
  const std::string flood = dir / "flood";
  std::ofstream(flood) << "#!/bin/sh\nexec yes printing\n";
  chmod(flood.c_str(), 0755);
  int status = 0;
  for (const auto& [what, comspec] :
       {std::pair<const char*, std::string>{"quiet", "/bin/sh"}, {"printing", flood}}) {
    const double cpu = Measure(comspec, dir);
    if (cpu < 0) {
      std::printf("headless interpreter CPU (%s): the run ended early\n", what);
      status = 1;
      continue;
    }
    std::printf("headless interpreter CPU (%s interpreter): %.3f s in %.0f s, %.1f%% of a core\n",
                what, cpu, kMeasureSeconds, 100 * cpu / kMeasureSeconds);
  }
  return status;
}
