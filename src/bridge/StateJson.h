// The game's state dump read and the advisor's options written, in JSON. The one unit of the
// program that includes the JSON library (slow to compile), so that no other waits on it.
#pragma once

#include <string>
#include <vector>

#include "advisor/Advice.h"
#include "game/GameState.h"

namespace pentoro {

// The members of a state dump (--dump-state) that the advisor reads, copied into `s`; false
// with the reason when the text is no dump of the game or a number is beyond its member.
bool StateFromDump(const std::string& dump, GameState& s, std::string& why);

// The options at a decision as one JSON object (--advise --json): the player, the rolls left
// and each option with its kind, words, dice thrown, box code and value (to 4 decimals).
std::string OptionsJson(const std::string& player, int rolls_left,
                        const std::vector<advisor::Option>& options);

}  // namespace pentoro
