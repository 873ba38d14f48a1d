// The player's terminal while the game runs on it: raw input, the alternate screen, a hidden
// cursor, mouse reports, and standard error held back when it is the terminal too (what was
// said comes out once the terminal is restored). And the way back to the terminal as it was
// on every way out: the destructor, Leave (for the shell), the signals that end a program (the
// game ends at its next platform call and the signal is raised again once the terminal is
// restored), the crash signals (restored in the handler, then passed on) and every other
// signal whose default action ends the program (restored in the handler, then raised again
// with that default action).
#pragma once

#include <termios.h>

#include <csignal>
#include <string>
#include <string_view>

#include "platform/terminal/TerminalLayout.h"

namespace pentoro {

class TerminalSession {
 public:
  // Standard input and output must be terminals; false and a one-line `error` otherwise.
  static bool Usable(std::string& error);

  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Raw mode, the title saved, alternate screen, cursor hidden, mouse reports on.
  void Enter();
  // Back to the terminal as it was (also for the shell; Enter takes it again).
  void Leave();
  bool Entered() const { return entered_; }

  // Writes all of `bytes` to the terminal; false when it is gone, or when a signal that ends
  // the game came in while the terminal took nothing (a stalled link): the game then ends at
  // its next platform call. Giving the terminal back waits a second at most.
  static bool Write(std::string_view bytes);
  // Whether pictures of the kitty protocol were drawn, to be deleted when leaving.
  static void SetKittyImages(bool drawn);
  TerminalSize Size() const;

  // A descriptor that becomes readable when a window size change or a stop came in; Drain
  // empties it. (A signal that ends the game makes StopSignalFd readable.)
  int WakeDescriptor() const;
  void Drain();
  bool Resized();  // a window size change came in since the last call
  // A stop asked from outside (SIGTSTP) is made: the terminal as it was while the game is
  // stopped, the game's again once it goes on. True when the screen must be drawn again.
  bool StopIfAsked();

 private:
  bool entered_ = false;
};

}  // namespace pentoro
