// The computer's random remarks: fifteen fixed ones, and nine more that name another player
// when there is one. Every remark is 14 characters, the width of the remark box.
#include <cmath>

#include "game/Game.h"

namespace pentoro {

namespace {

constexpr const char* kFixedRemarks[15] = {
    "You will lose ", "Could be worse", " I'll take it ", " Place a bet? ", " What's next? ",
    "I can see you ", "  Bit by bit  ", "  Next time   ", "Pentoro please", "   Victory    ",
    " I'll be back ", "  Let me out! ", " Bit Bit Byte ", "Need some luck", "Love this game",
};

}  // namespace

void Game::PickRemark() {
  single remark_count = 15;
  single named_player = 0;
  if (s_.PlayerCount != 1) {
    // The computer is always the last player: draw again until someone else comes up.
    do {
      pc_.Randomize();
      named_player = static_cast<single>(std::floor(pc_.Rnd() * s_.PlayerCount) + 1);
    } while (named_player == s_.PlayerCount);
    remark_count = 24;
  }
  pc_.Randomize();
  const single remark_pick = static_cast<single>(std::floor(pc_.Rnd() * remark_count) + 1);
  s_.PcRemark = RemarkText(static_cast<int>(remark_pick), static_cast<int>(named_player));
}

text Game::RemarkText(int pick, int named_player) const {
  if (pick >= 1 && pick <= 15) return kFixedRemarks[pick - 1];
  const text name = TrimRight(s_.ScoreCard[static_cast<std::size_t>(named_player)][card::Name]);
  text words;
  switch (pick) {
    case 16:
      words = "Bye bye " + name;
      break;
    case 17:
      words = "Who is " + name + "?";
      break;
    case 18:
      words = "Beat " + name;
      break;
    case 19:
      words = "Come on " + name;
      break;
    case 20:
      words = name + " chokes";
      break;
    case 21:
      words = "Psyche " + name;
      break;
    case 22:
      words = "Defeat " + name;
      break;
    case 23:
      words = "Hello " + name;
      break;
    default:
      words = "Easy " + name;
      break;
  }
  // Centred in the box: 7 less half the length, rounded to even (so 1.5 gives 2, 2.5 gives 2).
  const single half = static_cast<single>(words.size()) / 2;
  const long lead = std::lrint(7 - half);
  return PadRight(text(static_cast<std::size_t>(lead > 0 ? lead : 0), ' ') + words, 14);
}

}  // namespace pentoro
