// The advisor's commands where the program has none: the web page has no command line for
// --optimum, --advise, --analyse and --pc-strategy. This stands in for AdvisorCommands.cpp and
// Analyse.cpp there, whose JSON and file handling would double the page's module for nothing
// it offers; the page's hints come from its own advisor module.
#include "cli/AdvisorCommands.h"

#include "platform/machine/ExitStatus.h"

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

}  // namespace pentoro
