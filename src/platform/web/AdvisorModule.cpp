// The web page's advisor: a module of its own, beside the game's, which the page loads only
// when hints are first asked for. The page's script calls it twice over: in a worker, to
// solve the table and write it as a table file (the page keeps the file's bytes in the
// browser's storage), and on the page, to load such a file and answer the hint of a state dump
// as the program would.
#include <emscripten.h>

#include <optional>
#include <string>

#include "advisor/TableCache.h"
#include "bridge/AdvisorView.h"

namespace {

std::optional<pentoro::advisor::ValueTable>& Table() {
  static std::optional<pentoro::advisor::ValueTable> table;
  return table;
}

}  // namespace

// Solves the table of the game's rules (the module has one thread) and writes it to `path`,
// in the table file's format; 1 when written.
extern "C" EMSCRIPTEN_KEEPALIVE int pentoro_advisor_solve(const char* path) {
  using namespace pentoro::advisor;
  const ValueTable table = Solve(Rules::kGame, 1);
  std::string error;
  return SaveTable(table, path, error) ? 1 : 0;
}

// Loads the table file at `path`; 1 when it is a whole table of the game's rules (its header
// and checksum are checked), else 0 and the module has no table.
extern "C" EMSCRIPTEN_KEEPALIVE int pentoro_advisor_load(const char* path) {
  using namespace pentoro::advisor;
  std::string why;
  Table() = LoadTable(path, Rules::kGame, why);
  return Table() ? 1 : 0;
}

// The hint for a state dump of the game (--dump-state's JSON), "" where there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pentoro_advisor_hint(const char* dump) {
  static std::string text;
  text = Table() ? pentoro::HintTextOfDump(*Table(), dump) : std::string();
  return text.c_str();
}
