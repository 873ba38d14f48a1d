// The hints of a front end (F12): what the advisor says of the game's state at the moment.
#pragma once

#include <functional>
#include <string>

#include "game/Game.h"

namespace pentoro {

// The best option at every decision of a human player, "" elsewhere (the computer's turn,
// after a score, setup and the end of the game). The program loads, or solves, the table in
// the background the first time a hint is asked for; the web page asks its advisor module.
std::function<std::string()> HintSource(const Game& game);

}  // namespace pentoro
