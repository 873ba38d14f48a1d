// The advisor's boxes in the card's terms: the advisor numbers the thirteen boxes from 0 in the
// card's order (Aces to Chance), the game names them by row and by score code.
#pragma once

#include "advisor/Rules.h"
#include "game/GameState.h"

namespace pentoro {

// The advisor's box of card row `row` (Aces to Chance), and the row of a box.
constexpr int BoxOfRow(int row) { return row - card::Aces; }
constexpr int RowOfBox(int box) { return box + card::Aces; }

// The score code of a box ("1".."6", "T", "F", "H", "S", "L", "P", "C"), and the box of a
// code (a letter in either case), or -1.
constexpr char BoxCode(int box) { return card::RowCode(RowOfBox(box)); }
constexpr int CodeBox(char code) {
  const int row = card::CodeRow(code);
  return row == 0 ? -1 : BoxOfRow(row);
}

static_assert(RowOfBox(advisor::kAces) == card::Aces && RowOfBox(advisor::kSixes) == card::Sixes);
static_assert(RowOfBox(advisor::kThreeOfAKind) == card::ThreeOfAKind &&
              RowOfBox(advisor::kFullHouse) == card::FullHouse &&
              RowOfBox(advisor::kPentoro) == card::Pentoro &&
              RowOfBox(advisor::kChance) == card::Chance);
static_assert(RowOfBox(advisor::kBoxCount) == card::BonusPentoro);

}  // namespace pentoro
