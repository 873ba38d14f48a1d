// DrawBoard, DrawTitlePanel and SetTextColor: the board's layout and colours.
#include "game/Game.h"

namespace pentoro {

namespace {

struct LegendEntry {
  int column;
  const char* key;
  const char* rest;
  bool end_line;
};

constexpr LegendEntry kLegend[] = {
    {5, "R", "oll  ", false}, {15, "S", "core ", false}, {25, "#", " disc", false},
    {35, "N", "ext  ", true}, {45, "U", "ndo  ", false}, {55, "F1", " ???", false},
    {65, "Q", "uit  ", true},
};

}  // namespace

void Game::SetTextColor(single color) {
  if (s_.ColorDisplay == 1) pc_.SetForeground(static_cast<int>(color));
}

void Game::DrawBoard() {
  if (s_.ColorDisplay == 1) {
    pc_.Screen(9, 0, 1);  // the board is composed out of sight
    pc_.SetColor(15, 0);
  } else {
    pc_.Screen(2);
  }
  pc_.Cls();
  for (int row = card::Aces; row <= card::SubTotal; ++row)
    s_.TurnCard[static_cast<std::size_t>(row)] = EmptyCell;
  DrawBoardPanels();
  DrawCardValues();
  DrawTitlePanel();
  Box(36, 166, 228, 183, s_.FillCyan);
  pc_.Locate(13, 6);
  SetTextColor(11);
  pc_.Print("  Number of players ?  ");
  if (s_.ColorDisplay == 1) pc_.Screen(9, 0, 0);
}

void Game::DrawTitlePanel() {
  Box(209, 1, 348, 16, s_.FillBlue);
  SetTextColor(s_.LegendKeyColor);
  PrintAt(1, 28, "   PC-Pentoro   ", true);
  for (const LegendEntry& entry : kLegend) {
    pc_.Locate(22, entry.column);
    SetTextColor(s_.LegendKeyColor);
    pc_.Print(entry.key);
    SetTextColor(s_.LegendTextColor);
    pc_.Print(entry.rest, entry.end_line);
  }
  if (s_.Redrawing == 0) {
    // The start-up sixes are drawn without their clicks.
    s_.SoundOn = 0;
    for (s_.DieX = 100; s_.DieX <= 500; s_.DieX = s_.DieX + 100) {
      s_.DieValue[static_cast<std::size_t>(s_.DieX / 100)] = 6;
      DrawDie();
    }
    s_.SoundOn = 1;
  }
}

}  // namespace pentoro
