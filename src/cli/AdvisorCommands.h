// The advisor's flags and commands: --optimum, --advise, --analyse, --pc-strategy. They are
// taken out of the command line before the game's own flags are read, so that the two sets
// stay apart.
#pragma once

#include <optional>
#include <string>

#include "game/Game.h"

namespace pentoro {

struct AdvisorFlags {
  enum class Command { kNone, kOptimum, kAdvise, kAnalyse } command = Command::kNone;
  std::string file;  // --advise STATE.json, --analyse FILE
  bool standard_rules = false, no_undo = false, json = false;
  bool hint = false;        // --hint: --advise prints the line F12 shows
  bool pc_optimal = false;  // --pc-strategy optimal
  // The machine a recording was made on (--analyse): --adapter cga, --no-mouse.
  bool cga = false, no_mouse = false;
  std::string html;  // --analyse FILE --html REPORT.html
};

// Removes the advisor's flags from argv (argc shrinks) and returns them; a bad use of one is a
// usage error (status 2).
AdvisorFlags TakeAdvisorFlags(int& argc, char** argv);

// The whole of the command's input file (flags.file: a regular file of at most 16 MiB), or
// nothing after saying why on standard error ("pentoro: --COMMAND: cannot read 'FILE' (...)").
std::optional<std::string> ReadCommandFile(const AdvisorFlags& flags, const char* command);

// The advisor's lines of --help.
const char* AdvisorUsage();

// Runs --optimum, --advise or --analyse and returns the exit status.
int RunAdvisorCommand(const AdvisorFlags& flags);

// The advisor's part in a game the program plays: the computer's moves by the advisor with
// --pc-strategy optimal, else nothing.
void WireAdvisor(Game& game, const AdvisorFlags& flags);

}  // namespace pentoro
