// The page's hints (F12): they come from the page's advisor module, which the page loads only
// when they are first asked for. This module holds no advisor code, and asks the page for the
// hint of the game's state dump wherever the program would show one.
#include <memory>

#include "bridge/HintPoint.h"
#include "bridge/HintSource.h"
#include "platform/machine/Backend.h"
#include "platform/web/Page.h"

namespace pentoro {

std::function<std::string()> HintSource(const Game& game) {
  struct Hints {
    std::string key, text;
  };
  auto hints = std::make_shared<Hints>();
  return [hints, &game]() -> std::string {
    // As in the program: the advisor's table first, whatever the game is doing.
    switch (page::AdvisorState()) {
      case page::Advisor::kLoading:
        return kHintSolving;
      case page::Advisor::kFailed:
        return kHintUnavailable;
      case page::Advisor::kReady:
        break;
    }
    const GameState& s = game.State();
    std::string key = HintPoint(s);
    if (key.empty()) return "";
    if (key != hints->key) {
      hints->key = key;
      hints->text = page::AdvisorHint(game.DumpState());
    }
    return hints->text;
  };
}

}  // namespace pentoro
