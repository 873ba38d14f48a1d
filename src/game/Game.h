// The game: its state and its routines, by the names they have always had. Each routine works
// on the shared state and reports through it; the machine is reached only through Platform.
#pragma once

#include <string>

#include "game/GameState.h"
#include "platform/Platform.h"

namespace pentoro {

// A free score-card box, and the value of a zero total.
inline const text EmptyCell = "     ";
// The computer player's name.
inline const text PcName = "PC    ";

class Game {
 public:
  explicit Game(Platform& pc) : pc_(pc) {}

  GameState& State() { return s_; }
  const GameState& State() const { return s_; }
  bool Exited() const { return exited_; }
  std::string DumpState() const { return s_.DumpJson(exited_); }

  // ---- start-up and shutdown (game/Startup.cpp)
  void ProgramEntry();  // never returns: the run ends through Platform::EndProgram
  void Restart();
  void SetUpDisplay();
  void ArmKeyTraps();
  [[noreturn]] void ExitToDos();

  // ---- game flow
  void PlayerSetup();  // game/PlayerSetup.cpp
  void GameLoop();     // game/GameLoop.cpp

  // ---- score card (rules/ScoreCard.cpp, rules/CardDrawing.cpp, rules/HighScores.cpp)
  void UpdateTotals();
  void DrawBoardPanels();
  void DrawCardValues();
  void ClearMessageField();
  void LoadHighScores();

  // ---- board and dice (screen/Board.cpp, screen/Dice.cpp)
  void DrawBoard();
  void DrawTitlePanel();
  void SetTextColor(single color);
  void DrawDieBody();
  void DrawDieBlank();
  void DrawDie();

  // ---- key trap handlers (screen/)
  void ShowHelp();
  void ToggleSound();
  void StepSpeed();
  void ToggleMessages();
  void ToggleMouse();
  void DosShell();

  // ---- helpers shared by the routines
  // A filled box in board space: y values are scaled by YScale (in double, handed on as a
  // single), x never.
  void Box(double x1, double y1, double x2, double y2, single color);
  void PrintAt(int row, int column, const text& what, bool end_line = false);
  void Beep() { pc_.Sound(1000, 2); }
  // Seconds since `start` on the time-of-day clock, across midnight too.
  double ElapsedSince(double start);

 private:
  Platform& pc_;
  GameState s_;
  bool exited_ = false;
};

// Cell texts (rules/ScoreCard.cpp).
// The numeric value of a text: blanks and NULs ignored, an optional sign, then digits;
// anything else ends the number.
double Val(const text& t);
// A number as the game prints it: a blank for the sign (or "-"), then the digits.
text NumberText(double value);
// `t` padded on the right with blanks to `width` characters.
text PadRight(const text& t, std::size_t width);
text PadLeft(const text& t, std::size_t width);
text TrimRight(const text& t);

}  // namespace pentoro
