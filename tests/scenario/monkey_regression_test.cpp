// Cases the random play once failed on, kept in tests/data/monkey (NAME.script, NAME.flags and
// NAME.cnf when there was a high-score file; NAME+1.script ... for games run beside it in the
// same directory): each must now run clean. games-side-by-side is three whole games ending
// together in one directory with an empty high-score file; before the file was locked for its
// update, such runs often lost one of the games.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Monkey.h"

namespace {

namespace fs = std::filesystem;

TEST(MonkeyRegression, KeptCasesRunClean) {
  const fs::path dir = fs::path(PENTORO_TEST_DATA) / "monkey";
  std::vector<fs::path> scripts;
  if (fs::is_directory(dir))
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".script" &&
          e.path().stem().string().find('+') == std::string::npos)
        scripts.push_back(e.path());
  std::sort(scripts.begin(), scripts.end());
  if (scripts.empty()) GTEST_SKIP() << "no kept cases in " << dir;
  for (const fs::path& script : scripts) {
    const monkey::Case c = monkey::Load(script);
    monkey::RunOptions options;
    options.check_games_kept = true;
    const monkey::RunResult run = monkey::Run(PENTORO_BINARY, c, options);
    for (const std::string& fault : monkey::Check(c, run, options))
      ADD_FAILURE() << c.name << ": " << fault;
  }
}

}  // namespace
