#include "game/Game.h"

namespace pentoro {

// Comes with the shell: the board drawn again from the game state.
void Game::RedrawBoard() {}

}  // namespace pentoro
