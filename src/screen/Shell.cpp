// DosShell and RunCommandInterpreter: the shell-out from the board and back.
#include "game/Game.h"

namespace pentoro {

void Game::DosShell() {
  // The images of what the redraw cannot make again from the state; they live as long as the
  // shell does.
  Framebuffer::Image round_image, prompt_image, screen_image;
  if (s_.MouseOn == 1) pc_.MouseHide();
  if (s_.PageOne == 1) return;  // the help or an end-of-game screen is up
  const int row = pc_.CursorRow();
  const int column = pc_.CursorColumn();
  // The saved regions are raw pixels of the mode, not board space.
  if (s_.ColorDisplay == 1) {
    pc_.Screen(s_.ScreenMode, 0, 1);
    round_image = pc_.GetImage(220, 40, 340, 71);
    prompt_image = pc_.GetImage(36, 166, 340, 214);
  } else {
    screen_image = pc_.GetImage(0, 0, 639, 199);
  }
  pc_.Screen(0);
  pc_.Print("Type EXIT to return", true);
  RunCommandInterpreter();

  if (s_.ColorDisplay == 1)
    pc_.Screen(s_.ScreenMode, 0, 1);
  else
    pc_.Screen(s_.ScreenMode);
  pc_.Cls();
  if (s_.ColorDisplay == 1) {
    RedrawBoard();
    pc_.PutImage(220, 40, round_image);
    pc_.PutImage(36, 166, prompt_image);
    pc_.Screen(s_.ScreenMode, 0, 0);  // the finished board is shown at once
    pc_.SetForeground(11);
  } else {
    pc_.PutImage(0, 0, screen_image);
  }
  pc_.Locate(row, column);
  if (s_.MouseOn == 1 && s_.PcPlaying != 1) pc_.MouseShow();
}

void Game::RunCommandInterpreter() {
  if (pc_.RunCommandInterpreter()) return;
  pc_.Cls();
  pc_.Print("Cannot load command.com, hit any key....", true);
  // The key goes into a variable of its own: CodeKey still names the box a score went to, and
  // an undo after the shell must free that box. Function keys and Alt+Space count as any key
  // here, as they would have gone to the interpreter.
  pc_.HoldKeyTraps(true);
  text any_key;
  do {
    any_key = pc_.InKey();
  } while (any_key.empty());
  pc_.HoldKeyTraps(false);
}

}  // namespace pentoro
