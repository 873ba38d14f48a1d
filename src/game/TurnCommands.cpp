#include "game/Game.h"

namespace pentoro {

void Game::TurnInput() {}
void Game::DispatchCommand() {}
void Game::ConfirmQuit() {}
void Game::PollMouse() {}
void Game::MapClick() {}

}  // namespace pentoro
