// The computer's moves by the advisor (--pc-strategy optimal).
#pragma once

#include <functional>
#include <memory>

#include "advisor/Solver.h"
#include "game/Game.h"

namespace pentoro {

// The best option of `table` at each of the computer's decisions, as the game's move.
std::function<TurnMove(const GameState&)> OptimalPcMoves(
    std::shared_ptr<const advisor::ValueTable> table);

}  // namespace pentoro
