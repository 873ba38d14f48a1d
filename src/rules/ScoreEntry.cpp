// A human's score: the code key after S names the box; the scoring routine writes it.
#include "game/Game.h"

namespace pentoro {

namespace {

// Waits for a code key, maps it to a card row, lets the matching routine fill that cell and
// refreshes the totals. The outcome is left in flags: ScoreDone for a filled cell, MessagePending
// for a warning on screen. s_.CodeKey must keep its value afterwards, because ScoreStraight uses
// it to tell the two straights apart and UndoScore uses it to find the cell to empty.
struct LowerCode {
  int row;
  void (Game::*score)();
};

constexpr LowerCode kLowerCodes[] = {
    {card::ThreeOfAKind, &Game::ScoreThreeOfAKind},
    {card::FourOfAKind, &Game::ScoreFourOfAKind},
    {card::FullHouse, &Game::ScoreFullHouse},
    {card::SmallStraight, &Game::ScoreStraight},
    {card::LargeStraight, &Game::ScoreStraight},
    {card::Pentoro, &Game::ScorePentoro},
    {card::Chance, &Game::ScoreChance},
};

}  // namespace

void Game::EnterScore() {
  do {
    s_.CodeWanted = 1;
    if (s_.MouseOn == 1) pc_.MouseShow();
    s_.CodeKey = pc_.InKey();
    PollMouse();
  } while (s_.CodeKey.empty());
  s_.CodeWanted = 0;
  if (s_.MouseOn == 1) pc_.MouseHide();
  ClearMessageField();

  const text key = s_.CodeKey;
  const int row = card::CodeRow(key);
  if (row >= card::Aces && row <= card::Sixes) {
    if (!RowEmpty(row)) {
      ShowBoxFull();
      s_.MessagePending = 1;
    } else {
      // CountUpperFace takes the face from UpperFace (Aces gives 1, Sixes 6) and leaves its result
      // in UpperScore. It has to run while the cell is still empty, or a human's count is skipped.
      s_.UpperFace = static_cast<single>(row - card::Aces + 1);
      CountUpperFace();
      s_.TurnCard[static_cast<std::size_t>(row)] = NumberText(s_.UpperScore);
      UpdateTotals();
      s_.ScoreDone = 1;
    }
  } else if (row != 0) {
    if (!RowEmpty(row)) {
      ShowBoxFull();
      s_.MessagePending = 1;
    } else {
      for (const LowerCode& code : kLowerCodes)
        if (code.row == row) (this->*code.score)();
      UpdateTotals();
      s_.ScoreDone = 1;
    }
  } else if (key == "\x1b" || key == "Q" || key == "q") {
    ConfirmQuit();
  } else {
    ShowMessage("Bad score code", s_.FillRed, 4);
    if (s_.SoundOn == 1) Beep();
    s_.MessagePending = 1;
  }

  // A refused score leaves its cell unwritten, but the branch above has already set ScoreDone to
  // 1, so it is taken back here.
  if (s_.IllegalMove == 1) {
    s_.IllegalMove = 0;
    ShowMessage(" Illegal move ", s_.FillRed, 4);
    if (s_.SoundOn == 1) Beep();
    s_.MessagePending = 1;
    s_.ScoreDone = 0;
  }
}

void Game::ShowBoxFull() {
  if (s_.SoundOn == 1) Beep();  // before the message, unlike the other two warnings
  ShowMessage("   Box full   ", s_.FillRed, 4);
}

void Game::UndoScore() {
  s_.Restoring = 1;  // no banner, no bonus and no click while the dice are shown again
  // The cell is emptied before UpdateTotals, which sums whatever the cells hold.
  if (const int row = card::CodeRow(s_.CodeKey))
    s_.TurnCard[static_cast<std::size_t>(row)] = EmptyCell;
  ShowRoll();
  UpdateTotals();
  BlankTotalFields();
  DrawCardValues();
  s_.ScoreDone = 0;
  s_.Restoring = 0;
}

// Blanks the screen fields only; the totals in s_.TurnCard stay, and UndoScore prints them again
// right after.
void Game::BlankTotalFields() {
  SetTextColor(15);
  PrintAt(12, 67, EmptyCell);
  PrintAt(14, 67, EmptyCell);
  PrintAt(9, 22, EmptyCell);
  PrintAt(11, 22, EmptyCell);
}

}  // namespace pentoro
