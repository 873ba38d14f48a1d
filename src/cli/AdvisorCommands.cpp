// The advisor's flags and its commands --optimum and --advise (--analyse is in Analyse.cpp).
#include "cli/AdvisorCommands.h"

#include <cstdio>
#include <memory>

#include "advisor/TableCache.h"
#include "bridge/AdvisorView.h"
#include "bridge/Coach.h"
#include "bridge/OptimalPcMoves.h"
#include "bridge/StateJson.h"
#include "cli/Analyse.h"
#include "cli/CommandLine.h"

namespace pentoro {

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

int Optimum(const AdvisorFlags& f) {
  const Rules rules = f.standard_rules ? Rules::kStandard
                      : f.no_undo      ? Rules::kGameNoUndo
                                       : Rules::kGame;
  std::string note;
  const ValueTable table = LoadOrSolve(rules, &note);
  if (note.find("not saved") != std::string::npos)
    std::fprintf(stderr, "pentoro: %s\n", note.c_str());
  std::printf("%.4f\n", table.Optimum());
  return kExitNormal;
}

int AdviseCommand(const AdvisorFlags& f) {
  const std::optional<std::string> contents = ReadCommandFile(f, "advise");
  if (!contents) return kUsageError;
  // On the heap: clang 14's front end crashes on a GameState variable of automatic or static
  // storage (the game itself only holds one as a member).
  const auto state = std::make_unique<GameState>();
  GameState& s = *state;
  std::string why;
  std::optional<TurnPosition> turn;
  if (StateFromDump(*contents, s, why)) turn = TurnFromState(s, why);
  if (!turn) {
    std::fprintf(stderr, "pentoro: --advise: %s: %s\n", f.file.c_str(), why.c_str());
    return kUsageError;
  }
  const std::string player =
      TrimRight(s.ScoreCard[static_cast<std::size_t>(s.CurrentPlayer)][card::Name]);
  const ValueTable table = LoadOrSolve(Rules::kGame);
  if (f.hint) {
    // The hint line of a front end (F12) for this position, word for word.
    const std::string hint = HintText(table, s);
    if (!hint.empty()) std::printf("%s\n", hint.c_str());
    return kExitNormal;
  }
  const std::vector<Option> options = Advise(table, *turn);
  if (f.json) {
    std::printf("%s\n", OptionsJson(player, turn->RollsLeft(), options).c_str());
    return kExitNormal;
  }
  std::string where;
  if (turn->rolls_made == 0) {
    where = "before the first roll";
  } else {
    where = DiceText(turn->faces) + ", " + RollsLeftText(turn->RollsLeft());
  }
  std::printf("%s: %s, %d points on the card; best options (expected final score):\n",
              player.c_str(), where.c_str(), turn->points);
  for (std::size_t i = 0; i < options.size() && i < 5; ++i)
    std::printf("  %s: %.2f\n", options[i].action.c_str(), options[i].value);
  if (s.WaitingNext == 1) {
    const std::string verdict = WrittenVerdict(options, s);
    if (!verdict.empty()) std::printf("%s\n", verdict.c_str());
  }
  return kExitNormal;
}

}  // namespace

AdvisorFlags TakeAdvisorFlags(int& argc, char** argv) {
  AdvisorFlags f;
  int kept = 1;
  auto command = [&](AdvisorFlags::Command c, const std::string& flag) {
    if (f.command != AdvisorFlags::Command::kNone)
      UsageError("flag " + flag + ": only one of --optimum, --advise and --analyse");
    f.command = c;
  };
  bool pc_strategy_given = false;
  // The machine flags belong to --analyse wherever they stand when it is given.
  bool analysing = false;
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
  if (f.command != C::kNone && f.command != C::kAnalyse && pc_strategy_given)
    UsageError("flag --pc-strategy is for playing, not for the advisor's commands");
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

void WireAdvisor(Game& game, const AdvisorFlags& flags) {
  if (!flags.pc_optimal) return;
  game.SetPcMoves(OptimalPcMoves(std::make_shared<const ValueTable>(LoadOrSolve(Rules::kGame))));
}

}  // namespace pentoro
