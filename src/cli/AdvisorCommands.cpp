// The advisor's flags, its commands --optimum and --advise (--analyse is in Analyse.cpp), and
// its view of a game: the decision at hand, the hints and the computer's optimal moves.
#include "cli/AdvisorCommands.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "advisor/TableCache.h"
#include "cli/Analyse.h"
#include "cli/CommandLine.h"
#include "platform/HintFeed.h"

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

std::string Trimmed(const std::string& name) {
  const auto end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

double Rounded(double v) { return std::round(v * 10000) / 10000; }

// The number `v` of the dump's member `key` as the member's type T. A value beyond T's range
// (a die of 1e300) is no state of the game, and converting it would be undefined.
template <typename T>
T MemberValue(double v, const char* key) {
  if (!(v >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
        v <= static_cast<double>(std::numeric_limits<T>::max()))) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.17g", v);
    throw std::runtime_error(std::string(key) + " " + shown + " is out of range");
  }
  return static_cast<T>(v);
}

// The members of a state dump that the advisor reads, copied into a game state.
bool StateFromDump(const std::string& text, GameState& s, std::string& why) {
  try {
    const nlohmann::json j = nlohmann::json::parse(text);
    auto number = [&](const char* key) {
      return MemberValue<single>(j.at(key).get<double>(), key);
    };
    auto texts = [&](const char* key, auto& out) {
      const auto& a = j.at(key);
      if (!a.is_array() || a.size() != out.size()) throw std::runtime_error(std::string(key));
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = a[i].get<std::string>();
    };
    auto numbers = [&](const char* key, auto& out) {
      const auto& a = j.at(key);
      if (!a.is_array() || a.size() != out.size()) throw std::runtime_error(std::string(key));
      for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = MemberValue<std::remove_reference_t<decltype(out[i])>>(a[i].get<double>(), key);
    };
    const auto& card = j.at("ScoreCard");
    if (!card.is_array() || card.size() != s.ScoreCard.size())
      throw std::runtime_error("ScoreCard");
    for (std::size_t p = 0; p < s.ScoreCard.size(); ++p) {
      if (!card[p].is_array() || card[p].size() != s.ScoreCard[p].size())
        throw std::runtime_error("ScoreCard");
      for (std::size_t r = 0; r < s.ScoreCard[p].size(); ++r)
        s.ScoreCard[p][r] = card[p][r].get<std::string>();
    }
    texts("TurnCard", s.TurnCard);
    numbers("DieValue", s.DieValue);
    numbers("ShownValue", s.ShownValue);
    numbers("UndoDice", s.UndoDice);
    numbers("DiscardMark", s.DiscardMark);
    s.PlayerCount = number("PlayerCount");
    s.CurrentPlayer = number("CurrentPlayer");
    s.RollCount = number("RollCount");
    s.UndoStage = number("UndoStage");
    s.RollAllFlag = number("RollAllFlag");
    s.WaitingNext = number("WaitingNext");
    s.CodeKey = j.at("CodeKey").get<std::string>();
    return true;
  } catch (const std::exception& e) {
    why = std::string("not a state dump of the game (") + e.what() + ")";
    return false;
  }
}

// The card row a score code names, or 0.
int CodeRow(const std::string& key) {
  if (key.size() != 1) return 0;
  const int box = CodeBox(key[0]);
  return box < 0 ? 0 : box + 1;
}

int Optimum(const AdvisorFlags& f) {
  const Rules rules = f.standard_rules ? Rules::kStandard
                      : f.no_undo      ? Rules::kGameNoUndo
                                       : Rules::kGame;
  std::string note;
  const ValueTable table = LoadOrSolve(rules, &note);
  if (note.find("not saved") != std::string::npos)
    std::fprintf(stderr, "pentoro: %s\n", note.c_str());
  std::printf("%.4f\n", table.Optimum());
  return 0;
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
  const std::string player = Trimmed(s.ScoreCard[static_cast<std::size_t>(s.CurrentPlayer)][0]);
  const ValueTable table = LoadOrSolve(Rules::kGame);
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
      if (o.kind == Option::Kind::kScore) j["box"] = std::string(1, BoxCode(o.box));
      j["value"] = Rounded(o.value);
      out["options"].push_back(j);
    }
    std::printf("%s\n", out.dump().c_str());
    return 0;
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
  for (std::size_t i = 0; i < options.size() && i < 5; ++i)
    std::printf("  %s: %.2f\n", options[i].action.c_str(), options[i].value);
  return 0;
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
         "  --advise STATE.json [--json]\n"
         "                        the best options at the decision of a --dump-state file\n"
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
      return 0;
  }
}

namespace {

// A count of the state as a whole number, or -1 where it is none the game holds (too large
// to convert, or not whole).
int Count(single v) {
  if (!(v > -1e6f && v < 1e6f)) return -1;
  const int whole = static_cast<int>(v);
  return static_cast<single>(whole) == v ? whole : -1;
}

}  // namespace

std::optional<TurnPosition> TurnFromState(const GameState& s, std::string& why,
                                          bool score_written) {
  const int players = Count(s.PlayerCount);
  const int current = Count(s.CurrentPlayer);
  if (players < 1 || players > 6 || current < 1 || current > players ||
      s.ScoreCard[static_cast<std::size_t>(current)][0].empty()) {
    why = "no turn is being played (PlayerCount " + std::to_string(players) + ", CurrentPlayer " +
          std::to_string(current) + ")";
    return std::nullopt;
  }
  CardView view;
  view.player = s.ScoreCard[static_cast<std::size_t>(current)][0];
  for (std::size_t r = 1; r <= 14; ++r) view.rows[r] = s.TurnCard[r];
  if (s.WaitingNext == 1 || score_written) {
    if (const int row = CodeRow(s.CodeKey)) view.rows[static_cast<std::size_t>(row)] = "     ";
  }
  for (std::size_t i = 1; i <= 5; ++i)
    view.dice[i] = s.DiscardMark[i] == 1 ? s.ShownValue[i] : s.DieValue[i];
  view.roll_count = Count(s.RollCount);
  if (s.RollCount > 1 && s.UndoStage == 0 && s.RollAllFlag == 1) {
    std::array<int, 6> back{};
    for (std::size_t i = 1; i <= 5; ++i) back[i] = s.UndoDice[i];
    view.undo_dice = back;
  }
  return ReadCard(view, why);
}

std::string HintText(const ValueTable& table, const GameState& s) {
  std::string why;
  const std::optional<TurnPosition> turn = TurnFromState(s, why);
  if (!turn) return {};
  const std::vector<Option> options = Advise(table, *turn);
  if (options.empty()) return {};
  char value[32];
  std::snprintf(value, sizeof value, "%.2f", options.front().value);
  return options.front().action + ": " + value;
}

std::function<std::string()> HintSource(const Game& game) {
  struct Hints {
    std::future<ValueTable> loading;
    std::optional<ValueTable> table;
    std::string key, text;
  };
  auto hints = std::make_shared<Hints>();
  return [hints, &game]() -> std::string {
    if (!hints->table) {
      if (!hints->loading.valid())
        hints->loading = std::async(std::launch::async, [] { return LoadOrSolve(Rules::kGame); });
      if (hints->loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return kHintSolving;
      hints->table = hints->loading.get();
    }
    const GameState& s = game.State();
    const auto player = static_cast<std::size_t>(s.CurrentPlayer);
    if (s.PcPlaying == 1 || s.WaitingNext == 1 || player < 1 || player >= s.ScoreCard.size() ||
        s.ScoreCard[player][0] == PcName)
      return "";
    // The hint changes only with what the decision depends on.
    std::string key = std::to_string(player) + "|" + std::to_string(s.RollCount) + "|" +
                      std::to_string(s.UndoStage) + "|" + std::to_string(s.RollAllFlag) + "|";
    for (std::size_t r = 1; r <= 14; ++r) key += s.TurnCard[r] + "|";
    for (std::size_t i = 1; i <= 5; ++i)
      key += std::to_string(s.DiscardMark[i] == 1 ? s.ShownValue[i] : s.DieValue[i]) +
             std::to_string(s.UndoDice[i]);
    if (key != hints->key) {
      hints->key = key;
      hints->text = HintText(*hints->table, s);
    }
    return hints->text;
  };
}

std::function<TurnMove(const GameState&)> OptimalPcMoves(std::shared_ptr<const ValueTable> table) {
  return [table](const GameState& s) {
    TurnMove move;
    std::string why;
    const std::optional<TurnPosition> turn = TurnFromState(s, why);
    std::vector<Option> options;
    if (turn) options = Advise(*table, *turn);
    if (options.empty()) {
      // No position the advisor knows (never in a game): the first free box.
      move.kind = TurnMove::Kind::kScore;
      move.row = 13;
      for (int row = 1; row <= 13; ++row)
        if (s.TurnCard[static_cast<std::size_t>(row)] == "     ") {
          move.row = row;
          break;
        }
      return move;
    }
    const Option& best = options.front();
    move.kind = best.kind == Option::Kind::kRoll    ? TurnMove::Kind::kRoll
                : best.kind == Option::Kind::kScore ? TurnMove::Kind::kScore
                                                    : TurnMove::Kind::kUndo;
    move.throw_dice = best.throw_dice;
    move.row = best.box + 1;
    return move;
  };
}

}  // namespace pentoro
