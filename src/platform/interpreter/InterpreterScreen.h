// InterpreterScreen: the command interpreter's 80x25 terminal screen, kept by libvterm.
// It is shown in text mode 0 and turns the emulated keyboard's keys into the bytes a terminal
// sends. libvterm stays inside InterpreterScreen.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/devices/Keys.h"

struct VTerm;
struct VTermScreen;

namespace pentoro {

class Framebuffer;

// The text attribute (0..15 of the EGA palette) nearest to an RGB colour; `count` 8 limits
// the choice to the eight colours a text background can have.
int NearestTextColor(int red, int green, int blue, int count = 16);

// An 80x25 terminal screen. What the program prints goes in through Write; what the terminal
// sends back (typed keys, answers to the program's queries) comes out through `output`.
class InterpreterScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  using Output = std::function<void(std::string_view bytes)>;

  explicit InterpreterScreen(Output output);
  ~InterpreterScreen();
  InterpreterScreen(const InterpreterScreen&) = delete;
  InterpreterScreen& operator=(const InterpreterScreen&) = delete;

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

}  // namespace pentoro
