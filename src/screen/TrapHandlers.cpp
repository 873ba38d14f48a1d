#include "game/Game.h"

namespace pentoro {

// The trapped keys are armed from start-up on, so they never reach a key read; what each one
// does comes with the help pages, the settings keys and the shell.
void Game::ShowHelp() {}
void Game::ToggleSound() {}
void Game::StepSpeed() {}
void Game::ToggleMessages() {}
void Game::ToggleMouse() {}
void Game::DosShell() {}

}  // namespace pentoro
