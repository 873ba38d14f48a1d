// The page has no command line for the advisor's commands (--optimum, --advise, --analyse,
// --pc-strategy): these stand in for cli/AdvisorCommands.cpp and cli/Analyse.cpp, whose JSON
// and file handling would double the module's size for nothing the page offers. The hints
// (F12) come from the page's advisor module, which the page loads only when they are first
// asked for: this module holds no advisor code, and asks the page for the hint of the game's
// state dump wherever the program would show one.
#include "cli/AdvisorCommands.h"

#include <memory>

#include "cli/HintPoint.h"
#include "platform/machine/ExitStatus.h"
#include "platform/realtime/HintFeed.h"
#include "platform/web/Page.h"

namespace pentoro {

AdvisorFlags TakeAdvisorFlags(int& argc, char** argv) {
  (void)argc, (void)argv;
  return {};
}

const char* AdvisorUsage() { return ""; }

int RunAdvisorCommand(const AdvisorFlags& flags) {
  (void)flags;
  return kUsageError;
}

void WireAdvisor(Game& game, const AdvisorFlags& flags) { (void)game, (void)flags; }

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
