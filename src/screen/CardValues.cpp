// DrawCardValues: the score card's labels and the values of the player whose turn it is.
#include "game/Game.h"

namespace pentoro {

namespace {

// Prints the score card from TurnCard in one of two ways, chosen by PlayerCount. At zero it walks
// the table and prints labels and values; otherwise the labels are taken to be on screen and just
// the values are printed over the old ones. RedrawBoard sets PlayerCount to 0 for a moment to get
// the labels back.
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

}  // namespace

void Game::DrawCardValues() {
  if (s_.PlayerCount == 0) {
    for (const CardLine& line : kCardLines) {
      pc_.Locate(line.row, line.column);
      // A null key marks a total row: its whole label is in rest and takes a single colour.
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
  // These loops repeat the value positions of kCardLines, so a row moved in the table must move
  // here too. They also need the card constants to be consecutive: Sixes is Aces + 5 and lands on
  // row 8.
  for (int row = card::Aces; row <= card::Sixes; ++row) {
    SetTextColor(15);
    PrintAt(row - card::Aces + 3, 22, s_.TurnCard[static_cast<std::size_t>(row)], true);
  }
  for (int row = card::UpperTotal; row <= card::SubTotal; ++row) {
    SetTextColor(15);
    PrintAt(row - card::UpperTotal + 9, 22, s_.TurnCard[static_cast<std::size_t>(row)], true);
  }
  // ThreeOfAKind lands on row 3 and Chance, six further, on row 9.
  for (int row = card::ThreeOfAKind; row <= card::Chance; ++row) {
    SetTextColor(15);
    PrintAt(row - card::ThreeOfAKind + 3, 67, s_.TurnCard[static_cast<std::size_t>(row)], true);
  }
  SetTextColor(15);
  // Rows 11, 12 and 14 leave gaps, so these three are placed one by one.
  PrintAt(11, 67, s_.TurnCard[card::BonusPentoro], true);
  SetTextColor(15);
  PrintAt(12, 67, s_.TurnCard[card::LowerTotal], true);
  SetTextColor(15);
  PrintAt(14, 67, s_.TurnCard[card::GrandTotal], true);
  // Both paths end in colour 2, so later text does not inherit the bright value colour.
  SetTextColor(2);
}

}  // namespace pentoro
