// The advisor's words to a player at the table: the hint of the moment in the card's and the
// dice's own terms, and the verdict on a score while it can still be taken back.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "advisor/Advice.h"
#include "game/GameState.h"

namespace pentoro {

// The dice as the advisor's words name them ("dice 3 3 3 1 1"), and the rolls left of a turn
// ("no roll left", "1 roll left", "2 rolls left").
std::string DiceText(const std::array<int, 5>& faces);
std::string RollsLeftText(int rolls_left);

// The box's label on the score card ("House" for the full house).
std::string CardLabel(int box);

// The best of `options` (Advise's, best first, for the position of `s`) as a hint without its
// value: "score House (25)", "throw dice 2 and 5 again", "keep 5 5 4, throw the rest" where
// the dice to throw show faces that stay too, or "your marks are the best, roll" where the
// dice the player has marked keep the same faces as the best throw.
std::string HintWords(const std::vector<advisor::Option>& options, const GameState& s);

// While the game waits for Next: the score just written (CodeKey's box, as the card shows it)
// against the best of `options` (judged with that score taken back): "Chance 23 costs 4.1
// points: best Threes (9)", or "Threes 9 is the best". "" when no score is written.
std::string WrittenVerdict(const std::vector<advisor::Option>& options, const GameState& s);

}  // namespace pentoro
