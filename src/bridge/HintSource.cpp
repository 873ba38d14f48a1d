// The program's hints: the advisor's table in this process, loaded or solved on first use.
#include "bridge/HintSource.h"

#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include "advisor/TableCache.h"
#include "bridge/AdvisorView.h"
#include "bridge/HintPoint.h"
#include "platform/machine/Backend.h"

namespace pentoro {

using namespace advisor;

std::function<std::string()> HintSource(const Game& game) {
  struct Hints {
    std::future<ValueTable> loading;
    std::optional<ValueTable> table;
    std::string key, text;
  };
  auto hints = std::make_shared<Hints>();
  return [hints, &game]() -> std::string {
    if (!hints->table && !hints->loading.valid()) {
      // A table in the cache loads in a millisecond: the first hint comes at once. Only a
      // table to be solved is left to the background.
      std::string why;
      hints->table = LoadTable(DefaultCachePath(Rules::kGame), Rules::kGame, why);
      if (!hints->table)
        hints->loading = std::async(std::launch::async, [] { return LoadOrSolve(Rules::kGame); });
    }
    if (!hints->table) {
      if (hints->loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return kHintSolving;
      hints->table = hints->loading.get();
    }
    const GameState& s = game.State();
    std::string key = HintPoint(s);
    if (key.empty()) return "";
    if (key != hints->key) {
      hints->key = key;
      hints->text = HintText(*hints->table, s);
    }
    return hints->text;
  };
}

}  // namespace pentoro
