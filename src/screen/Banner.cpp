#include "game/Game.h"

namespace pentoro {

void Game::ShowBanner() {}

}  // namespace pentoro
