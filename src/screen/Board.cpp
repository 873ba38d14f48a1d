// DrawBoard, DrawBoardPanels, DrawTitlePanel, ClearMessageField and SetTextColor: the board's
// layout, its panels and colours.
#include "game/Game.h"

namespace pentoro {

namespace {

// Draws the fixed parts of the board and wipes the message strip at its top. DrawBoard sets the
// screen mode, then draws panels, card values, title with legend and, last, the player prompt;
// later steps paint over earlier ones, so their order matters. RedrawBoard reuses the panel and
// title steps with Redrawing set to 1.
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

struct Panel {
  double x1, y1, x2, y2;
};

}  // namespace

// Does nothing in two-colour mode, so callers need not test the mode.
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
  // On a redraw the dice values belong to the game under way and must survive. DieX / 100 is the
  // die's index: 300 gives die 3.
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

// Later boxes cover earlier ones: grey reaches y 310, the dark strip overlays it from 300, and the
// blue bar at 297 to 303 hides the join.
void Game::DrawBoardPanels() {
  Box(1, 220, 639, 310, s_.FillGrey);
  Box(1, 1, 639, 220, s_.FillDark);
  Box(1, 300, 639, 319, s_.FillDark);
  Box(1, 297, 639, 303, s_.FillBlue);
  Box(1, 218, 639, 222, s_.FillBlue);
  Box(1, 1, 6, 319, s_.FillBlue);
  Box(633, 1, 639, 319, s_.FillBlue);
  Box(1, 1, 639, 6, s_.FillBlue);
  constexpr Panel kCardPanels[] = {
      {36, 25, 140, 156},   {164, 25, 212, 156},  {356, 25, 491, 129},  {524, 25, 572, 129},
      {356, 138, 491, 169}, {524, 138, 572, 169}, {356, 179, 491, 197}, {524, 179, 572, 197},
  };
  for (const Panel& p : kCardPanels) Box(p.x1, p.y1, p.x2, p.y2, s_.FillCyan);
  // k = 0 spans x 28 to 82, k = 6 spans 508 to 562.
  for (int k = 0; k <= 6; ++k) Box(28 + 80 * k, 292, 82 + 80 * k, 310, s_.FillGreen);
}

void Game::ClearMessageField() {
  if (s_.BannerUp == 1) {
    // This wipe cuts into the card tops, side borders and title panel; the boxes after it restore
    // them, so their coordinates must follow DrawBoardPanels and DrawTitlePanel.
    Box(5, 13, 634, 27, s_.FillDark);
    Box(36, 25, 140, 27, s_.FillCyan);
    Box(164, 25, 212, 27, s_.FillCyan);
    Box(356, 25, 491, 27, s_.FillCyan);
    Box(524, 25, 572, 27, s_.FillCyan);
    Box(213, 25, 355, 31, s_.FillDark);
    Box(1, 1, 6, 50, s_.FillBlue);
    Box(633, 1, 639, 50, s_.FillBlue);
    Box(209, 13, 348, 16, s_.FillBlue);
  } else {
    // The field ShowMessage fills; its top overlaps the title panel, hence the blue strip.
    Box(220, 13, 340, 29, s_.FillDark);
    Box(220, 13, 340, 16, s_.FillBlue);
  }
  if (s_.MessagesOn == 1 &&
      s_.ScoreCard[static_cast<std::size_t>(s_.CurrentPlayer)][card::Name] == PcName)
    Box(220, 82, 340, 99, s_.FillDark);
}

}  // namespace pentoro
