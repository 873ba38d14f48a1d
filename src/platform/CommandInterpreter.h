// The command interpreter of the emulated PC: a real program on a pseudo-terminal of 80x25
// cells, its screen kept by libvterm and shown in text mode 0, the emulated keyboard's keys
// turned into the bytes a terminal sends. POSIX and libvterm stay inside this pair of files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Keys.h"

struct VTerm;
struct VTermScreen;

namespace pentoro {

class Framebuffer;
class ProcessSession;

// The program to run: COMSPEC if set and not empty, else SHELL, else /bin/sh.
std::string ChooseCommandInterpreter(const char* comspec, const char* shell);
std::string ChooseCommandInterpreter();  // from this process's environment

// The text attribute (0..15 of the EGA palette) nearest to an RGB colour; `count` 8 limits
// the choice to the eight colours a text background can have.
int NearestTextColor(int red, int green, int blue, int count = 16);

// An 80x25 terminal screen. What the program prints goes in through Write; what the terminal
// sends back (typed keys, answers to the program's queries) comes out through `output`.
class TerminalScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  using Output = std::function<void(std::string_view bytes)>;

  explicit TerminalScreen(Output output);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Starts from a screen already showing text: 25 lines of UTF-8 and the cursor (1-based).
  void Seed(std::string_view utf8_lines, int cursor_row, int cursor_column);
  void Write(std::string_view program_output);
  // A key of the emulated keyboard (Keys.h). `erase` is the byte the terminal's line settings
  // take as erasing a character, which Backspace sends.
  void TypeKey(const KeyEvent& key, char erase);

  struct Cell {
    std::uint8_t code = ' ';  // code page 437
    int fg = 7;               // 0..15
    int bg = 0;               // 0..7
  };
  // The cell at (row, column), 1-based, as text mode shows it (without the cursor).
  Cell CellAt(int row, int column) const;
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  bool CursorVisible() const { return cursor_visible_; }

  // Something changed since the last Draw.
  bool Changed() const { return changed_; }
  // Writes every cell into text mode 0 and sets its hardware cursor.
  void Draw(Framebuffer& fb);

 private:
  friend struct TerminalCallbacks;  // libvterm's callbacks
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  Output output_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = true;
  bool changed_ = true;
};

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
  TerminalScreen& Screen() { return screen_; }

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
  TerminalScreen screen_;
};

}  // namespace pentoro
