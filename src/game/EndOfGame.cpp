#include "game/Game.h"

namespace pentoro {

void Game::EndOfGame() {
  // The winner, the high-score list and the play-again question come next; until then the
  // final board stays up, reading keys.
  for (;;) pc_.InKey();
}
void Game::AnnounceWinner() {}
void Game::AskSamePlayers() {}

}  // namespace pentoro
