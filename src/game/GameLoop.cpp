// Games, rounds and turns: each turn loads the player's card, refreshes the round box and
// the standings, hands over to the turn input, writes the card back and waits for Next.
#include "game/Game.h"

namespace pentoro {

void Game::GameLoop() {
  loop_ = GameLoopLocals{};
  if (s_.MouseOn == 1) pc_.MouseReset();  // again, quietly: this also hides the pointer
  Box(36, 166, 187, 183, s_.FillDark);    // what player setup left of its prompt box

  for (;;) {  // the start of every game
    s_.MouseResume = 0;
    loop_.BestTotal = 0;
    s_.QuadUpUsed = 0, s_.BestRunMark = 0, s_.UpperFull = 0, s_.KindsDone = 0;
    s_.TrackRuns = 0, s_.FourRunStart = 0;
    end_choice_ = EndChoice::kNone;
    for (s_.RoundNumber = 1; s_.RoundNumber <= 13 && end_choice_ == EndChoice::kNone;
         s_.RoundNumber = s_.RoundNumber + 1) {
      const single last_player = s_.PlayerCount;
      for (s_.CurrentPlayer = 1; s_.CurrentPlayer <= last_player && end_choice_ == EndChoice::kNone;
           s_.CurrentPlayer = s_.CurrentPlayer + 1)
        OneTurn();
    }
    if (end_choice_ == EndChoice::kNewPlayers) return;
    // Otherwise the same players play again (or the end of game is still to come).
  }
}

void Game::OneTurn() {
  const auto player = static_cast<std::size_t>(s_.CurrentPlayer);
  for (s_.CardRow = card::Aces; s_.CardRow <= card::LastRow; s_.CardRow = s_.CardRow + 1) {
    const auto row = static_cast<std::size_t>(s_.CardRow);
    s_.TurnCard[row] = s_.ScoreCard[player][row];
  }
  DrawCardValues();
  const bool first_turn = s_.RoundNumber == 1 && s_.CurrentPlayer == 1 && loop_.RepeatGame != 1;
  if (first_turn) {
    s_.QuietDraw = 1;
    for (s_.DieX = 100; s_.DieX <= 500; s_.DieX = s_.DieX + 100) DrawDieBlank();
    s_.QuietDraw = 0;
    if (s_.ColorDisplay == 1) {
      // The boxes are composed on the hidden page and appear in one step.
      pc_.Screen(s_.ScreenMode, 1, 0);
      pc_.SetColor(11, 0);
      Box(1, 1, 400, 220, s_.FillDark);
    }
    Box(220, 40, 340, 71, s_.FillCyan);
  }
  SetTextColor(13);
  PrintAt(4, 29, "Round  ");
  SetTextColor(14);
  pc_.Print(PadRight(NumberText(s_.RoundNumber), 6) + " ", true);
  SetTextColor(13);
  PrintAt(5, 29, "Player  ");
  SetTextColor(14);
  pc_.Print(s_.ScoreCard[player][card::Name], true);
  SetTextColor(2);

  for (;;) {
    StandingsRefresh(first_turn);
    if (s_.FinalPass == 1) {
      s_.FinalPass = 0;
      EndOfGame();
      return;
    }
    if (s_.PlayerCount != 1 && s_.ScoreCard[2][card::Name] != PcName && s_.MouseResume == 1) {
      s_.MouseResume = 0;
      s_.MouseOn = 1;
    }
    TurnInput();
    WaitForNext();
    if (s_.RoundNumber == 13 && s_.CurrentPlayer == s_.PlayerCount && s_.FinalPass == 0) {
      s_.FinalPass = 1;  // one more refresh of the standings with the final totals
      continue;
    }
    for (int row = card::Aces; row <= card::LastRow; ++row)
      s_.TurnCard[static_cast<std::size_t>(row)] = EmptyCell;
    DrawCardValues();
    return;
  }
}

void Game::StandingsRefresh(bool first_turn) {
  SetTextColor(11);
  const int count = static_cast<int>(s_.PlayerCount);
  if (first_turn) {
    constexpr single kLeft[] = {0, 185, 200, 214, 214, 214, 214};
    constexpr single kRight[] = {0, 0, 0, 0, 185, 200, 214};
    loop_.LeftBottom = kLeft[count];
    loop_.RightBottom = kRight[count];
    Box(36, 166, 146, loop_.LeftBottom - 2, s_.FillCyan);
    if (count > 3) Box(164, 166, 274, loop_.RightBottom - 2, s_.FillCyan);
  }
  for (int p = 1; p <= count; ++p) {
    text& total = s_.ScoreCard[static_cast<std::size_t>(p)][card::GrandTotal];
    // Blanks go after the number, so that the card's field never keeps digits of a longer
    // total printed before it.
    if (total.size() < 5) total = PadRight(total, 5);
    const text& name = s_.ScoreCard[static_cast<std::size_t>(p)][card::Name];
    const int row = p <= 3 ? 12 + p : 9 + p;
    const int column = p <= 3 ? 6 : 22;
    PrintAt(row, column, " " + name);
    PrintAt(row, column + 8, total);
  }
  if (s_.ColorDisplay == 1 && first_turn) {
    const Framebuffer::Image round_box = pc_.GetImage(220, 40, 340, 71);
    const Framebuffer::Image left = pc_.GetImage(36, 166, 146, loop_.LeftBottom - 2);
    Framebuffer::Image right;
    if (count > 3) right = pc_.GetImage(164, 166, 274, loop_.RightBottom - 2);
    pc_.Cls();
    pc_.Screen(s_.ScreenMode, 0, 0);
    pc_.SetColor(11, 0);
    pc_.PutImage(220, 40, round_box);
    pc_.PutImage(36, 166, left);
    if (count > 3) pc_.PutImage(164, 166, right);
  }
  SetTextColor(2);
}

void Game::WaitForNext() {
  for (;;) {
    // After the score: draw the card, write it back.
    DrawCardValues();
    const auto player = static_cast<std::size_t>(s_.CurrentPlayer);
    for (std::size_t row = card::Aces; row <= card::LastRow; ++row)
      s_.ScoreCard[player][row] = s_.TurnCard[row];
    if (s_.TurnEndKey == "q") DrawCardValues();

    if (s_.ScoreCard[player][card::Name] == PcName) {
      Pause(s_.PcDelay * 2);
      s_.TurnEndKey = "N";
      BlankAllDice();
    } else {
      WaitForTurnEndKey();
    }
    for (;;) {
      if (s_.MouseOn == 1) pc_.MouseHide();
      ClearMessageField();
      s_.WaitingNext = 0;
      const text key = s_.TurnEndKey;
      if (Is(key, "N", "n")) {
        s_.RollCount = 0;
        s_.UndoStage = 0;
        return;
      }
      if (Is(key, "U", "u")) {
        Observe(TurnMove::Kind::kScoreTakenBack);
        UndoScore();
        TurnInput();
        break;  // back to the score written
      }
      if (Is(key, "\x1b", "Q", "q")) {
        ConfirmQuit();
      } else {
        ShowMessage(" Bad key code ", s_.FillRed, 4);
        if (s_.SoundOn == 1) Beep();
      }
      WaitForTurnEndKey();
    }
  }
}

void Game::WaitForTurnEndKey() {
  do {
    if (s_.MouseOn == 1) pc_.MouseShow();
    s_.WaitingNext = 1;
    s_.TurnEndKey = pc_.InKey();
    PollMouse();
  } while (s_.TurnEndKey.empty());
}

}  // namespace pentoro
