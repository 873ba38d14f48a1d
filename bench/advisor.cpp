// The advisor's costs: the whole value table solved on one core and on all, its size, loading
// it from the cache file, and single queries (every option of a decision point). Each figure
// is the best of a few runs; the machine's load average is printed beside them, since other
// work on the machine slows the solve down.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "advisor/Advice.h"
#include "advisor/TableCache.h"

using namespace pentoro::advisor;

namespace {

template <typename F>
double BestSeconds(int runs, F&& f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one.empty() ? "?" : one;
}

const char* Name(Rules r) {
  return r == Rules::kGame ? "game" : r == Rules::kGameNoUndo ? "game, no undo" : "standard";
}

}  // namespace

int main() {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::printf("advisor: %u cores, load average %s\n", cores, LoadAverage().c_str());
  ValueTable table(Rules::kGame);
  for (const Rules rules : {Rules::kGame, Rules::kGameNoUndo, Rules::kStandard}) {
    double optimum = 0;
    const double one = BestSeconds(2, [&] { optimum = Solve(rules, 1).Optimum(); });
    const double all = BestSeconds(3, [&] { table = Solve(rules, 0); });
    std::printf("advisor: solve (%s rules): %.3f s on one core, %.3f s on %u; optimum %.4f\n",
                Name(rules), one, all, cores, optimum);
  }
  table = Solve(Rules::kGame, 0);
  std::printf("advisor: table of %zu reachable positions, %.2f MB as floats\n", table.Size(),
              table.Size() * sizeof(float) / 1048576.0);

  const std::string path =
      (std::filesystem::temp_directory_path() / "pentoro-bench-advisor.table").string();
  std::string error;
  if (!SaveTable(table, path, error)) {
    std::printf("advisor: cannot write %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  const double load = BestSeconds(20, [&] {
    std::string why;
    if (!LoadTable(path, Rules::kGame, why)) std::printf("advisor: load failed: %s\n", why.c_str());
  });
  std::filesystem::remove(path);
  std::printf("advisor: load from the cache file: %.2f ms (best of 20, warm file cache)\n",
              load * 1000);

  // Queries at decision points spread over the game: every 5000th reachable position, after a
  // first roll of 6 6 6 6 5 and after a full re-roll that can be taken back.
  std::vector<TurnPosition> turns;
  const std::vector<Position> all = table.Positions();
  for (std::size_t i = 0; i < all.size(); i += 5000) {
    if (all[i].UsedCount() == kBoxCount) continue;
    TurnPosition t;
    t.position = all[i];
    t.faces = {6, 6, 6, 6, 5};
    t.rolls_made = 1;
    turns.push_back(t);
    t.rolls_made = 2;
    t.undo_faces = std::array<int, 5>{1, 2, 3, 4, 6};
    turns.push_back(t);
  }
  double worst = 0, total = 0;
  for (const TurnPosition& t : turns) {
    const double s = BestSeconds(3, [&] {
      if (Advise(table, t).empty()) std::printf("advisor: no options\n");
    });
    worst = std::max(worst, s);
    total += s;
  }
  std::printf(
      "advisor: one query (every option of a decision): %.3f ms mean, %.3f ms worst of %zu\n",
      total / turns.size() * 1000, worst * 1000, turns.size());
  return 0;
}
