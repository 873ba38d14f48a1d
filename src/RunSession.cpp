// RunSession: the wiring of one game, shared by every front end and by --analyse.
#include "RunSession.h"

#include <cstdio>

#include "cli/CommandLine.h"
#include "platform/machine/ExitStatus.h"
#include "platform/machine/RunEnd.h"

namespace pentoro {

namespace {

// The dice the game shows, for the front ends that say them in words.
ShownDice DiceShown(const Game& game) {
  const GameState& s = game.State();
  ShownDice dice;
  dice.roll = static_cast<int>(s.RollCount);
  for (std::size_t i = 0; i < dice.faces.size(); ++i) {
    dice.faces[i] = s.ShownValue[i + 1];
    dice.marked[i] = s.DiscardMark[i + 1] != 0;
  }
  return dice;
}

// Starts --record, and says how the recording replays: on the same date and machine.
void StartRecording(Platform& pc, const SessionOptions& o) {
  if (!o.record) return;
  std::string error;
  if (!pc.Record(*o.record, error)) UsageError("flag --record: " + error);
  std::string machine;
  if (o.machine.adapter == Adapter::kCga) machine += " --adapter cga";
  if (!o.machine.mouse) machine += " --no-mouse";
  if (o.advisor.pc_optimal) machine += " --pc-strategy optimal";
  std::fprintf(stderr,
               "pentoro: recording to %s (replay: pentoro --headless --replay --date %s%s "
               "--script %s)\n",
               o.record->c_str(), pc.Date().c_str(), machine.c_str(), o.record->c_str());
}

}  // namespace

int RunSession(Backend& backend, const Fonts& fonts, const SessionOptions& options,
               const SessionHooks& hooks) {
  Platform pc(backend, fonts, options.machine);
  Game game(pc);
  WireAdvisor(game, options.advisor);
  // Back ends without a hint line or words for the dice ignore these.
  backend.SetHintSource(HintSource(game));
  backend.SetDiceSource([&game] { return DiceShown(game); });
  if (hooks.start) hooks.start(pc, game);
  StartRecording(pc, options);

  int status = kExitNormal;
  try {
    game.ProgramEntry();
  } catch (const RunEnd& end) {
    status = end.status;
  }
  if (options.report_unsaved_games) game.ReportUnsavedGames();
  // A recording that could not be written whole fails the run that would otherwise succeed.
  if (!pc.EndRecording() && status == kExitNormal) status = kOutputFailed;
  if (hooks.end) status = hooks.end(pc, game, status);
  backend.RunEnded(status);
  return status;
}

}  // namespace pentoro
