// The page has no command line for the advisor's commands (--optimum, --advise, --analyse,
// --pc-strategy) and no hint line yet: these stand in for cli/AdvisorCommands.cpp and
// cli/Analyse.cpp, whose JSON and file handling would double the module's size for nothing the
// page offers. The game is then exactly the one of the other front ends without the advisor.
#include "cli/AdvisorCommands.h"

namespace pentoro {

AdvisorFlags TakeAdvisorFlags(int& argc, char** argv) {
  (void)argc, (void)argv;
  return {};
}

const char* AdvisorUsage() { return ""; }

int RunAdvisorCommand(const AdvisorFlags& flags) {
  (void)flags;
  return 2;
}

std::function<TurnMove(const GameState&)> OptimalPcMoves(
    std::shared_ptr<const advisor::ValueTable> table) {
  (void)table;
  return {};
}

std::function<std::string()> HintSource(const Game& game) {
  (void)game;
  return [] { return std::string(); };
}

}  // namespace pentoro
