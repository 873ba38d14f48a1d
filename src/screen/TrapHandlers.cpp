#include "game/Game.h"

namespace pentoro {

// The shell key is armed from start-up on, so it never reaches a key read; what it does comes
// with the shell.
void Game::DosShell() {}

}  // namespace pentoro
