// One game on one back end, to its end: the platform over the back end, the game over that,
// the advisor's part (the computer's moves by the advisor, the hints of F12), the recording,
// and the status the run ends with. Every way the program plays a game goes through here: the
// window, the terminal, the web page, headless runs and the replay of --analyse.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cli/AdvisorCommands.h"
#include "game/Game.h"
#include "platform/devices/Fonts.h"
#include "platform/machine/Backend.h"
#include "platform/machine/MachineConfig.h"
#include "platform/machine/Platform.h"

namespace pentoro {

struct SessionOptions {
  MachineConfig machine;
  std::optional<std::string> record;  // --record FILE: the game as it is played, as a script
  AdvisorFlags advisor;               // --pc-strategy optimal
  // The games the high-score file could not keep are reported at the end; not in a replay,
  // whose high-score file is a scratch directory's and nobody's to lose.
  bool report_unsaved_games = true;
};

// What a caller adds to a session. `start` runs once the game is wired, before it starts (a
// back end's own view of the game, an observer of its decisions); `end` once the game has
// ended, while the platform and the game are still there, and returns the run's status from
// the one the game ended with (a headless run's output files can turn it into a failure).
struct SessionHooks {
  std::function<void(Platform& pc, Game& game)> start;
  std::function<int(Platform& pc, const Game& game, int status)> end;
};

// Plays one game on `backend` to its end and returns the run's exit status (ExitStatus.h): the
// status the game ended with (RunEnd), kOutputFailed where that was kExitNormal and the
// recording could not be written whole, then as `hooks.end` makes it. The back end is told it
// (Backend::RunEnded) before the game and the platform go. A bad --record file is a usage
// error (status 2, before the game starts).
int RunSession(Backend& backend, const Fonts& fonts, const SessionOptions& options,
               const SessionHooks& hooks = {});

}  // namespace pentoro
