// Random play: seeded scripts of every kind of key and click, run headless on the pentoro
// binary in a fresh directory each, and the checks of the game's invariants on what a run
// leaves behind (exit status, standard error, the state dump and pentoro.cnf).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace monkey {

enum class Adapter { kEga, kCga };

// One run: the flags given to the game besides the fixed ones of the runner, the script as
// tokens of the headless script language, and the high-score file placed beforehand.
struct Case {
  std::string name;                // "ega-17"; also the file name of a kept case
  std::vector<std::string> flags;  // --seed, --adapter, --max-time, --idle, ...
  std::vector<std::string> tokens;
  std::optional<std::string> cnf;  // bytes of pentoro.cnf before the run (none: no file)
  // A game player's script (as opposed to random keys): the games it plays to their end when
  // the game follows it, by player name as the card holds it ("Ann   ", "PC    "); empty for
  // the random scripts.
  std::map<std::string, int> games_by_name;
  // Further games run at the same time in the same directory, sharing pentoro.cnf (their own
  // `cnf` is unused).
  std::vector<Case> others;

  std::string Script() const;  // the tokens, blank-separated, a few to a line
};

// The same seed and adapter always give the same case.
Case Generate(std::uint64_t seed, Adapter adapter);

struct RunOptions {
  double wall_seconds = 60;  // a run still going after this is killed and counts as a hang
  std::string comspec = "/bin/true";
  // Games run side by side must each end up in the shared pentoro.cnf: every name's games
  // count in the statistics is the number of games the runs finished with that name.
  bool check_games_kept = false;
};

struct RunResult {
  int status = -1;    // exit status; -1 when killed by a signal
  int signal = 0;     // the signal that ended it, if any
  bool hung = false;  // killed after RunOptions::wall_seconds
  double wall_seconds = 0;
  std::string stderr_text;
  std::string state_text;          // the --dump-state file as written (empty: none)
  std::optional<std::string> cnf;  // pentoro.cnf after the run
  std::vector<RunResult> others;   // of Case::others, in order (their `cnf` is unused)
};

// Runs `binary` headless on `c` in a new temporary directory, which is removed afterwards
// (kept when it runs inside a test that has failed).
RunResult Run(const std::string& binary, const Case& c, const RunOptions& options = {});

// Everything wrong with a run, one line each; empty when the run kept every invariant.
std::vector<std::string> Check(const Case& c, const RunResult& run, const RunOptions& options = {});

// The games kept in `after`, the shared file, against the games finished by the runs side by
// side (each run whose state dump says it exited through the game has finished every game of
// its script). Checked only when the file was missing or empty before.
std::vector<std::string> CheckGamesKept(const std::vector<const Case*>& cases,
                                        const std::vector<const RunResult*>& runs,
                                        const std::optional<std::string>& before,
                                        const std::optional<std::string>& after);

// The invariants of one state dump (part of Check, exposed for tests). `stopped` says the run
// was cut at the time cap, so it may have stopped in the middle of a command.
std::vector<std::string> CheckState(const nlohmann::json& state, bool stopped);

// The file after a run against the one before it (none: there was no file).
std::vector<std::string> CheckHighScoreFile(const std::optional<std::string>& before,
                                            const std::optional<std::string>& after,
                                            const nlohmann::json& state);

// A kept case is DIR/NAME.script, DIR/NAME.flags (one line) and, if there was a file,
// DIR/NAME.cnf.
void Save(const Case& c, const std::filesystem::path& dir);
Case Load(const std::filesystem::path& script_path);

// Drops tokens from a failing case while it still fails with the same first fault (the text
// of the first failure up to its first colon); returns the smallest case found.
Case Minimize(const std::string& binary, const Case& c, const RunOptions& options = {});

}  // namespace monkey
