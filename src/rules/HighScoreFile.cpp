// LoadHighScores, ReadHighScores and WriteHighScores: the high-score file "pentoro.cnf".
#include "game/Game.h"

namespace pentoro {

// The file holds 20 records of 40 bytes, each a table entry (30 bytes) and its tail (10 bytes).
// All 20 are read; records 1 to 19 are written, record 20 never.

void Game::LoadHighScores() {
  auto file = pc_.OpenRecordFile(kHighScoreFile, 40, 20);
  ReadHighScores(*file);
  file->Close();
  tables_unsaved_ = false;
}

void Game::ReadHighScores(const RecordFile& file) {
  for (s_.RecordNumber = 1; s_.RecordNumber <= 20; s_.RecordNumber = s_.RecordNumber + 1) {
    const auto n = static_cast<std::size_t>(s_.RecordNumber);
    s_.RecordBuffer = file.Get(static_cast<int>(n));
    s_.RecordText = s_.RecordBuffer;
    s_.HighScoreName[n] = s_.RecordText.substr(0, 30);
    s_.HighScoreTail[n] = s_.RecordText.substr(30, 10);
  }
}

void Game::WriteHighScores(RecordFile& file) {
  for (int n = 1; n <= 19; ++n) {
    const auto i = static_cast<std::size_t>(n);
    file.Put(n, PadRight(s_.HighScoreName[i] + s_.HighScoreTail[i], 40));
  }
  // The game goes on without the file: the tables stay in memory for this run.
  tables_unsaved_ = !file.Close();
  const std::string problem = tables_unsaved_ ? file.Error() : "";
  if (!problem.empty() && problem != write_problem_) pc_.ReportProblem("pentoro: " + problem);
  write_problem_ = problem;
}

}  // namespace pentoro
