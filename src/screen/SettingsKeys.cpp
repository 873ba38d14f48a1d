// The settings keys: F2 sound, F3 the computer's speed, F4 its remarks, F5 the mouse. They run
// between two steps of whatever routine is running, so F2 and F3 put the text cursor back
// where that routine left it.
#include "game/Game.h"

namespace pentoro {

namespace {

struct SpeedStep {
  const char* notice;
  single delay_seconds;
};

// SpeedLevel 0..6; level 3 is where every game starts.
constexpr SpeedStep kSpeedSteps[] = {
    {"Fastest speed ", 0.0f},  {" Faster speed ", 0.3f}, {"  Fast speed  ", 0.7f},
    {" Normal speed ", 1.03f}, {"  Slow speed  ", 1.3f}, {" Slower speed ", 1.7f},
    {"Slowest speed ", 2.2f},
};

}  // namespace

void Game::ToggleSound() {
  const int column = pc_.CursorColumn();
  const int row = pc_.CursorRow();
  s_.SoundOn = s_.SoundOn != 1 ? 1 : 0;
  const text word = s_.SoundOn == 1 ? "on " : "off";
  Box(220, 13, 340, 29, s_.FillCyan);
  pc_.Locate(2, 29);
  SetTextColor(11);
  pc_.Print("  Sound " + word);
  pc_.Print("   ", true);
  SetTextColor(2);
  s_.MessagePending = 1;
  if (s_.EntryPlayer > 0) {
    // A name is being typed on the prompt line: typing goes on there, in the prompt's colour.
    SetTextColor(11);
    pc_.Locate(13, column);
  } else {
    pc_.Locate(row, column);
  }
}

void Game::StepSpeed() {
  s_.SpeedCursorColumn = static_cast<single>(pc_.CursorColumn());
  s_.SpeedCursorRow = static_cast<single>(pc_.CursorRow());
  // When the computer plays it is always the last player.
  if (s_.PlayerCount == 0 ||
      s_.ScoreCard[static_cast<std::size_t>(s_.PlayerCount)][card::Name] != PcName)
    return;
  s_.SpeedLevel = s_.SpeedLevel + 1;
  if (s_.SpeedLevel > 6) s_.SpeedLevel = 0;
  const SpeedStep& step = kSpeedSteps[static_cast<std::size_t>(s_.SpeedLevel)];
  s_.SpeedNotice = step.notice;
  s_.PcDelay = step.delay_seconds;
  ShowMessage(s_.SpeedNotice, s_.FillCyan, 11);
  s_.MessagePending = 1;
  pc_.Locate(static_cast<int>(s_.SpeedCursorRow), static_cast<int>(s_.SpeedCursorColumn));
}

void Game::ToggleMessages() { s_.MessagesOn = s_.MessagesOn != 1 ? 1 : 0; }

void Game::ToggleMouse() {
  // The pointer stays hidden: the next input loop shows it again if the mouse is on.
  pc_.MouseHide();
  s_.MouseOn = s_.MouseOn == 0 && s_.MousePresent != 0 ? 1 : 0;
}

}  // namespace pentoro
