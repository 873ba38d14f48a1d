// CommandInterpreter: the emulated PC's command interpreter, a real program on a terminal.
// The terminal is a pseudo-terminal of 80x25 cells, shown by the interpreter's InterpreterScreen.
// POSIX stays inside CommandInterpreter.cpp (and ProcessSession).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/devices/Keys.h"
#include "platform/interpreter/InterpreterScreen.h"

namespace pentoro {

class ProcessSession;

// The program to run: COMSPEC if set and not empty, else SHELL, else /bin/sh.
std::string ChooseCommandInterpreter(const char* comspec, const char* shell);
std::string ChooseCommandInterpreter();  // from this process's environment

// The interpreter's process on its pseudo-terminal. The process leads a session of its own
// whose controlling terminal is the pseudo-terminal, so the terminal the game itself may run
// in is never touched. When the interpreter ends, or is ended, so does every process of its
// session (ProcessSession): nothing the player started from it outlives the shell-out,
// except what was detached into a session of its own.
class CommandInterpreter {
 public:
  // Starts `program` (no arguments, no shell in between) with TERM naming what libvterm
  // emulates. nullptr and a one-line `error` when it cannot be started: a missing program,
  // one that is not executable or not a program, no pseudo-terminal.
  static std::unique_ptr<CommandInterpreter> Start(const std::string& program, std::string& error);
  // Ends every process of the session if they still run (hang-up, then kill) and reaps them.
  ~CommandInterpreter();
  CommandInterpreter(const CommandInterpreter&) = delete;
  CommandInterpreter& operator=(const CommandInterpreter&) = delete;

  // Waits up to `timeout_seconds` for output and hands what came to the screen; true when
  // some came. Notices the end of the process. A stop signal (StopSignals.h) ends the wait.
  bool Service(double timeout_seconds);
  // The session's number (the interpreter's process number).
  int Session() const;
  // The process has ended and everything it printed is on the screen.
  bool Exited() const { return exited_; }
  void TypeKey(const KeyEvent& key);
  InterpreterScreen& Screen() { return screen_; }

 private:
  CommandInterpreter(std::unique_ptr<ProcessSession> session, int master);
  void Send(std::string_view bytes);
  void Flush();
  bool ReadAvailable();
  void HangUp();

  std::unique_ptr<ProcessSession> session_;
  int master_;
  bool exited_ = false;
  bool hung_up_ = false;  // no process holds the terminal open any more
  std::string unsent_;    // input the terminal could not take yet
  InterpreterScreen screen_;
};

}  // namespace pentoro
