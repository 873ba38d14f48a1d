// The computer's turn: it evaluates the dice before the first roll and after every roll,
// pausing before each roll so that the players can follow, and shows its remark at the end.
// It plays through the same commands and marks as a human, but writes its row itself.
#include "game/Game.h"

namespace pentoro {

void Game::ComputerTurn() {
  pc_.MouseHide();
  s_.PcPlaying = 1;
  for (;;) {
    if (pc_moves_)
      TurnMovesStep();
    else
      PcEvaluate();
    if (s_.ScoreDone == 1) break;
    if (s_.RollCount >= 3 || s_.ScoreDone != 0) break;
    Pause(s_.PcDelay);  // read now, so a change of speed counts from the next pause
    DispatchCommand();
  }
  if (s_.MessagesOn == 1) {
    Box(220, 82, 340, 99, s_.FillCyan);
    pc_.Locate(7, 29);
    SetTextColor(11);
    pc_.Print(s_.PcRemark, true);
    SetTextColor(2);
    s_.MessagePending = 1;
  }
  if (s_.RollCount < 3) s_.RollCount = 3;
  s_.DiscardMark[0] = 0;
  s_.ScoreDone = 0;
  s_.PcPlaying = 0;
  UpdateTotals();
}

void Game::PcEvaluate() {
  pc_eval_ = PcEvaluateLocals{};
  s_.UpperFull = 0;
  s_.KindsDone = 0;
  s_.TripleFace = 0;
  s_.QuadFace = 0;
  s_.PcPlaying = 1;
  if (s_.RollCount == 0) {
    s_.CommandKey = "r";
    return;
  }
  // The first step that scores or asks for a roll ends the evaluation; after the third roll
  // the sacrifice at the end always scores.
  if (PcFiveOfAKind() || StraightPlanEnds() || PcSmallStraight() || PcFullHouse() ||
      PcFourOfAKind() || PcThreeOfAKind() || PcUpperSection() || PcThirdRoll()) {
    pc_eval_ = PcEvaluateLocals{};
    return;
  }
  PcSacrifice();
  pc_eval_ = PcEvaluateLocals{};
}

void Game::PcScoreAndEnd() {
  UpdateTotals();
  s_.ScoreDone = 1;
}

void Game::PcMarkDie(int die) {
  s_.CommandKey = text(1, static_cast<char>('0' + die));
  ToggleMark(die);
}

void Game::PcRoll() { s_.CommandKey = "R"; }

void Game::PcWriteRow(int row, single value) {
  s_.TurnCard[static_cast<std::size_t>(row)] = NumberText(value);
}

bool Game::PcRowReads(int row, single value) const {
  return !RowEmpty(row) && RowValue(row) == value;
}

}  // namespace pentoro
