// When a front end's hints (F12) have something to say: at every decision of a human player
// and while the game waits for Next after one's score, not during the computer's turn, in setup
// or at the end of the game. Plain game code, without the advisor, so that a front end whose
// advisor lives elsewhere (the web page's) asks for a hint only where the program would.
#pragma once

#include <cstddef>
#include <string>

#include "game/Game.h"

namespace pentoro {

// "" where no hint is shown, else a key that changes whenever what the decision depends on
// does: the hint for one key is always the same.
inline std::string HintPoint(const GameState& s) {
  const auto player = static_cast<std::size_t>(s.CurrentPlayer);
  if (s.PcPlaying == 1 || player < 1 || player >= s.ScoreCard.size() ||
      s.ScoreCard[player][card::Name] == PcName)
    return "";
  std::string key = std::to_string(player) + "|" + std::to_string(s.RollCount) + "|" +
                    std::to_string(s.UndoStage) + "|" + std::to_string(s.RollAllFlag) + "|" +
                    std::to_string(s.WaitingNext) + "|" + s.CodeKey + "|" +
                    std::to_string(s.BannerUp) + "|";
  for (int row = card::Aces; row <= card::BonusPentoro; ++row)
    key += s.TurnCard[static_cast<std::size_t>(row)] + "|";
  for (std::size_t i = 1; i <= 5; ++i)
    key += std::to_string(s.DiscardMark[i] == 1 ? s.ShownValue[i] : s.DieValue[i]) +
           std::to_string(s.UndoDice[i]) + std::to_string(s.DiscardMark[i]);
  return key;
}

}  // namespace pentoro
