// The card's cell texts and UpdateTotals.
#include <gtest/gtest.h>

#include <map>

#include "GameFixture.h"

namespace card = pentoro::card;

namespace {

using pentoro::EmptyCell;

// Val skips blanks and zero bytes, even between digits, and stops at the first other character
// that cannot belong to the number. Text without a number gives 0, so an empty cell and a zero
// read the same.
TEST(CellText, ValueReadsLikeTheCard) {
  EXPECT_EQ(pentoro::Val("     "), 0);
  EXPECT_EQ(pentoro::Val(" 25"), 25);
  EXPECT_EQ(pentoro::Val(" 93  "), 93);
  EXPECT_EQ(pentoro::Val("  105"), 105);
  // The length is given because a string built from the literal alone would end at the first zero
  // byte. What remains after skipping is 1 and 2, read as 12.
  EXPECT_EQ(pentoro::Val(std::string("\0 1\0 2", 6)), 12);
  EXPECT_EQ(pentoro::Val(" -7"), -7);
  EXPECT_EQ(pentoro::Val("12x4"), 12);
  EXPECT_EQ(pentoro::Val("abc"), 0);
  // A number that is not negative gets a blank where the minus sign would stand, so 105 takes four
  // characters.
  EXPECT_EQ(pentoro::NumberText(0), " 0");
  EXPECT_EQ(pentoro::NumberText(105), " 105");
  EXPECT_EQ(pentoro::NumberText(-3), "-3");
}

class UpdateTotalsTest : public testing_support::GameFixture {};

// Each case fills some boxes, runs UpdateTotals and compares the rows it names. The upper bonus
// turns on 63: 3 + 6 + 9 + 12 + 15 + 18 reaches it and gives 63 + 35 = 98, while one point less in
// aces stays at 62.
TEST_F(UpdateTotalsTest, EdgeCases) {
  struct Case {
    const char* what;
    std::map<int, std::string> boxes;   // row -> cell; every other row is empty
    std::map<int, std::string> totals;  // rows 14..19 expected
  };
  // A total of zero is left blank instead of being printed as 0, even when boxes have been scored
  // with zero. The 999 in the last case is an old grand total that must be replaced, not added in:
  // 9 + 17 = 26.
  const Case cases[] = {
      {"upper sum 63 earns the bonus",
       {{card::Aces, " 3"},
        {card::Twos, " 6"},
        {card::Threes, " 9"},
        {card::Fours, " 12"},
        {card::Fives, " 15"},
        {card::Sixes, " 18"}},
       {{card::BonusPentoro, EmptyCell},
        {card::LowerTotal, EmptyCell},
        {card::GrandTotal, " 98"},
        {card::UpperTotal, " 63"},
        {card::UpperBonus, " 35"},
        {card::SubTotal, " 98"}}},
      {"upper sum 62 does not",
       {{card::Aces, " 2"},
        {card::Twos, " 6"},
        {card::Threes, " 9"},
        {card::Fours, " 12"},
        {card::Fives, " 15"},
        {card::Sixes, " 18"}},
       {{card::LowerTotal, EmptyCell},
        {card::GrandTotal, " 62"},
        {card::UpperTotal, " 62"},
        {card::UpperBonus, EmptyCell},
        {card::SubTotal, " 62"}}},
      {"chance alone",
       {{card::Chance, " 20"}},
       {{card::LowerTotal, " 20"},
        {card::GrandTotal, " 20"},
        {card::UpperTotal, EmptyCell},
        {card::UpperBonus, EmptyCell},
        {card::SubTotal, EmptyCell}}},
      {"bonus pentoro counts in the lower total",
       {{card::Pentoro, " 50"}, {card::BonusPentoro, " 200"}},
       {{card::BonusPentoro, " 200"}, {card::LowerTotal, " 250"}, {card::GrandTotal, " 250"}}},
      {"only zeros leave every total blank",
       {{card::Aces, " 0"},
        {card::ThreeOfAKind, " 0"},
        {card::Pentoro, " 0"},
        {card::BonusPentoro, " 0"}},
       {{card::BonusPentoro, EmptyCell},
        {card::LowerTotal, EmptyCell},
        {card::GrandTotal, EmptyCell},
        {card::UpperTotal, EmptyCell},
        {card::UpperBonus, EmptyCell},
        {card::SubTotal, EmptyCell}}},
      {"display padding is read through",
       {{card::Threes, " 9   "}, {card::GrandTotal, "  999"}, {card::ThreeOfAKind, " 17"}},
       {{card::LowerTotal, " 17"},
        {card::GrandTotal, " 26"},
        {card::UpperTotal, " 9"},
        {card::SubTotal, " 9"}}},
  };
  for (const Case& c : cases) {
    // All rows are emptied, totals included, because the results of the last case are still on the
    // card.
    for (int row = card::Aces; row <= card::LastRow; ++row)
      S().TurnCard[static_cast<std::size_t>(row)] = EmptyCell;
    for (const auto& [row, cell] : c.boxes) S().TurnCard[static_cast<std::size_t>(row)] = cell;
    G().UpdateTotals();
    for (const auto& [row, cell] : c.totals)
      EXPECT_EQ(S().TurnCard[static_cast<std::size_t>(row)], cell) << c.what << ", row " << row;
    for (const auto& [row, cell] : c.boxes) {
      // Rows after 13 are written by UpdateTotals, so their input need not survive: a bonus
      // pentoro of 0 becomes blank. The thirteen boxes must keep their exact text, down to the
      // padding of " 9   ".
      if (row > 13) continue;
      EXPECT_EQ(S().TurnCard[static_cast<std::size_t>(row)], cell) << c.what;
    }
  }
}

}  // namespace
