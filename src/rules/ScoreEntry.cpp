#include "game/Game.h"

namespace pentoro {

void Game::EnterScore() {}
void Game::ShowBoxFull() {}
void Game::UndoScore() {}
void Game::BlankTotalFields() {}

}  // namespace pentoro
