// The computer's turn by moves chosen outside its own strategy (--pc-strategy optimal). The
// moves go through the same commands as the game's strategy: marks and rolls through
// ToggleMark and DispatchCommand, the undo of a full re-roll through DispatchCommand, and the
// score through the box's scoring routine. The remark is the one the game's strategy gives for
// the box it fills.
#include <algorithm>

#include "game/Game.h"

namespace pentoro {

void Game::TurnMovesStep() {
  s_.PcPlaying = 1;
  if (s_.RollCount == 0) {
    s_.CommandKey = "r";
    return;
  }
  TurnMove move = pc_moves_(s_);
  if (move.kind == TurnMove::Kind::kUndo) {
    // Done here, as the turn loop asks for no command after the third roll.
    Pause(s_.PcDelay);
    s_.CommandKey = "U";
    DispatchCommand();
    move = pc_moves_(s_);
  }
  if (move.kind == TurnMove::Kind::kRoll && s_.RollCount < 3) {
    // Throwing all five is a roll with none marked, which can still be taken back.
    if (move.throw_dice.size() < 5)
      for (const int die : move.throw_dice) PcMarkDie(die);
    PcRoll();
    return;
  }
  PcScoreRow(move.kind == TurnMove::Kind::kScore ? move.row : 13);
}

void Game::PcScoreRow(int row) {
  const single bonus_before = RowValue(14);
  const bool further_five = FiveAlike() && PcRowReads(12, 50);
  int alike = 0;
  for (int face = 1; face <= 6; ++face) {
    int n = 0;
    for (int i = 1; i <= 5; ++i) n += s_.DieValue[static_cast<std::size_t>(i)] == face;
    alike = std::max(alike, n);
  }
  // The scoring routines as a human's score entry runs them: the moves are chosen by the
  // rules a human plays by, joker included.
  s_.PcPlaying = 0;
  if (row <= 6) {
    s_.UpperFace = static_cast<single>(row);
    CountUpperFace();
    PcWriteRow(row, s_.UpperScore);
  } else {
    s_.CodeKey = text(1, card::RowCode(row));
    switch (row) {
      case 7:
        ScoreThreeOfAKind();
        break;
      case 8:
        ScoreFourOfAKind();
        break;
      case 9:
        ScoreFullHouse();
        break;
      case 10:
      case 11:
        ScoreStraight();
        break;
      case 12:
        ScorePentoro();
        break;
      default:
        ScoreChance();
        break;
    }
  }
  s_.IllegalMove = 0;
  s_.PcPlaying = 1;

  const single value = RowValue(row);
  if (further_five) {
    s_.PcRemark = " GOT YA NOW ! ";
    if (bonus_before == 200) s_.PcRemark = " AWESOME GAME ";
    if (bonus_before == 300) s_.PcRemark = "I'm speechless";
  } else if (row == 12 && value == 50) {
    s_.PcRemark = "  PENTORO !!! ";
  } else if (row == 11 && value == 40) {
    s_.PcRemark = " A large one  ";
  } else if (row == 10 && value == 30) {
    s_.PcRemark = " A small one  ";
  } else if (row == 9 && value == 25) {
    s_.PcRemark = "  Full house  ";
  } else if (row == 8 && value > 0) {
    s_.PcRemark = "Four of a kind";
  } else if (row == 7 && value > 0) {
    s_.PcRemark = "There's three ";
  } else if (row <= 6 && alike >= 3 && value >= static_cast<single>(3 * row)) {
    const text up_top = alike >= 4 ? " Extra up top " : "Need it up top";
    if (s_.PcRemark == up_top)
      PickRemark();
    else
      s_.PcRemark = up_top;
  } else if (s_.MessagesOn == 1) {
    PickRemark();
  }
  PcScoreAndEnd();
}

}  // namespace pentoro
