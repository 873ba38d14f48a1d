// DrawHighScoreList and ShowNewHigh: the high-score list at the end of a game.
#include <algorithm>
#include <cmath>

#include "game/Game.h"

namespace pentoro {

void Game::DrawHighScoreList() {
  pc_.Cls();
  Box(1, 1, 639, 319, s_.FillDark);
  Box(28, 109, 317, 242, s_.FillGreen);
  Box(331, 109, 620, 242, s_.FillGreen);
  Box(33, 112, 312, 238, s_.FillBlack);
  Box(336, 112, 615, 238, s_.FillBlack);
  Box(25, 80, 623, 101, s_.FillWhite);
  Box(228, 40, 394, 57, s_.FillCyan);
  SetTextColor(11);
  PrintAt(4, 30, "Play again (Y or N)?");
  SetTextColor(15);
  PrintAt(7, 5, "     Games    Player   Average     ");
  PrintAt(7, 43, "         HIGH SCORE LIST           ");
  SetTextColor(2);
  // Only nine lines of each table fit; the tenth best game is kept but not shown.
  for (std::size_t k = 1; k <= 9; ++k) {
    const int row = static_cast<int>(k) + 8;
    text& average = s_.HighScoreTail[k];
    if (average.size() < 8) average = PadRight(average, 10);
    PrintAt(row, 5, s_.HighScoreName[k + 10].substr(0, 20) + "     " + average);
    const bool is_new = s_.HighScoreNew[k] == 1;
    if (is_new) SetTextColor(15);
    PrintAt(row, 43, NumberText(static_cast<double>(k)) + " ");
    PrintAt(row, 47, s_.HighScoreName[k] + " ");
    if (is_new) {
      SetTextColor(s_.ListTextColor);
      s_.HighScoreNew[k] = 0;
    }
  }
}

void Game::ShowNewHigh() {
  Box(244, 278, 378, 295, s_.FillCyan);
  s_.TrimmedName = TrimRight(s_.WinnerName);
  const double length = static_cast<double>(s_.TrimmedName.size());
  const auto pad = static_cast<std::size_t>(std::max(0.0, std::nearbyint(8 - (length + 9) / 2)));
  const text line = PadRight(text(pad, ' ') + "New High " + s_.TrimmedName, 16);
  // Seven flashes, each with a tone a step lower: 1568 Hz down to 978 Hz.
  for (single freq = 1568; freq > 880; freq -= 98.29f) {
    SetTextColor(11);
    PrintAt(21, 32, line);
    Pause(0.2);
    SetTextColor(4);
    PrintAt(21, 32, line);
    Pause(0.2);
    if (s_.SoundOn == 1) pc_.Sound(std::nearbyint(freq), 9);
  }
  SetTextColor(11);
  PrintAt(21, 32, line);
}

}  // namespace pentoro
