// The card's cell texts and UpdateTotals.
#include <gtest/gtest.h>

#include <map>

#include "GameFixture.h"

namespace {

using pentoro::EmptyCell;

TEST(CellText, ValueReadsLikeTheCard) {
  EXPECT_EQ(pentoro::Val("     "), 0);
  EXPECT_EQ(pentoro::Val(" 25"), 25);
  EXPECT_EQ(pentoro::Val(" 93  "), 93);
  EXPECT_EQ(pentoro::Val("  105"), 105);
  EXPECT_EQ(pentoro::Val(std::string("\0 1\0 2", 6)), 12);
  EXPECT_EQ(pentoro::Val(" -7"), -7);
  EXPECT_EQ(pentoro::Val("12x4"), 12);
  EXPECT_EQ(pentoro::Val("abc"), 0);
  EXPECT_EQ(pentoro::NumberText(0), " 0");
  EXPECT_EQ(pentoro::NumberText(105), " 105");
  EXPECT_EQ(pentoro::NumberText(-3), "-3");
}

class UpdateTotalsTest : public testing_support::GameFixture {};

TEST_F(UpdateTotalsTest, EdgeCases) {
  struct Case {
    const char* what;
    std::map<int, std::string> boxes;   // row -> cell; every other row is empty
    std::map<int, std::string> totals;  // rows 14..19 expected
  };
  const Case cases[] = {
      {"upper sum 63 earns the bonus",
       {{1, " 3"}, {2, " 6"}, {3, " 9"}, {4, " 12"}, {5, " 15"}, {6, " 18"}},
       {{14, EmptyCell}, {15, EmptyCell}, {16, " 98"}, {17, " 63"}, {18, " 35"}, {19, " 98"}}},
      {"upper sum 62 does not",
       {{1, " 2"}, {2, " 6"}, {3, " 9"}, {4, " 12"}, {5, " 15"}, {6, " 18"}},
       {{15, EmptyCell}, {16, " 62"}, {17, " 62"}, {18, EmptyCell}, {19, " 62"}}},
      {"chance alone",
       {{13, " 20"}},
       {{15, " 20"}, {16, " 20"}, {17, EmptyCell}, {18, EmptyCell}, {19, EmptyCell}}},
      {"bonus pentoro counts in the lower total",
       {{12, " 50"}, {14, " 200"}},
       {{14, " 200"}, {15, " 250"}, {16, " 250"}}},
      {"only zeros leave every total blank",
       {{1, " 0"}, {7, " 0"}, {12, " 0"}, {14, " 0"}},
       {{14, EmptyCell},
        {15, EmptyCell},
        {16, EmptyCell},
        {17, EmptyCell},
        {18, EmptyCell},
        {19, EmptyCell}}},
      {"display padding is read through",
       {{3, " 9   "}, {16, "  999"}, {7, " 17"}},
       {{15, " 17"}, {16, " 26"}, {17, " 9"}, {19, " 9"}}},
  };
  for (const Case& c : cases) {
    for (int row = 1; row <= 20; ++row) S().TurnCard[static_cast<std::size_t>(row)] = EmptyCell;
    for (const auto& [row, cell] : c.boxes) S().TurnCard[static_cast<std::size_t>(row)] = cell;
    G().UpdateTotals();
    for (const auto& [row, cell] : c.totals)
      EXPECT_EQ(S().TurnCard[static_cast<std::size_t>(row)], cell) << c.what << ", row " << row;
    for (const auto& [row, cell] : c.boxes) {
      if (row > 13) continue;
      EXPECT_EQ(S().TurnCard[static_cast<std::size_t>(row)], cell) << c.what;
    }
  }
}

}  // namespace
