#include "game/Game.h"

namespace pentoro {

void Game::ComputerTurn() {}
void Game::PcEvaluate() {}
void Game::StraightPlan() {}
void Game::FullHousePlan() {}
void Game::PickRemark() {}

}  // namespace pentoro
