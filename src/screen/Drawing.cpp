// The drawing helpers every routine shares: a filled box in board space, text at a place, and
// a message in the message field.
#include "game/Game.h"

namespace pentoro {

void Game::Box(double x1, double y1, double x2, double y2, single color) {
  pc_.FillBox(static_cast<float>(x1), static_cast<float>(y1 * s_.YScale), static_cast<float>(x2),
              static_cast<float>(y2 * s_.YScale), static_cast<int>(color));
}

void Game::PrintAt(int row, int column, const text& what, bool end_line) {
  pc_.Locate(row, column);
  pc_.Print(what, end_line);
}

void Game::ShowMessage(const text& message, single fill, single colour) {
  Box(220, 13, 340, 29, fill);
  pc_.Locate(2, 29);
  SetTextColor(colour);
  pc_.Print(message, true);
  SetTextColor(2);
}

}  // namespace pentoro
