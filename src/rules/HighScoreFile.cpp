// LoadHighScores, ReadHighScores and WriteHighScores: the high-score file "pentoro.cnf".
#include "game/Game.h"

namespace pentoro {

// The file holds 20 records of 40 bytes, each a table entry (30 bytes) and its tail (10 bytes).
// All 20 are read; records 1 to 19 are written, record 20 never.

void Game::LoadHighScores() {
  auto file = pc_.OpenRecordFile(kHighScoreFile, 40, 20);
  ReadHighScores(*file);
  file->Close();
}

void Game::ReadHighScores(const RecordFile& file) {
  for (s_.RecordNumber = 1; s_.RecordNumber <= 20; s_.RecordNumber = s_.RecordNumber + 1) {
    const auto n = static_cast<std::size_t>(s_.RecordNumber);
    s_.RecordBuffer = file.Get(static_cast<int>(n));
    s_.RecordText = s_.RecordBuffer;
    s_.HighScoreName[n] = s_.RecordText.substr(0, 30);
    s_.HighScoreTail[n] = s_.RecordText.substr(30, 10);
  }
  read_names_ = s_.HighScoreName;
  read_tails_ = s_.HighScoreTail;
}

void Game::WriteHighScores(RecordFile& file) {
  for (int n = 1; n <= 19; ++n) {
    const auto i = static_cast<std::size_t>(n);
    file.Put(n, PadRight(s_.HighScoreName[i] + s_.HighScoreTail[i], 40));
  }
  // The game goes on without the file: the tables stay in memory for this run, and the games
  // not written are kept to be entered again at the next update.
  const bool saved = file.Close();
  if (saved) {
    unsaved_games_.clear();
    read_names_ = s_.HighScoreName;
    read_tails_ = s_.HighScoreTail;
  }
  unsaved_refused_ = !saved && file.Refused();
  const std::string problem = saved ? "" : file.Error();
  if (!problem.empty() && problem != write_problem_) {
    pc_.ReportProblem(
        "pentoro: " + problem +
        (unsaved_refused_ ? "" : "; the results are kept and saved with the next game"));
  }
  write_problem_ = problem;
}

void Game::ReportUnsavedGames() {
  if (unsaved_games_.empty() || unsaved_refused_) return;
  const std::size_t count = unsaved_games_.size();
  pc_.ReportProblem("pentoro: " + std::to_string(count) + (count == 1 ? " game" : " games") +
                    " not saved: " + write_problem_);
}

}  // namespace pentoro
