#include "game/Game.h"

namespace pentoro {

void Game::EndOfGame() {}
void Game::AnnounceWinner() {}
void Game::AskSamePlayers() {}
void Game::UpdateHighScores() {}
void Game::ShowNewHigh() {}
void Game::RedrawBoard() {}

}  // namespace pentoro
