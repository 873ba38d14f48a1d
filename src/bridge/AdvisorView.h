// The advisor's view of a game: the decision at hand in a game state (or in its JSON dump, read
// by StateJson.h) and the hint line for it. Both the program and the web page's advisor module
// use it, so that a hint reads the same wherever it is shown.
#pragma once

#include <optional>
#include <string>

#include "advisor/Advice.h"
#include "bridge/StateJson.h"
#include "game/GameState.h"

namespace pentoro {

// The advisor's view of the game state at a decision point of the current player's turn, or
// nothing (with the reason) when no decision is at hand. While the game waits for Next the
// score just written is taken back, as Undo would, so the score decision is judged again; so
// too with `score_written` (the state right after a score).
std::optional<advisor::TurnPosition> TurnFromState(const GameState& s, std::string& why,
                                                   bool score_written = false);

// The best option and its value in a few words, for a hint line; while the game waits for
// Next, what the score just written costs ("" without a decision).
std::string HintText(const advisor::ValueTable& table, const GameState& s);
// The same for a state dump ("" for a text that is no dump of the game).
std::string HintTextOfDump(const advisor::ValueTable& table, const std::string& dump);

}  // namespace pentoro
