// pentoro --analyse: a recording replayed headless, every human decision judged.
#include "cli/Analyse.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "advisor/TableCache.h"
#include "cli/CommandLine.h"
#include "platform/Fonts.h"
#include "platform/Platform.h"
#include "platform/StopSignals.h"
#include "platform/headless/HeadlessBackend.h"

namespace pentoro {

namespace {

using namespace advisor;

constexpr int kDiverged = 5;
// Options whose values differ by less than this are equally good (the table is in floats).
constexpr double kTie = 0.0001;

// The headless back end of a replay: every face must come from the recording. A face drawn
// with none queued means the game took another path than when it was recorded.
class ReplayBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  std::optional<int> QueuedFace() override {
    std::optional<int> face = HeadlessBackend::QueuedFace();
    if (!face) {
      diverged = true;
      throw RunEnd{kDiverged};
    }
    return face;
  }
  // Faces of the recording that the replay never drew.
  bool FacesLeft() { return HeadlessBackend::QueuedFace().has_value(); }
  bool diverged = false;
};

struct Judged {
  std::string where, taken, best;
  double loss = 0;
  bool score = false;
};

std::string Trimmed(const std::string& name) {
  const auto end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

std::string Value(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// The faces kept by a throw of `thrown` out of `faces`.
FaceCounts Kept(const std::array<int, 5>& faces, const std::vector<int>& thrown) {
  FaceCounts kept{};
  for (int die = 1; die <= 5; ++die)
    if (std::find(thrown.begin(), thrown.end(), die) == thrown.end())
      ++kept[static_cast<std::size_t>(faces[static_cast<std::size_t>(die - 1)])];
  return kept;
}

class Analyser {
 public:
  explicit Analyser(const ValueTable& table) : table_(table) {}

  void Observe(const GameState& s, const TurnMove& move) {
    const std::string name = Trimmed(s.ScoreCard[static_cast<std::size_t>(s.CurrentPlayer)][0]);
    std::vector<Judged>& mine = Player(name);
    if (move.kind == TurnMove::Kind::kScoreTakenBack) {
      // The score is not final: it is judged again when the player scores anew.
      if (!mine.empty() && mine.back().score) mine.pop_back();
      return;
    }
    std::string why;
    const std::optional<TurnPosition> turn =
        TurnFromState(s, why, move.kind == TurnMove::Kind::kScore);
    if (!turn) return;
    const std::vector<Option> options = Advise(table_, *turn);
    // All five marked and rolled is no full re-roll: it cannot be taken back. The advice lists
    // it apart only where that makes a difference.
    bool all_marked = s.DiscardMark[0] != 0;
    for (std::size_t die = 1; die <= 5; ++die) all_marked = all_marked && s.DiscardMark[die] == 1;
    const Option* taken = nullptr;
    for (const bool marked : {all_marked, false}) {
      for (const Option& o : options) {
        const bool same =
            move.kind == TurnMove::Kind::kRoll
                ? o.kind == Option::Kind::kRoll && o.all_marked == marked &&
                      Kept(turn->faces, o.throw_dice) == Kept(turn->faces, move.throw_dice)
            : move.kind == TurnMove::Kind::kScore
                ? o.kind == Option::Kind::kScore && o.box == move.row - 1
                : o.kind == Option::Kind::kUndo;
        if (same && !taken) taken = &o;
      }
    }
    if (!taken || options.empty()) return;
    Judged j;
    j.score = move.kind == TurnMove::Kind::kScore;
    j.where = "round " + std::to_string(static_cast<int>(s.RoundNumber)) + ", dice";
    for (const int f : turn->faces) j.where += " " + std::to_string(f);
    const int left = turn->RollsLeft();
    j.where += left == 0 ? " (no roll left)" : left == 1 ? " (1 roll left)" : " (2 rolls left)";
    j.taken = taken->action + " (" + Value(taken->value) + ")";
    j.best = options.front().action + " (" + Value(options.front().value) + ")";
    j.loss = std::max(0.0, options.front().value - taken->value);
    mine.push_back(j);
  }

  void Print() const {
    for (const auto& [name, decisions] : players_) {
      for (const Judged& j : decisions) {
        std::printf("%s, %s: %s", name.c_str(), j.where.c_str(), j.taken.c_str());
        if (j.loss < kTie)
          std::printf(", the best\n");
        else
          std::printf("; best %s, lost %.2f\n", j.best.c_str(), j.loss);
      }
    }
    for (const auto& [name, decisions] : players_) {
      double lost = 0;
      int best = 0;
      for (const Judged& j : decisions) {
        lost += j.loss;
        best += j.loss < kTie;
      }
      const double share =
          decisions.empty() ? 100.0 : 100.0 * best / static_cast<double>(decisions.size());
      std::printf("%s: %zu decisions, %d optimal (%.1f%%), expected points lost %.2f\n",
                  name.c_str(), decisions.size(), best, share, lost);
    }
  }

 private:
  std::vector<Judged>& Player(const std::string& name) {
    for (auto& [n, decisions] : players_)
      if (n == name) return decisions;
    players_.emplace_back(name, std::vector<Judged>{});
    return players_.back().second;
  }
  const ValueTable& table_;
  std::vector<std::pair<std::string, std::vector<Judged>>> players_;  // in order of play
};

}  // namespace

int AnalyseRecording(const AdvisorFlags& flags) {
  const std::optional<std::string> contents = ReadCommandFile(flags, "analyse");
  if (!contents) return kUsageError;
  // A recording is data, often someone else's: its snapshot tokens would write where they
  // name, and the keys it typed into the command interpreter would run as commands here.
  Script script;
  ScriptError error;
  if (!ParseScript(*contents, script, error, Snapshots::kRefused)) {
    std::fprintf(stderr, "pentoro: --analyse: %s: %s\n", flags.file.c_str(), error.message.c_str());
    return kUsageError;
  }
  std::string font_error;
  const std::optional<Fonts> fonts = Fonts::Load(Fonts::RomPath(), font_error);
  if (!fonts) {
    std::fprintf(stderr, "pentoro: %s\n", font_error.c_str());
    return 1;
  }
  const auto table = std::make_shared<const ValueTable>(LoadOrSolve(Rules::kGame));
  Analyser analyser(*table);

  // The game writes its high-score file in the current directory: the replay gets one of
  // its own, so the player's list stays as it is. Its path is absolute, so that it can be
  // removed from anywhere, and the stop signals end the replay rather than the process, so
  // that it is removed then too.
  CatchStopSignals();
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
  std::string name = folder + (folder.back() == '/' ? "" : "/") + "pentoro-analyse-XXXXXX";
  std::error_code ec;
  std::filesystem::path scratch;
  if (::mkdtemp(name.data())) {
    scratch = std::filesystem::absolute(name, ec);
    if (ec) ::rmdir(name.c_str());
  }
  if (scratch.empty() || ec || ::chdir(scratch.c_str()) != 0) {
    std::fprintf(stderr, "pentoro: --analyse: no scratch directory for the replay in %s (%s)\n",
                 QuotedExcerpt(folder).c_str(), ec ? ec.message().c_str() : std::strerror(errno));
    if (!scratch.empty()) std::filesystem::remove(scratch, ec);
    return 1;
  }
  int status = 0;
  ReplayBackend backend(std::move(script), HeadlessOptions{});
  {
    MachineConfig machine;
    machine.adapter = flags.cga ? Adapter::kCga : Adapter::kEga;
    machine.mouse = !flags.no_mouse;
    machine.command_interpreter = false;
    machine.seed = 0;
    Platform pc(backend, *fonts, machine);
    Game game(pc);
    if (flags.pc_optimal) game.SetPcMoves(OptimalPcMoves(table));
    game.SetDecisionObserver(
        [&analyser](const GameState& s, const TurnMove& move) { analyser.Observe(s, move); });
    try {
      game.ProgramEntry();
    } catch (const RunEnd& end) {
      status = end.status;
    }
  }
  std::filesystem::remove_all(scratch, ec);
  if (StopSignal() != 0) return 128 + StopSignal();

  analyser.Print();
  if (backend.diverged || backend.FacesLeft()) {
    std::printf(
        "The replay diverges from the recording: the game drew other dice than it holds (made "
        "with other flags or another version?); the analysis stops there.\n");
    return kDiverged;
  }
  return status == 0 ? 0 : status;
}

}  // namespace pentoro
