#include "game/Game.h"

namespace pentoro {

void Game::GameLoop() {
  // The rounds come next; until then the board stays up after setup, reading keys.
  for (;;) pc_.InKey();
}

}  // namespace pentoro
