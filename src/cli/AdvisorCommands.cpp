// The advisor's flags, its commands --optimum and --advise (--analyse is in Analyse.cpp), and
// its view of a game: the decision at hand, the hints and the computer's optimal moves.
#include "cli/AdvisorCommands.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "advisor/TableCache.h"
#include "cli/Analyse.h"
#include "cli/Coach.h"
#include "cli/CommandLine.h"
#include "cli/HintPoint.h"
#include "platform/realtime/HintFeed.h"

namespace pentoro {

// Callers take an empty result as kUsageError and print nothing more, since the reason has already
// gone to standard error.
std::optional<std::string> ReadCommandFile(const AdvisorFlags& flags, const char* command) {
  std::string contents, problem;
  if (!ReadInputFile(flags.file, contents, problem)) {
    std::fprintf(stderr, "pentoro: --%s: %s\n", command, problem.c_str());
    return std::nullopt;
  }
  return contents;
}

namespace {

using namespace advisor;

// Cuts spaces at the end only: for "ANN  " the last other character is at 2, so three characters
// stay. A name of nothing but spaces becomes empty.
std::string Trimmed(const std::string& name) {
  const auto end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

double Rounded(double v) { return std::round(v * 10000) / 10000; }

// TakeAdvisorFlags refuses --standard-rules together with --no-undo, so the order of the two tests
// decides nothing.
int Optimum(const AdvisorFlags& f) {
  const Rules rules = f.standard_rules ? Rules::kStandard
                      : f.no_undo      ? Rules::kGameNoUndo
                                       : Rules::kGame;
  std::string note;
  const ValueTable table = LoadOrSolve(rules, &note);
  // A table that could not be saved is still good for the answer: the warning goes to standard
  // error, the number alone to standard output, and the status stays normal.
  if (note.find("not saved") != std::string::npos)
    std::fprintf(stderr, "pentoro: %s\n", note.c_str());
  std::printf("%.4f\n", table.Optimum());
  return kExitNormal;
}

// The file goes through StateFromDump and TurnFromState to a position, which is then answered in
// one of three forms: the hint line, JSON or a short list for reading.
int AdviseCommand(const AdvisorFlags& f) {
  const std::optional<std::string> contents = ReadCommandFile(f, "advise");
  if (!contents) return kUsageError;
  // On the heap: clang 14's front end crashes on a GameState variable of automatic or static
  // storage (the game itself only holds one as a member).
  const auto state = std::make_unique<GameState>();
  GameState& s = *state;
  std::string why;
  std::optional<TurnPosition> turn;
  // Both steps give their reason in the same `why`, and either failure leaves `turn` empty, so one
  // check serves for both.
  if (StateFromDump(*contents, s, why)) turn = TurnFromState(s, why);
  if (!turn) {
    std::fprintf(stderr, "pentoro: --advise: %s: %s\n", f.file.c_str(), why.c_str());
    return kUsageError;
  }
  // CurrentPlayer may be used as an index only now: TurnFromState has made sure that it lies
  // between 1 and PlayerCount, which is at most 6.
  const std::string player = Trimmed(s.ScoreCard[static_cast<std::size_t>(s.CurrentPlayer)][0]);
  // Loaded after the checks, so that a bad file is refused without waiting for a table to be
  // solved.
  const ValueTable table = LoadOrSolve(Rules::kGame);
  if (f.hint) {
    // The hint line of a front end (F12) for this position, word for word.
    const std::string hint = HintText(table, s);
    // An empty hint prints nothing, not even an empty line, and is no error.
    if (!hint.empty()) std::printf("%s\n", hint.c_str());
    return kExitNormal;
  }
  const std::vector<Option> options = Advise(table, *turn);
  if (f.json) {
    nlohmann::ordered_json out;
    out["player"] = player;
    out["rolls_left"] = turn->RollsLeft();
    out["options"] = nlohmann::ordered_json::array();
    for (const Option& o : options) {
      nlohmann::ordered_json j;
      j["kind"] = KindName(o.kind);
      j["action"] = o.action;
      if (o.kind == Option::Kind::kRoll) j["throw"] = o.throw_dice;
      if (o.all_marked) j["all_marked"] = true;
      if (o.kind == Option::Kind::kScore) j["box"] = std::string(1, BoxCode(o.box));
      j["value"] = Rounded(o.value);
      out["options"].push_back(j);
    }
    std::printf("%s\n", out.dump().c_str());
    return kExitNormal;
  }
  std::string where;
  if (turn->rolls_made == 0) {
    where = "before the first roll";
  } else {
    where = "dice";
    for (const int d : turn->faces) where += " " + std::to_string(d);
    const int left = turn->RollsLeft();
    where += left == 0 ? ", no roll left" : left == 1 ? ", 1 roll left" : ", 2 rolls left";
  }
  std::printf("%s: %s, %d points on the card; best options (expected final score):\n",
              player.c_str(), where.c_str(), turn->points);
  // The reader gets the first five at most; --json gives them all.
  for (std::size_t i = 0; i < options.size() && i < 5; ++i)
    std::printf("  %s: %.2f\n", options[i].action.c_str(), options[i].value);
  // A score already stands on the card here. TurnFromState has emptied its row again, so the
  // options above are those the player had before scoring, and the verdict sets the written score
  // against them.
  if (s.WaitingNext == 1) {
    const std::string verdict = WrittenVerdict(options, s);
    if (!verdict.empty()) std::printf("%s\n", verdict.c_str());
  }
  return kExitNormal;
}

}  // namespace

// Works in three steps: look for --analyse, take the flags out while moving the others forward,
// then check the combinations. The checks wait until everything is read, so the order of the flags
// on the command line does not matter.
AdvisorFlags TakeAdvisorFlags(int& argc, char** argv) {
  AdvisorFlags f;
  // argv[0] stays where it is. `kept` never passes the argument being read, so moving one forward
  // overwrites only places already read.
  int kept = 1;
  // A second command is refused even when it is the same one again.
  auto command = [&](AdvisorFlags::Command c, const std::string& flag) {
    if (f.command != AdvisorFlags::Command::kNone)
      UsageError("flag " + flag + ": only one of --optimum, --advise and --analyse");
    f.command = c;
  };
  bool pc_strategy_given = false;
  // The machine flags belong to --analyse wherever they stand when it is given.
  bool analysing = false;
  // A pass of its own, because --adapter may stand before --analyse. Without --analyse, the
  // machine flags fall through to the last branch and stay for the game. Only the start of the
  // argument is compared, so a value joined to the flag does not hide it.
  for (int i = 1; i < argc; ++i)
    analysing = analysing || std::string(argv[i]).rfind("--analyse", 0) == 0;
  for (CommandLine args(argc, argv); args.Next();) {
    const std::string& flag = args.Flag();
    if (flag == "--optimum") {
      args.NoValue();
      command(AdvisorFlags::Command::kOptimum, flag);
    } else if (flag == "--advise" || flag == "--analyse") {
      command(flag == "--advise" ? AdvisorFlags::Command::kAdvise : AdvisorFlags::Command::kAnalyse,
              flag);
      f.file = args.Value();
      if (f.file.empty()) UsageError("flag " + flag + " needs a file name");
    } else if (flag == "--standard-rules") {
      args.NoValue();
      f.standard_rules = true;
    } else if (flag == "--no-undo") {
      args.NoValue();
      f.no_undo = true;
    } else if (flag == "--json") {
      args.NoValue();
      f.json = true;
    } else if (flag == "--hint") {
      args.NoValue();
      f.hint = true;
    } else if (flag == "--pc-strategy") {
      const std::string v = args.Value();
      if (v != "optimal" && v != "game")
        UsageError("flag --pc-strategy: unknown strategy '" + v + "' (game or optimal)");
      f.pc_optimal = v == "optimal";
      // Noted apart from pc_optimal, which is false both for "game" and for no flag at all; the
      // check below must tell the two apart.
      pc_strategy_given = true;
    } else if (analysing && flag == "--adapter") {
      const std::string v = args.Value();
      if (v != "ega" && v != "cga")
        UsageError("flag --adapter: the recording replays on ega or cga, not '" + v + "'");
      f.cga = v == "cga";
    } else if (analysing && flag == "--html") {
      f.html = args.Value();
      if (f.html.empty()) UsageError("flag --html needs a file name");
    } else if (analysing && flag == "--no-mouse") {
      args.NoValue();
      f.no_mouse = true;
    } else {
      argv[kept++] = args.Argument();
    }
  }
  // Keeps the rule that argv ends in a null pointer, now at its shorter length.
  argv[kept] = nullptr;
  const int rest = kept;
  using C = AdvisorFlags::Command;
  if ((f.standard_rules || f.no_undo) && f.command != C::kOptimum)
    UsageError(std::string("flag ") + (f.standard_rules ? "--standard-rules" : "--no-undo") +
               " needs --optimum");
  if (f.standard_rules && f.no_undo) UsageError("flag --no-undo: the standard rules have no undo");
  if (f.json && f.command != C::kAdvise) UsageError("flag --json needs --advise");
  if (f.hint && f.command != C::kAdvise) UsageError("flag --hint needs --advise");
  if (f.hint && f.json) UsageError("flag --hint: the hint is a line of text, not --json");
  // --analyse is excepted because its replay has the computer play too, and must use the strategy
  // of the recorded game.
  if (f.command != C::kNone && f.command != C::kAnalyse && pc_strategy_given)
    UsageError("flag --pc-strategy is for playing, not for the advisor's commands");
  // Whatever is left beside the program's name belongs to the game, and the message names the
  // first of it. So "--advise a.json --json" leaves 1 and passes, while one more game flag leaves
  // 2 and is refused.
  if (f.command != C::kNone && rest > 1)
    UsageError(std::string("flag ") + argv[1] + " cannot be used with the advisor's commands");
  argc = rest;
  return f;
}

const char* AdvisorUsage() {
  return "advisor (optimal play under the game's rules):\n"
         "  --optimum [--standard-rules | --no-undo]\n"
         "                        the expected final score of optimal play from an empty card\n"
         "  --advise STATE.json [--json | --hint]\n"
         "                        the best options at the decision of a --dump-state file\n"
         "                        (--hint: the line F12 shows there)\n"
         "  --analyse FILE [--adapter cga] [--no-mouse] [--pc-strategy optimal]\n"
         "                        replays a --record file (made on that machine) and judges\n"
         "                        every decision of the human players\n"
         "  --analyse FILE --html REPORT.html\n"
         "                        the same report also as one page with pictures\n"
         "  --pc-strategy game|optimal\n"
         "                        the computer plays its own strategy (default) or the best moves\n"
         "  F12 in the window     hints on and off: the best option in the window's title\n";
}

// With no command there is nothing to run, and the status is normal.
int RunAdvisorCommand(const AdvisorFlags& flags) {
  switch (flags.command) {
    case AdvisorFlags::Command::kOptimum:
      return Optimum(flags);
    case AdvisorFlags::Command::kAdvise:
      return AdviseCommand(flags);
    case AdvisorFlags::Command::kAnalyse:
      return AnalyseRecording(flags);
    default:
      return kExitNormal;
  }
}

// The function returned keeps a reference to `game`, which must outlive it. Its own state is
// behind a shared pointer: std::function needs something it can copy, which a future is not, and
// so all copies share one table.
std::function<std::string()> HintSource(const Game& game) {
  struct Hints {
    // Valid from the start of the background solve until its result is taken. Destroying it before
    // then waits for the solve to end.
    std::future<ValueTable> loading;
    std::optional<ValueTable> table;
    // The last decision answered and its hint. The key starts empty, which no decision's key is,
    // so the first one is always worked out.
    std::string key, text;
  };
  auto hints = std::make_shared<Hints>();
  return [hints, &game]() -> std::string {
    // True only while there is neither a table nor a solve under way, so repeated calls do not
    // start a second solve.
    if (!hints->table && !hints->loading.valid()) {
      // A table in the cache loads in a millisecond: the first hint comes at once. Only a
      // table to be solved is left to the background.
      std::string why;
      hints->table = LoadTable(DefaultCachePath(Rules::kGame), Rules::kGame, why);
      if (!hints->table)
        hints->loading = std::async(std::launch::async, [] { return LoadOrSolve(Rules::kGame); });
    }
    if (!hints->table) {
      // A wait of zero seconds only asks whether the solve is done, so the front end is not held
      // up.
      if (hints->loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return kHintSolving;
      hints->table = hints->loading.get();
    }
    const GameState& s = game.State();
    std::string key = HintPoint(s);
    // The remembered key and text stay, so a return to the same decision needs no new work.
    if (key.empty()) return "";
    // The advice is worked out once for each change of key; calls in between get the stored text.
    if (key != hints->key) {
      hints->key = key;
      hints->text = HintText(*hints->table, s);
    }
    return hints->text;
  };
}

// Here the table is loaded or solved before the function returns, unlike for the hints: the
// computer must have it at its first decision.
void WireAdvisor(Game& game, const AdvisorFlags& flags) {
  if (!flags.pc_optimal) return;
  game.SetPcMoves(OptimalPcMoves(std::make_shared<const ValueTable>(LoadOrSolve(Rules::kGame))));
}

// The function returned shares ownership of the table, so the caller need not keep it.
std::function<TurnMove(const GameState&)> OptimalPcMoves(std::shared_ptr<const ValueTable> table) {
  return [table = std::move(table)](const GameState& s) {
    TurnMove move;
    std::string why;
    const std::optional<TurnPosition> turn = TurnFromState(s, why);
    std::vector<Option> options;
    if (turn) options = Advise(*table, *turn);
    if (options.empty()) {
      // No position the advisor knows (never in a game): the first free box.
      move.kind = TurnMove::Kind::kScore;
      // Stands if the loop finds no free row.
      move.row = 13;
      for (int row = 1; row <= 13; ++row)
        if (s.TurnCard[static_cast<std::size_t>(row)] == "     ") {
          move.row = row;
          break;
        }
      return move;
    }
    const Option& best = options.front();
    // Roll and score are matched by name; the kind that remains is the undo.
    move.kind = best.kind == Option::Kind::kRoll    ? TurnMove::Kind::kRoll
                : best.kind == Option::Kind::kScore ? TurnMove::Kind::kScore
                                                    : TurnMove::Kind::kUndo;
    move.throw_dice = best.throw_dice;
    // The advisor counts boxes from 0, the card counts rows from 1 after the name in row 0: box 0
    // is row 1 and box 12 is row 13.
    move.row = best.box + 1;
    return move;
  };
}

}  // namespace pentoro
