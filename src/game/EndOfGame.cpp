// The end of a game: the leader and the winner line (or a tie), the high-score list with the
// play-again question, and what the answers lead to: the end of the program, another game
// with the same players, or a new start with new players.
#include <algorithm>
#include <cmath>

#include "game/Game.h"

namespace pentoro {

void Game::EndOfGame() {
  FindLeader();

  if (s_.PlayerCount > 1) {
    if (loop_.BestTotal != loop_.TieTotal) {
      AnnounceWinner();
    } else {
      ShowMessage("  Tie score   ", s_.FillCyan, 11);
      Pause(1.5);
    }
    loop_.TieTotal = 0;
  } else if (s_.ScoreCard[1][card::Name] == PcName) {
    Pause(1);
  }

  // The list is drawn out of sight of the board: on the hidden page in colour mode; the
  // single two-colour page is kept as an image and put back for a game with the same players.
  if (s_.ColorDisplay == 1) {
    pc_.Screen(s_.ScreenMode, 1, 0);
    s_.PageOne = 1;
  } else {
    loop_.ScreenSave = pc_.GetImage(0, 0, 639, 199);
    pc_.Cls();
  }
  UpdateHighScores();

  for (;;) {
    WaitForAgainAnswer();
    if (Is(s_.AgainAnswer, "N", "n")) ExitToDos();
    if (!Is(s_.AgainAnswer, "Y", "y")) continue;

    AskSamePlayers();
    if (s_.ColorDisplay == 1) pc_.SetColor(15, 0);
    if (Is(s_.AgainAnswer, "Y", "y")) {
      pc_.Cls();
      if (s_.ColorDisplay == 1) {
        pc_.Screen(s_.ScreenMode, 0, 0);  // the board as the game ended
        ClearMessageField();
        s_.PageOne = 0;
      } else {
        pc_.PutImage(0, 0, loop_.ScreenSave);
        ClearMessageField();
      }
      loop_.RepeatGame = 1;
      end_choice_ = EndChoice::kSamePlayers;
    } else {
      loop_.ScreenSave = Framebuffer::Image{};
      end_choice_ = EndChoice::kNewPlayers;
    }
    return;
  }
}

void Game::FindLeader() {
  const int count = static_cast<int>(s_.PlayerCount);
  auto total = [&](int p) {
    return static_cast<single>(Val(s_.ScoreCard[static_cast<std::size_t>(p)][card::GrandTotal]));
  };
  for (int q = 1; q <= count; ++q) {
    if (loop_.BestTotal == total(q)) loop_.TieTotal = loop_.BestTotal;
    for (int j = 1; j <= count; ++j) {
      if (total(q) >= total(j) && total(q) > loop_.BestTotal) {
        loop_.BestTotal = total(q);
        s_.WinnerName = s_.ScoreCard[static_cast<std::size_t>(q)][card::Name];
      }
    }
  }
}

void Game::AnnounceWinner() {
  s_.TrimmedName = TrimRight(s_.WinnerName);
  const double length = static_cast<double>(s_.TrimmedName.size());
  const auto pad = static_cast<std::size_t>(std::max(0.0, std::nearbyint((7 - length) / 2)));
  s_.WinnerLine = PadRight(text(pad, ' ') + "Winner " + s_.TrimmedName, 14);
  Box(220, 13, 340, 29, s_.FillCyan);
  // Seven flashes, each with a tone a step higher: 880 Hz up to 1470 Hz.
  for (single freq = 880; freq < 1568; freq += 98.29f) {
    SetTextColor(11);
    PrintAt(2, 29, s_.WinnerLine);
    Pause(0.2);
    SetTextColor(4);
    PrintAt(2, 29, s_.WinnerLine);
    Pause(0.2);
    if (s_.SoundOn == 1) pc_.Sound(std::nearbyint(freq), 9);
  }
  SetTextColor(11);
  PrintAt(2, 29, s_.WinnerLine);
}

void Game::WaitForAgainAnswer() {
  do {
    if (s_.MouseOn == 1) pc_.MouseShow();
    s_.AgainAnswer = pc_.InKey();
    PollMouse();  // any click answers yes
  } while (s_.AgainAnswer.empty());
  if (s_.MouseOn == 1) pc_.MouseHide();
}

void Game::AskSamePlayers() {
  Box(228, 40, 394, 57, s_.FillCyan);
  SetTextColor(11);
  PrintAt(4, 30, "   Same players?    ");
  SetTextColor(2);
  for (;;) {
    WaitForAgainAnswer();
    if (Is(s_.AgainAnswer, "Y", "y")) {
      const auto count = static_cast<std::size_t>(s_.PlayerCount);
      for (std::size_t p = 1; p <= count; ++p)
        for (std::size_t row = card::Aces; row <= card::LastRow; ++row)
          s_.ScoreCard[p][row] = EmptyCell;
      return;
    }
    if (Is(s_.AgainAnswer, "N", "n")) return;
    if (Is(s_.AgainAnswer, "\x1b", "Q", "q")) ConfirmQuit();
  }
}

}  // namespace pentoro
