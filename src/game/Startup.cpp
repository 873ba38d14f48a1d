// Start-up and shutdown: the adapter probes, the display set-up, the key traps, the restart
// of a new game and the return to DOS.
#include "game/Game.h"
#include "platform/devices/Keys.h"
#include "platform/machine/ExitStatus.h"

namespace pentoro {

// A failed probe of mode 6 (result 0) is reported and ends the run with kCannotStart. Past that
// check the loop has no exit of its own: when GameLoop returns, Restart returns too and the next
// pass begins a new game from a fresh state.
void Game::ProgramEntry() {
  s_.CgaProbe = static_cast<integer>(pc_.ProbeVideoMode(6));
  if (s_.CgaProbe == 0) {
    const text message = "Unsupported video adapter, exiting....";
    pc_.Cls();
    pc_.Print(message, true);
    pc_.ReportProblem(message);
    pc_.EndProgram(kCannotStart);
  }
  for (;;) Restart();
}

// Reset comes before the assignments, so the settings made below are the ones the new game starts
// with.
void Game::Restart() {
  s_.Reset();

  s_.MouseProbe = static_cast<integer>(pc_.MouseInstalled());
  if (s_.MouseProbe != 0) s_.MouseOn = 1;
  // The driver is reset only when the mouse counts as on, and a status of 0 turns it off again
  // even if the probe found one.
  if (s_.MouseOn == 1) s_.MousePresent = static_cast<integer>(pc_.MouseReset().status);
  if (s_.MousePresent == 0) s_.MouseOn = 0;

  // ColorDisplay must be settled before SetUpDisplay, which picks the mode, scale and colours from
  // it.
  s_.EgaProbe = static_cast<integer>(pc_.ProbeVideoMode(13));
  s_.ColorDisplay = s_.EgaProbe != 0 ? 1 : 0;
  SetUpDisplay();

  s_.DiceTopY = 237;
  s_.PcDelay = 1.03f;
  s_.SpeedLevel = 3;
  s_.SoundOn = 1;
  s_.MessagesOn = 1;
  s_.MessagePending = 0;

  // Armed ahead of PlayerSetup, so the trapped keys have their handlers while the player questions
  // wait for input.
  ArmKeyTraps();
  LoadHighScores();

  pc_.Cls();
  DrawBoard();
  PlayerSetup();
  GameLoop();
}

// YScale turns board heights into pixels of the chosen mode: board y 290 stays 290 in mode 9 and
// becomes about 165.7 in mode 2. The second branch uses only colours 0 and 1.
void Game::SetUpDisplay() {
  if (s_.ColorDisplay == 1) {
    s_.ScreenMode = 9;
    s_.YScale = 1.0;
    s_.FillWhite = 15, s_.FillGrey = 7, s_.FillBlue = 1, s_.FillGreen = 2;
    s_.FillRed = 4, s_.FillDark = 8, s_.FillCyan = 11, s_.FillBlack = 0;
    s_.DieShadowColor = 8, s_.DieFaceColor = 15;
    s_.LegendKeyColor = 15, s_.LegendTextColor = 2, s_.ListTextColor = 2;
  } else {
    s_.ScreenMode = 2;
    s_.YScale = static_cast<double>(4.0f / 7.0f);  // 4/7 as a single, held in a double
    s_.FillWhite = 1, s_.FillGrey = 0, s_.FillBlue = 1, s_.FillGreen = 1;
    s_.FillRed = 1, s_.FillDark = 0, s_.FillCyan = 1, s_.FillBlack = 0;
    s_.DieShadowColor = 0, s_.DieFaceColor = 1;
    s_.LegendKeyColor = 0, s_.LegendTextColor = 0, s_.ListTextColor = 0;
  }
}

void Game::ArmKeyTraps() {
  // Alt+Space under the four states of Caps Lock and Num Lock: Alt, Alt+Num, Alt+Caps,
  // Alt+Caps+Num.
  using namespace keyflag;
  constexpr int kAltSpaceFlags[] = {kAlt, kAlt | kNumLock, kAlt | kCapsLock,
                                    kAlt | kCapsLock | kNumLock};
  // i runs from 0 to 3, giving keys 15 to 18; the two loops over 15 to 18 below must cover the
  // same numbers.
  for (int i = 0; i < 4; ++i) pc_.DefineUserKey(15 + i, kAltSpaceFlags[i], scan::kSpace);
  for (int n = 1; n <= 5; ++n) pc_.EnableKeyTrap(n);
  for (int n = 15; n <= 18; ++n) pc_.EnableKeyTrap(n);
  pc_.OnKeyTrap(1, [this] { ShowHelp(); });
  pc_.OnKeyTrap(2, [this] { ToggleSound(); });
  pc_.OnKeyTrap(3, [this] { StepSpeed(); });
  pc_.OnKeyTrap(4, [this] { ToggleMessages(); });
  pc_.OnKeyTrap(5, [this] { ToggleMouse(); });
  for (int n = 15; n <= 18; ++n) pc_.OnKeyTrap(n, [this] { DosShell(); });
}

void Game::ExitToDos() {
  pc_.Screen(0, 0, 0);
  // Set ahead of EndProgram, so the flag already holds when the program ends.
  exited_ = true;
  pc_.EndProgram(kExitNormal);
}

}  // namespace pentoro
