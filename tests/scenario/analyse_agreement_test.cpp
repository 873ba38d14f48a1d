// --analyse against --advise: games of random moves are played headless with a state dump at
// every decision; the analysis of their recording must give each decision the value that
// --advise gives the same move on that dump. PENTORO_ANALYSE_GAMES games are played (a few in
// the scenario tests, hundreds in the long ones).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "Harness.h"

#ifndef PENTORO_ANALYSE_GAMES
#define PENTORO_ANALYSE_GAMES 3
#endif

namespace {

struct Decision {
  enum class Kind { kRoll, kUndo, kScore } kind = Kind::kRoll;
  std::vector<int> thrown;  // kRoll: the dice thrown
  bool all_marked = false;  // kRoll: all five thrown by marking them (no way back)
  char box = 0;             // kScore: the box's key
  std::string dump;         // the state dump taken as the player decided
};

struct RandomGame {
  std::string keys;
  std::vector<Decision> decisions;
};

// One player's game of random legal moves, with the dice given: re-rolls of some dice or of
// all five, full re-rolls taken back, and scores in random free boxes (never one the joker
// refuses).
RandomGame MakeGame(unsigned seed) {
  std::mt19937 rng(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  RandomGame g;
  g.keys = "1Ann<Enter>n";
  std::string open = "123456TFHSLPC";
  int pentoro = -1;  // the Pentoro row: empty, 0 or 50
  auto decide = [&](Decision d) {
    d.dump = "d" + std::to_string(g.decisions.size()) + ".json";
    g.keys += "<wait 0.5><state " + d.dump + ">";
    g.decisions.push_back(d);
  };
  auto five_alike = [](const std::array<int, 5>& f) {
    return std::all_of(f.begin(), f.end(), [&](int x) { return x == f[0]; });
  };
  auto roll = [&](std::array<int, 5>& faces, const std::vector<int>& dice) {
    std::string token = "<dice";
    for (const int d : dice) {
      faces[static_cast<std::size_t>(d - 1)] = uniform(1, 6);
      token += " " + std::to_string(faces[static_cast<std::size_t>(d - 1)]);
    }
    g.keys += token + ">R";
    if (five_alike(faces)) g.keys += "<wait 6>";  // the banner
  };
  const std::vector<int> all = {1, 2, 3, 4, 5};
  for (int round = 0; round < 13; ++round) {
    std::array<int, 5> faces{};
    roll(faces, all);
    for (int rolls = 1; rolls < 3 && uniform(0, 9) < 6; ++rolls) {
      if (uniform(0, 3) == 0) {
        const std::array<int, 5> before = faces;
        decide({Decision::Kind::kRoll, all, false, 0, ""});
        roll(faces, all);
        if (uniform(0, 2) == 0) {
          decide({Decision::Kind::kUndo, {}, false, 0, ""});
          g.keys += "U";
          faces = before;
          break;
        }
      } else {
        std::vector<int> thrown;
        for (int d = 1; d <= 5; ++d)
          if (uniform(0, 1)) thrown.push_back(d);
        if (thrown.empty()) thrown = {uniform(1, 5)};
        for (const int d : thrown) g.keys += static_cast<char>('0' + d);
        decide({Decision::Kind::kRoll, thrown, thrown.size() == 5, 0, ""});
        roll(faces, thrown);
      }
    }
    const bool five = five_alike(faces);
    const bool joker =
        five && pentoro == 50 && open.find(static_cast<char>('0' + faces[0])) != std::string::npos;
    std::string legal;
    for (const char box : open)
      if (!joker || std::string("TFHSL").find(box) == std::string::npos) legal += box;
    const char box =
        legal[static_cast<std::size_t>(uniform(0, static_cast<int>(legal.size()) - 1))];
    g.keys += std::string("S") + box;
    decide({Decision::Kind::kScore, {}, false, box, ""});
    g.keys += "N";
    if (box == 'P') pentoro = five ? 50 : 0;
    open.erase(open.find(box), 1);
  }
  return g;
}

std::string Run(const std::string& dir, const std::string& args) {
  const std::string command =
      "cd '" + dir + "' && '" PENTORO_BINARY "' " + args + " > out.txt 2> err.txt";
  const int raw = std::system(command.c_str());
  const std::string out = scenario::ReadFile(dir + "/out.txt");
  if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0)
    return "status " + std::to_string(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1) + ": " +
           scenario::ReadFile(dir + "/err.txt");
  return "ok:" + out;
}

// The move and its value of each line of the analysis: "Ann, POSITION: MOVE (VALUE)...".
std::vector<std::pair<std::string, double>> AnalysedMoves(const std::string& out) {
  std::vector<std::pair<std::string, double>> moves;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Ann, round ", 0) != 0) continue;
    const std::size_t start = line.find("left): ") + 7;
    std::size_t end = line.find("; best ");
    if (end == std::string::npos) end = line.rfind(", the best");
    const std::string move = line.substr(start, end - start);
    const std::size_t open = move.rfind(" (");
    moves.emplace_back(move.substr(0, open), std::stod(move.substr(open + 2)));
  }
  return moves;
}

// Plays game `seed`, analyses it and checks each decision against --advise; the faults found.
std::vector<std::string> CheckGame(unsigned seed) {
  std::vector<std::string> faults;
  auto fault = [&](const std::string& what) {
    faults.push_back("game " + std::to_string(seed) + ": " + what);
  };
  const RandomGame game = MakeGame(seed);
  const scenario::Result played = scenario::RunPentoro(game.keys, {"--record", "game.rec"});
  if (played.status != 0) {
    fault("played with status " + std::to_string(played.status) + ": " + played.stderr_text);
    return faults;
  }
  const std::string dir = played.dir.string();
  const std::string analysed = Run(dir, "--analyse game.rec");
  if (analysed.rfind("ok:", 0) != 0) {
    fault("--analyse " + analysed);
    return faults;
  }
  const auto moves = AnalysedMoves(analysed.substr(3));
  if (moves.size() != game.decisions.size()) {
    fault(std::to_string(moves.size()) + " decisions analysed of " +
          std::to_string(game.decisions.size()) + "\n" + analysed);
    return faults;
  }
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Decision& d = game.decisions[i];
    const std::string advised = Run(dir, "--advise " + d.dump + " --json");
    if (advised.rfind("ok:", 0) != 0) {
      fault(d.dump + ": --advise " + advised);
      continue;
    }
    const nlohmann::json j = nlohmann::json::parse(advised.substr(3));
    // The options list one throw of each set of faces kept: the move made is the one that
    // keeps what the player kept.
    const nlohmann::json dump = nlohmann::json::parse(scenario::ReadFile(dir + "/" + d.dump));
    auto kept = [&](const std::vector<int>& thrown) {
      std::multiset<int> faces;
      for (int die = 1; die <= 5; ++die)
        if (std::find(thrown.begin(), thrown.end(), die) == thrown.end())
          faces.insert(
              dump[dump["DiscardMark"][die] == 1 ? "ShownValue" : "DieValue"][die].get<int>());
      return faces;
    };
    // All five marked is listed apart only where it is worth less than the throw of all five
    // with none marked.
    const nlohmann::json* taken = nullptr;
    for (const bool all_marked : {d.all_marked, false})
      for (const auto& o : j["options"]) {
        const std::string kind = o["kind"];
        if (!taken && ((d.kind == Decision::Kind::kRoll && kind == "roll" &&
                        o.value("all_marked", false) == all_marked &&
                        kept(o["throw"].get<std::vector<int>>()) == kept(d.thrown)) ||
                       (d.kind == Decision::Kind::kUndo && kind == "undo") ||
                       (d.kind == Decision::Kind::kScore && kind == "score" &&
                        o["box"] == std::string(1, d.box))))
          taken = &o;
      }
    if (!taken) {
      fault(d.dump + ": no option of --advise is the move made: " + j.dump());
      continue;
    }
    const std::string action = (*taken)["action"];
    const double value = (*taken)["value"];
    if (moves[i].first != action || std::abs(moves[i].second - value) > 0.0051)
      fault(d.dump + ": --analyse says " + moves[i].first + " (" + std::to_string(moves[i].second) +
            "), --advise " + action + " (" + std::to_string(value) + ")");
  }
  return faults;
}

TEST(AnalyseAgreement, EveryDecisionOfRandomGames) {
  ::setenv("XDG_CACHE_HOME", PENTORO_ADVISOR_CACHE, 1);
  const unsigned games = PENTORO_ANALYSE_GAMES;
  const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
  std::mutex mutex;
  std::vector<std::string> faults;
  unsigned next = 0;
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (;;) {
        unsigned seed;
        {
          const std::lock_guard<std::mutex> lock(mutex);
          if (next == games) return;
          seed = next++;
        }
        std::vector<std::string> found = CheckGame(seed + 1);
        const std::lock_guard<std::mutex> lock(mutex);
        faults.insert(faults.end(), found.begin(), found.end());
      }
    });
  for (std::thread& t : pool) t.join();
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace
