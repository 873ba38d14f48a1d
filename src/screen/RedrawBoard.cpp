// RedrawBoard: the board drawn again after the shell, in the colour mode.
#include "game/Game.h"

namespace pentoro {

// The board again from the game state, in colour mode after the shell, composed on page 0
// while page 1 is shown. The round box and the prompt area are not drawn here: the shell puts
// back the images it saved of them.
void Game::RedrawBoard() {
  const single sound = s_.SoundOn;
  s_.Redrawing = 1;
  s_.SoundOn = 0;  // a redraw never clicks
  DrawBoardPanels();
  DrawTitlePanel();
  const single players = s_.PlayerCount;
  s_.PlayerCount = 0;  // the card with its labels
  SetTextColor(15);
  // A cell written shorter than five characters is padded, so that every value prints over
  // its whole field.
  for (int row = card::Aces; row <= card::LastRow; ++row) {
    text& cell = s_.TurnCard[static_cast<std::size_t>(row)];
    if (cell.size() < 5) cell = PadRight(cell, 5);
  }
  DrawCardValues();
  s_.PlayerCount = players;
  // The start-up sixes during setup and the dice of a turn under way; none while the game
  // waits for Next. Dice marked for re-roll stay undrawn, as in play.
  if ((s_.RollCount > 0 || s_.PlayerCount == 0 || s_.EntryPlayer != 0) && s_.WaitingNext == 0) {
    for (s_.DieX = 100; s_.DieX <= 500; s_.DieX = s_.DieX + 100) DrawDie();
  }
  s_.Redrawing = 0;
  s_.SoundOn = sound;
}

}  // namespace pentoro
