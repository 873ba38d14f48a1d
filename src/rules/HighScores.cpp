#include "game/Game.h"

namespace pentoro {

void Game::LoadHighScores() {
  auto file = pc_.OpenRecordFile("pentoro.cnf", 40);
  for (s_.RecordNumber = 1; s_.RecordNumber <= 20; s_.RecordNumber = s_.RecordNumber + 1) {
    const auto n = static_cast<std::size_t>(s_.RecordNumber);
    s_.RecordBuffer = file->Get(static_cast<int>(n));
    s_.RecordText = s_.RecordBuffer;
    s_.HighScoreName[n] = s_.RecordText.substr(0, 30);
    s_.HighScoreTail[n] = s_.RecordText.substr(30, 10);
  }
  file->Close();
}

void Game::UpdateHighScores() {}

void Game::ShowNewHigh() {}

}  // namespace pentoro
