// DrawBoardPanels, DrawCardValues and ClearMessageField: the card's boxes and values.
#include "game/Game.h"

namespace pentoro {

namespace {

// Paints the card in layers: coloured boxes first, then the cells of s_.TurnCard as text over
// them, with a repair step that wipes a message or the banner and redraws the boxes it crossed.
// Boxes and text use different coordinates, so moving a panel means moving its text by hand as
// well. The table of card lines serves only the drawing made while PlayerCount is 0; the other
// drawing repeats the same value positions as arithmetic, and the two must agree.
struct CardLine {
  int card_row;
  int row, column;   // where the label starts
  const char* key;   // the bright part (nullptr for total rows)
  const char* rest;  // the rest of the label, or the whole label of a total row
  int value_row, value_column;
};

// Top to bottom: the upper section, then the lower section.
constexpr CardLine kCardLines[] = {
    {card::Aces, 3, 6, " 1", " = Aces   ", 3, 22},
    {card::Twos, 4, 6, " 2", " = Twos   ", 4, 22},
    {card::Threes, 5, 6, " 3", " = Threes ", 5, 22},
    {card::Fours, 6, 6, " 4", " = Fours  ", 6, 22},
    {card::Fives, 7, 6, " 5", " = Fives  ", 7, 22},
    {card::Sixes, 8, 6, " 6", " = Sixes  ", 8, 22},
    {card::UpperTotal, 9, 6, nullptr, " Upper total", 9, 22},
    {card::UpperBonus, 10, 6, nullptr, " Bonus      ", 10, 22},
    {card::SubTotal, 11, 6, nullptr, " Sub total  ", 11, 22},
    {card::ThreeOfAKind, 3, 46, " T", "hree of a kind", 3, 67},
    {card::FourOfAKind, 4, 46, " F", "our of a kind ", 4, 67},
    {card::FullHouse, 5, 46, " H", "ouse          ", 5, 67},
    {card::SmallStraight, 6, 46, " S", "mall straight ", 6, 67},
    {card::LargeStraight, 7, 46, " L", "arge straight ", 7, 67},
    {card::Pentoro, 8, 46, " P", "entoro        ", 8, 67},
    {card::Chance, 9, 46, " C", "hance         ", 9, 67},
    {card::BonusPentoro, 11, 46, nullptr, " Bonus Pentoro  ", 11, 67},
    {card::LowerTotal, 12, 46, nullptr, " Lower total    ", 12, 67},
    {card::GrandTotal, 14, 46, nullptr, " Grand total    ", 14, 67},
};

struct Panel {
  double x1, y1, x2, y2;
};

}  // namespace

// Later boxes cover earlier ones, so the order matters: the cyan panels would vanish if they were
// drawn before the dark area that spans y 1 to 220.
void Game::DrawBoardPanels() {
  Box(1, 220, 639, 310, s_.FillGrey);
  Box(1, 1, 639, 220, s_.FillDark);
  Box(1, 300, 639, 319, s_.FillDark);
  Box(1, 297, 639, 303, s_.FillBlue);
  Box(1, 218, 639, 222, s_.FillBlue);
  Box(1, 1, 6, 319, s_.FillBlue);
  Box(633, 1, 639, 319, s_.FillBlue);
  Box(1, 1, 639, 6, s_.FillBlue);
  // The panels come in pairs, a wide one and a 48-unit one to its right.
  constexpr Panel kCardPanels[] = {
      {36, 25, 140, 156},   {164, 25, 212, 156},  {356, 25, 491, 129},  {524, 25, 572, 129},
      {356, 138, 491, 169}, {524, 138, 572, 169}, {356, 179, 491, 197}, {524, 179, 572, 197},
  };
  for (const Panel& p : kCardPanels) Box(p.x1, p.y1, p.x2, p.y2, s_.FillCyan);
  // Seven boxes, 54 wide and 80 apart: k = 0 spans x 28 to 82, k = 6 spans 508 to 562.
  for (int k = 0; k <= 6; ++k) Box(28 + 80 * k, 292, 82 + 80 * k, 310, s_.FillGreen);
}

void Game::DrawCardValues() {
  // With no players yet, the labels are printed along with the values; every later call prints
  // values only.
  if (s_.PlayerCount == 0) {
    for (const CardLine& line : kCardLines) {
      pc_.Locate(line.row, line.column);
      if (line.key) {
        SetTextColor(15);
        pc_.Print(line.key);
        SetTextColor(2);
      } else {
        SetTextColor(11);
      }
      pc_.Print(line.rest);
      SetTextColor(15);
      PrintAt(line.value_row, line.value_column,
              s_.TurnCard[static_cast<std::size_t>(line.card_row)], true);
    }
    SetTextColor(2);
    return;
  }
  // The screen row comes from the distance to the first row of the block, so Aces lands on 3 and
  // Sixes on 8. This needs the card rows of a block to stay consecutive.
  for (int row = card::Aces; row <= card::Sixes; ++row) {
    SetTextColor(15);
    PrintAt(row - card::Aces + 3, 22, s_.TurnCard[static_cast<std::size_t>(row)], true);
  }
  for (int row = card::UpperTotal; row <= card::SubTotal; ++row) {
    SetTextColor(15);
    PrintAt(row - card::UpperTotal + 9, 22, s_.TurnCard[static_cast<std::size_t>(row)], true);
  }
  for (int row = card::ThreeOfAKind; row <= card::Chance; ++row) {
    SetTextColor(15);
    PrintAt(row - card::ThreeOfAKind + 3, 67, s_.TurnCard[static_cast<std::size_t>(row)], true);
  }
  SetTextColor(15);
  PrintAt(11, 67, s_.TurnCard[card::BonusPentoro], true);
  SetTextColor(15);
  PrintAt(12, 67, s_.TurnCard[card::LowerTotal], true);
  SetTextColor(15);
  PrintAt(14, 67, s_.TurnCard[card::GrandTotal], true);
  SetTextColor(2);
}

void Game::ClearMessageField() {
  // The banner fills the whole text row, so the wide dark box also cuts the panel tops and the
  // frame, which are then redrawn over it. ShowBanner therefore calls this before it resets
  // BannerUp.
  if (s_.BannerUp == 1) {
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
    Box(220, 13, 340, 29, s_.FillDark);
    Box(220, 13, 340, 16, s_.FillBlue);
  }
  if (s_.MessagesOn == 1 &&
      s_.ScoreCard[static_cast<std::size_t>(s_.CurrentPlayer)][card::Name] == PcName)
    Box(220, 82, 340, 99, s_.FillDark);
}

}  // namespace pentoro
