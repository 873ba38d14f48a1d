// The whole value table solved, checked against the published optimum of the standard rules
// and against the orderings the rules imply. Takes seconds with every core (label "long").
#include <gtest/gtest.h>

#include "advisor/Solver.h"

namespace {

using namespace pentoro::advisor;

TEST(AdvisorOptimum, StandardRulesPublishedValue) {
  EXPECT_NEAR(Solve(Rules::kStandard).Optimum(), 254.5877, 0.00005);
}

TEST(AdvisorOptimum, GameRules) {
  const double with_undo = Solve(Rules::kGame).Optimum();
  const double without = Solve(Rules::kGameNoUndo).Optimum();
  EXPECT_GT(with_undo, without) << "the undo of a full re-roll is a free look";
  // Single precision keeps the table's values to well within 4 decimals: the stored start,
  // and a first turn worked out again from the stored values of the positions after it.
  const ValueTable table = Solve(Rules::kGame);
  EXPECT_NEAR(table.Value(Position{}), table.Optimum(), 0.00005);
  EXPECT_NEAR(SolveTurn(table, Position{}).start, table.Optimum(), 0.00005);
}

}  // namespace
