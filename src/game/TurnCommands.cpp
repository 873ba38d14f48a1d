// A human's turn: one command at a time from the keyboard or, through MapClick, the mouse.
#include "game/Game.h"

namespace pentoro {

// Runs one player's turn and returns once a score is entered or ComputerTurn has finished. Each
// pass takes at most one command, from InKey or from a click that MapClick turns into a
// CommandKey.
void Game::TurnInput() {
  for (;;) {
    if (s_.ScoreCard[static_cast<std::size_t>(s_.CurrentPlayer)][card::Name] == PcName) {
      ComputerTurn();
      return;
    }
    if (s_.MouseOn == 1) pc_.MouseShow();
    s_.CommandKey = pc_.InKey();
    if (!s_.CommandKey.empty() && s_.MouseOn == 1) {
      // Typing switches the mouse off; the next turn of a game of several humans brings it back.
      pc_.MouseHide();
      s_.MouseResume = 1;
      // With MouseOn at 0, PollMouse returns at once, so a click in the same pass cannot replace
      // the typed key.
      s_.MouseOn = 0;
    }
    PollMouse();
    // Tested only after PollMouse, because a click may just have filled an empty CommandKey.
    if (s_.CommandKey.empty()) continue;
    if (s_.MouseOn == 1) pc_.MouseHide();
    if (s_.MessagePending == 1) {
      s_.MessagePending = 0;
      ClearMessageField();
    }
    DispatchCommand();
    // ScoreDone is cleared as it is read; left at 1 it would end the next turn after its first
    // command.
    if (s_.ScoreDone == 1) {
      s_.ScoreDone = 0;
      return;
    }
  }
}

// Carries out CommandKey. A roll or a die number after the third roll empties the key and goes
// round again, so it ends in the last branch as a bad key code.
void Game::DispatchCommand() {
  for (;;) {
    const text key = s_.CommandKey;
    if (Is(key, "R", "r", "\r")) {
      if (s_.RollCount == 3) {
        s_.CommandKey.clear();
        continue;
      }
      // Reported before the marks and dice change, so the observer sees the choice as it was made.
      // The opening roll of a turn is not reported.
      if (s_.RollCount != 0) Observe(TurnMove::Kind::kRoll);
      if (s_.RollCount == 0 || s_.DiscardMark[0] == 0) {
        // RollAllFlag records a reroll of all five dice, the only kind that U can take back; the
        // reroll of marked dice below clears it.
        if (s_.DiscardMark[0] == 0 && s_.RollCount != 0) s_.RollAllFlag = 1;
        ClearMarks();
        s_.DiscardMark[0] = 0;  // marks made before the first roll: all five are thrown
        ThrowAll();
        s_.RollCount = s_.RollCount + 1;
        ShowRoll();
      }
      if (s_.RollCount > 0 && s_.DiscardMark[0] != 0) {
        s_.RollAllFlag = 0;
        s_.RollCount = s_.RollCount + 1;
        ShowRoll();
      }
    } else if (Is(key, "S", "s")) {
      if (s_.RollCount == 0 || s_.DiscardMark[0] == 1) return;
      EnterScore();
      // EnterScore can come back without a score, and the dice then stay. Observe runs after it
      // because the row is read from CodeKey, and before the dice are blanked.
      if (s_.ScoreDone == 1) {
        Observe(TurnMove::Kind::kScore);
        BlankAllDice();
        s_.DiscardMark[0] = 0;
      }
    } else if (Is(key, "U", "u")) {
      // With no dice marked, U brings back the dice from before a full reroll. RollCount then
      // becomes 3, so undoing the second roll also gives up the third, and UndoStage 2 fails this
      // test if U is pressed again.
      if (s_.DiscardMark[0] == 0 && s_.RollCount > 1 && s_.UndoStage == 0 && s_.RollAllFlag == 1) {
        Observe(TurnMove::Kind::kUndo);
        for (s_.DieLoop = 1; s_.DieLoop <= 5; s_.DieLoop = s_.DieLoop + 1) {
          const auto i = static_cast<std::size_t>(s_.DieLoop);
          s_.DieValue[i] = s_.UndoDice[i];
        }
        s_.UndoStage = 1;
        ClearMarks();
        ShowRoll();
        s_.RollCount = 3;
        s_.UndoStage = 2;
        s_.RollAllFlag = 0;
      }
      // With dice marked, U puts the shown values back instead. Restoring is 1 only around
      // ShowRoll, and this branch leaves RollCount alone.
      if (s_.DiscardMark[0] == 1) {
        s_.Restoring = 1;
        for (s_.DieLoop = 1; s_.DieLoop <= 5; s_.DieLoop = s_.DieLoop + 1) {
          const auto i = static_cast<std::size_t>(s_.DieLoop);
          s_.DieValue[i] = s_.ShownValue[i];
        }
        ShowRoll();
        s_.Restoring = 0;
      }
    } else if (Is(key, "\x1b", "Q", "q")) {
      ConfirmQuit();
    } else if (key.size() == 1 && key[0] >= '1' && key[0] <= '5') {
      if (s_.RollCount == 3) {
        s_.CommandKey.clear();
        continue;
      }
      ToggleMark(key[0] - '0');
    } else {
      // MessagePending makes TurnInput clear the message when the next command arrives.
      s_.MessagePending = 1;
      ShowMessage(" Bad key code ", s_.FillRed, 4);
      if (s_.SoundOn == 1) Beep();
    }
    return;
  }
}

void Game::Observe(TurnMove::Kind kind) {
  if (!observer_ || s_.PcPlaying == 1) return;
  TurnMove move;
  move.kind = kind;
  // No marks means all five dice: marks on dice 2 and 4 give 2, 4, while an empty set gives 1 to
  // 5.
  for (int die = 1; die <= 5; ++die)
    if (s_.DiscardMark[0] == 0 || s_.DiscardMark[static_cast<std::size_t>(die)] == 1)
      move.throw_dice.push_back(die);
  move.row = card::CodeRow(s_.CodeKey);
  observer_(s_, move);
}

void Game::ConfirmQuit() {
  Box(220, 13, 340, 29, s_.FillRed);
  pc_.Locate(2, 29);
  SetTextColor(4);
  pc_.Print("Quit (");
  SetTextColor(15);
  pc_.Print("Y");
  SetTextColor(4);
  pc_.Print(" or ");
  SetTextColor(15);
  pc_.Print("N");
  SetTextColor(4);
  pc_.Print(")?", true);
  SetTextColor(2);
  if (s_.SoundOn == 1) Beep();
  for (;;) {
    do {
      if (s_.MouseOn == 1) pc_.MouseShow();
      // InKey overwrites QuitAnswer on each pass, so the Y left by the click that opened this
      // question does not confirm it; a second click on the same button does. Other keys just keep
      // the loop waiting.
      s_.QuitAnswer = pc_.InKey();
      PollMouse();
    } while (s_.QuitAnswer.empty());
    if (s_.MouseOn == 1) pc_.MouseHide();
    if (Is(s_.QuitAnswer, "Y", "y")) ExitToDos();
    if (Is(s_.QuitAnswer, "N", "n")) {
      pc_.Locate(2, 30);
      ClearMessageField();
      return;
    }
  }
}

void Game::PollMouse() {
  if (s_.PcPlaying == 1 || s_.MouseOn != 1) return;
  if (PointerPressed()) MapClick();
}

// Reports a press once, however long the button is held. ClickLatch stays 1 until a poll finds no
// button down: polls of 0, 1, 1, 0, 1 return true on the second and the fifth.
bool Game::PointerPressed() {
  const PointerState state = pc_.MouseState();
  s_.MouseButtons = static_cast<integer>(state.buttons);
  s_.MouseX = static_cast<integer>(state.x);
  s_.MouseY = static_cast<integer>(state.y);
  if (s_.MouseButtons != 0 && s_.ClickLatch != 1) {
    s_.ClickLatch = 1;
    return true;
  }
  if (s_.MouseButtons == 0) s_.ClickLatch = 0;
  return false;
}

// Turns one click into the answers the waiting loops read. The tests are not exclusive: one click
// may set several fields, and a later match overwrites an earlier one, so their order counts.
void Game::MapClick() {
  const int x = s_.MouseX;
  const double y = s_.MouseY;
  // Board-space y limits, scaled to the mode's pixels, so one table serves both modes.
  auto Y = [&](double board_y) { return board_y * s_.YScale; };
  auto in = [&](double low, double high) { return y >= Y(low) && y <= Y(high); };

  if (s_.SoundOn == 1) pc_.Sound(800, 0.15);
  if (s_.CodeWanted == 1 && x > 50 && x < 300) {
    const char* codes[] = {"1", "2", "3", "4", "5", "6"};
    // Rows are 14 board units high from 28, both ends included: in mode 9 a click at y 60 falls in
    // 56 to 69, k = 2, and gives code 3.
    for (int k = 0; k < 6; ++k)
      if (in(28 + 14 * k, 41 + 14 * k)) s_.CodeKey = codes[k];
  }
  if (s_.CodeWanted == 1 && x > 350 && x < 600) {
    const char* codes[] = {"T", "F", "H", "S", "L", "P", "C"};
    for (int k = 0; k < 7; ++k)
      if (in(28 + 14 * k, 41 + 14 * k)) s_.CodeKey = codes[k];
  }
  // While the quit question is open, a click outside the Quit button means no. This must precede
  // the tests below, which could first change Q to R or S.
  if (s_.CommandKey == "Q" && (x < 505 || x > 565 || y < Y(290))) s_.QuitAnswer = "N";
  if (x > 25 && x < 85 && y > Y(290)) s_.CommandKey = "R";
  // The board areas stop meaning a roll after the third one, while the button tested above still
  // sends R and so gets the bad key message.
  if (s_.RollCount != 3 && ((x > 215 && x < 360 && y > Y(25) && y <= Y(130)) ||
                            (x > 25 && x < 630 && y > Y(130) && y <= Y(216))))
    s_.CommandKey = "R";
  // The same conditions as in DispatchCommand, which ignores S before the first roll or with dice
  // marked.
  if (x > 105 && x < 165 && y > Y(290) && s_.RollCount != 0 && s_.DiscardMark[0] == 0)
    s_.CommandKey = "S";
  if (((x > 40 && x < 215 && y > Y(25) && y <= Y(111)) ||
       (x > 369 && x < 600 && y > Y(24) && y <= Y(125))) &&
      s_.RollCount != 0 && s_.DiscardMark[0] == 0)
    s_.CommandKey = "S";
  if (s_.WaitingNext == 1 && x > 25 && x < 639 && y > Y(25) && y < Y(230)) s_.TurnEndKey = "N";
  if (x > 345 && x < 405 && y > Y(290)) {
    // Undo ends the wait for Next only while the game waits for it; during a turn it is the
    // in-turn undo alone.
    if (s_.WaitingNext == 1) s_.TurnEndKey = "U";
    s_.CommandKey = "U";
  }
  if (x > 505 && x < 565 && y > Y(290)) {
    s_.CommandKey = "Q";
    s_.QuitAnswer = "Y";
  }
  if (x > 425 && x < 485 && y > Y(290) && s_.PageOne != 1) ShowHelp();
  if (x > 1 && x < 639 && y < Y(11)) DosShell();
  if (x > 265 && x < 325 && y > Y(290)) s_.TurnEndKey = "N";
  if (s_.RollCount != 0 && y > Y(235) && y < Y(280)) {
    // Die n answers between 100n and 100n + 60, both ends excluded: x 230 picks die 2, and x 270
    // falls in the gap.
    for (int n = 1; n <= 5; ++n) {
      if (x > 100 * n && x < 100 * n + 60) {
        s_.CommandKey = std::string(1, static_cast<char>('0' + n));
        s_.ClickSounded = 1;
      }
    }
  }
  // Set wherever the click landed, so any click counts as a yes for code that waits on these two.
  s_.HelpKey = "Y";
  s_.AgainAnswer = "Y";
}

}  // namespace pentoro
